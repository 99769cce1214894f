#pragma once
// Diagnostic lines meant for a developer watching the program (lock taken, lock released), not for the user
// or the log file. They go to one replaceable sink; until something installs one they are dropped.

#include <functional>
#include <string_view>

namespace quelvin {

using DebugOutputHandler = std::function<void(std::string_view)>;

// Process-wide and thread-safe; an empty function drops the lines again. Returns the handler it replaces,
// so that a test can put the previous one back.
DebugOutputHandler SetDebugOutputHandler(DebugOutputHandler handler);

// Hands one line to the sink, if any. Never raises.
void OutputDebugText(std::string_view text) noexcept;

}  // namespace quelvin
