#pragma once
// The control lines that move a simulated monitor's clock, as monitor-sim reads them on its standard input
// and MonitorSimProcess writes them: "advance <n><unit>" (unit s, m, h or d) moves the clock on by that
// much, "clock" only asks. Each line is answered with one line: "clock YYYY-MM-DD hh:mm:ss", the clock
// after the command, or "error <why>".

#include "tools/simcore/DeviceClock.h"

#include <optional>
#include <string>
#include <string_view>

namespace simcore {

struct ClockCommand {
    Nanos Advance{};  // 0 for "clock"
};

// The command of a line (surrounding blanks and a CR ignored); none, with `error` set, for anything else.
std::optional<ClockCommand> ParseClockCommand(std::string_view line, std::string& error);
// "advance <seconds>s".
std::string AdvanceCommand(Nanos by);

// "YYYY-MM-DD hh:mm:ss" and back.
std::string DateTimeText(const DeviceDateTime& value);
std::optional<DeviceDateTime> ParseDateTimeText(std::string_view text);

// "clock " and the date and time; the answer's time, none when the line is no such answer.
std::string ClockAnswer(const DeviceDateTime& value);
std::optional<DeviceDateTime> ParseClockAnswer(std::string_view line);

}  // namespace simcore
