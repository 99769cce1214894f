#pragma once
// The engine's two internal exceptions. Neither ever leaves the library: the command exchanges and the
// exports catch them and turn them into failure.

#include <stdexcept>

namespace m2link {

// The host answered a notification with the abort answer.
class EAbort : public std::runtime_error {
public:
    EAbort() : std::runtime_error("Abort") {}
};

// A command timed out while time-outs are reported.
class ETimeout : public std::runtime_error {
public:
    ETimeout() : std::runtime_error("Timeout") {}
};

}  // namespace m2link
