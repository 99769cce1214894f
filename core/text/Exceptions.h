#pragma once
// The exception family that core routines raise; dialogs catch them and show a numbered text.

#include <stdexcept>
#include <string>

namespace quelvin {

// Base of every exception the core raises; the message is shown to the user as it stands.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A text that is not a number (or not a date) where one is required.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace quelvin
