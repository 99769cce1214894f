#pragma once
// Dialling up the mail connection: the user's profile (or the first phonebook entry), already connected or
// dialled and waited for while the event loop runs. Every step is a log line.

#include "platform/DialUpService.h"

#include <chrono>
#include <functional>

namespace quelvin {

// The clock the wait for a dial is measured on (tests pass their own).
using DialUpClock = std::function<std::chrono::steady_clock::time_point()>;

// True when the profile is connected (already, or by this dial) within `limit` on `clock`.
bool DialUp(const DialUpService& service, const DialUpClock& clock = std::chrono::steady_clock::now,
            std::chrono::milliseconds limit = std::chrono::minutes(3));

}  // namespace quelvin
