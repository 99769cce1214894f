/*
 * Turns a decoded monitor configuration into display lines built from numbered language-library
 * patterns, choosing the layout by monitor kind. The older model gets the fullest listing: limits,
 * pressures, modes, deflation, sleep and wake times, and periods with retries. The first
 * generation gets a shorter listing, and the second generation a still shorter one named by the
 * caller's text; both share AddPeriods for their period lines. A kind with no configuration or no
 * file gives a single line, and JoinConfigLines turns any of these lists into one
 * newline-separated text.
 */
#include "ui/dialogs/MonitorConfigLines.h"

#include "core/runtime/ResourceDLL.h"
#include "core/text/Format.h"

#include <algorithm>
#include <initializer_list>

namespace quelvin {

namespace {

// Numbers of the strings GetResourceString looks up; each Line call fills the pattern's
// placeholders with the arguments it passes.
enum Text {
    kNoStudy = 63,
    kUnknownKind = 156,
    kYes = 279,
    kNo = 280,
    kPressureAuto = 281,
    kStandard = 282,
    kFixedTimes = 283,
    kSysLimits = 284,
    kDiaLimits = 285,
    kPPLimits = 286,
    kMonitor = 341,
    kOlderOther = 361,
    kOlderTypeOne = 362,
    kFirstGeneration = 363,
    kFirmware = 365,
    kDisplay = 366,
    kStartKey = 367,
    kPeriodCount = 368,
    kPeriod = 369,
    kFirmwareHardware = 370,
    kMinPressure = 371,
    kMaxPressure = 372,
    kQuality = 373,
    kPressureMode = 374,
    kTimesMode = 375,
    kStandardDeflation = 376,
    kDeflation = 377,
    kSleepWake = 378,
    kOlderPeriod = 379,
};

constexpr const char* kNotEnabled = "Quelvin Pro File not enabled.";

std::string Text(int number) {
    return GetResourceString(number);
}

std::string Line(int number, std::initializer_list<FormatArg> args) {
    return Format(Text(number), args);
}

std::string YesNo(bool on) {
    return Text(on ? kYes : kNo);
}

// Each call decodes the whole time and keeps one field, so a sleep or wake time is decoded twice
// per line.
int Hour(TDateTime time) {
    uint16_t hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(time, hour, minute, second, msec);
    return hour;
}

int Minute(TDateTime time) {
    uint16_t hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(time, hour, minute, second, msec);
    return minute;
}

// Caps the period lines at MaxShownPeriods: a count of 8 still prints 8 in the count line, but
// only 6 period lines follow.
std::size_t ShownPeriods(const TAMUConfig& c) {
    return std::min<std::size_t>(c.PeriodCount, MaxShownPeriods);
}

// Returns the byte widened to int, so each period value goes to Format as an int argument.
int At(const std::array<uint8_t, TAMUConfig::MaxPeriods>& values, std::size_t i) {
    return values[i];
}

std::vector<std::string> OlderModel(const TAMUConfig& c) {
    // Limits holds three values each for the systolic, diastolic and PP lines, read at indices
    // 0–2, 3–5 and 6–8.
    const auto& l = c.Limits;
    std::vector<std::string> lines = {
        Text(kMonitor) + ": " + Text(c.OlderTypeOne ? kOlderTypeOne : kOlderOther),
        Line(kFirmwareHardware, {c.FirmwareVersion, c.HardwareVersion}),
        Line(kSysLimits, {int{l[0]}, int{l[1]}, int{l[2]}}),
        Line(kDiaLimits, {int{l[3]}, int{l[4]}, int{l[5]}}),
        Line(kPPLimits, {int{l[6]}, int{l[7]}, int{l[8]}}),
        Line(kMinPressure, {int{c.MinPressure}}),
        Line(kMaxPressure, {int{c.MaxPressure}}),
        Line(kDisplay, {YesNo(c.Display)}),
        Line(kStartKey, {YesNo(c.StartKey)}),
        Line(kQuality, {YesNo(c.QualityOn)}),
        Line(kPressureMode, {Text(c.PressureMode ? kPressureAuto : kStandard)}),
        Line(kTimesMode, {Text(c.TTimes ? kFixedTimes : kStandard)}),
        c.DeflationRate != 0 ? Line(kDeflation, {int{c.DeflationRate}}) : Text(kStandardDeflation),
        Line(kSleepWake, {Hour(c.SleepTime), Minute(c.SleepTime), Hour(c.WakeTime), Minute(c.WakeTime)}),
        Line(kPeriodCount, {int{c.PeriodCount}}),
    };
    // Period lines of the older model add the retry count, which the later generations' period
    // lines leave out.
    for (std::size_t p = 0; p < ShownPeriods(c); ++p)
        lines.push_back(Line(kOlderPeriod, {At(c.StartHour, p), At(c.StartMinute, p), At(c.EndHour, p),
                                            At(c.EndMinute, p), At(c.Interval, p), At(c.Retries, p)}));
    return lines;
}

// Appends the count line and then one line per shown period, after the caller's fixed lines.
void AddPeriods(std::vector<std::string>& lines, const TAMUConfig& c) {
    lines.push_back(Line(kPeriodCount, {int{c.PeriodCount}}));
    for (std::size_t p = 0; p < ShownPeriods(c); ++p)
        lines.push_back(Line(kPeriod, {At(c.StartHour, p), At(c.StartMinute, p), At(c.EndHour, p),
                                       At(c.EndMinute, p), At(c.Interval, p)}));
}

std::vector<std::string> FirstGeneration(const TAMUConfig& c) {
    std::vector<std::string> lines = {
        "",
        Text(kMonitor) + ": " + Text(kFirstGeneration),
        Line(kFirmware, {c.FirmwareVersion}),
        Line(kMaxPressure, {int{c.MaxPressure}}),
        Line(kDisplay, {YesNo(c.Display)}),
        Line(kSleepWake, {Hour(c.SleepTime), Minute(c.SleepTime), Hour(c.WakeTime), Minute(c.WakeTime)}),
    };
    AddPeriods(lines, c);
    return lines;
}

std::vector<std::string> SecondGeneration(const TAMUConfig& c, const std::string& modelText) {
    std::vector<std::string> lines = {
        "",
        Text(kMonitor) + ": " + modelText,
        Line(kFirmware, {c.FirmwareVersion}),
        Line(kDisplay, {YesNo(c.Display)}),
        Line(kStartKey, {YesNo(c.StartKey)}),
    };
    AddPeriods(lines, c);
    return lines;
}

}  // namespace

std::vector<std::string> MonitorConfigLines(TMonitorKind kind, const TAMUConfig& config,
                                            const std::string& modelText) {
    // Any kind not listed falls to the unknown-kind pattern, which is given the kind as an int.
    switch (kind) {
        case TMonitorKind::Kestrelbox:
            return OlderModel(config);
        case TMonitorKind::Merlo1:
            return FirstGeneration(config);
        case TMonitorKind::Merlo2:
            return SecondGeneration(config, modelText);
        case TMonitorKind::NoConfig:
            // The not-enabled line is fixed English text, not a library string.
            return {kNotEnabled};
        case TMonitorKind::NoFile:
            return {Text(kNoStudy)};
        default:
            return {Line(kUnknownKind, {static_cast<int>(kind)})};
    }
}

// Puts a newline only between lines: "a" and "b" give a, newline, b; an empty list gives an empty
// text.
std::string JoinConfigLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

}  // namespace quelvin
