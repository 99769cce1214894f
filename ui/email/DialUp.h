#pragma once
// Dialling up the mail connection: the user's profile (or the first phonebook entry), already connected or
// dialled and waited for while the event loop runs. Every step is a log line.

#include "platform/DialUpService.h"

#include <chrono>

namespace quelvin {

// True when the profile is connected (already, or by this dial) within `limit` of the wall clock.
bool DialUp(const DialUpService& service, std::chrono::milliseconds limit = std::chrono::minutes(3));

}  // namespace quelvin
