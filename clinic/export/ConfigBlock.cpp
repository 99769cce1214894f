/*
 * Writes a test's monitor configuration as lines of resource-text headings and value cells, with
 * one writer per monitor generation, picked by WriteConfigBlock from the test's monitor kind.
 * Every layout ends with the period start times and one row per period, which the helpers below
 * share.
 */
#include "clinic/export/ConfigBlock.h"

#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/AMUConfig.h"
#include "core/studyfile/QuelvinProFile.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace quelvin {

namespace {

void Texts(ExportCells& cells, std::initializer_list<int> numbers) {
    std::size_t i = 0;
    // Each number becomes one cell, and the counter marks the last one so that it ends the line;
    // {131, 132} gives two cells with CR LF after the second.
    for (const int number : numbers) cells.Text(GetResourceString(number), ++i == numbers.size());
}

std::string TimeOfDay(int hour, int minute) {
    // Zero-padded to two digits each, so hour 7 and minute 5 give "07:05".
    return Format("%2.2d:%2.2d", {hour, minute});
}

// Never ends a line; 279 and 280 are the default texts for a set and a cleared switch.
void YesNo(ExportCells& cells, bool value, int set = 279, int clear = 280) {
    cells.Text(GetResourceString(value ? set : clear));
}

// Asleep and awake period starts by the date-time format of text 154.
void PeriodStartLines(ExportCells& cells, const TAMUConfig& c, const FormatSettings& format) {
    Texts(cells, {131, 132});
    const std::string pattern = GetResourceString(154);
    cells.Text(FormatDateTime(pattern, c.SleepTime, format));
    cells.Text(FormatDateTime(pattern, c.WakeTime, format), true);
}

std::size_t Periods(const TAMUConfig& c) {
    // A stored count above MaxPeriods is cut down, so the loop never indexes past the per-period
    // arrays.
    return std::min<std::size_t>(c.PeriodCount, TAMUConfig::MaxPeriods);
}

// Start, end and interval of each period, and its retries when asked.
void PeriodLines(ExportCells& cells, const TAMUConfig& c, bool retries) {
    for (std::size_t k = 0; k < Periods(c); ++k) {
        cells.Text(TimeOfDay(c.StartHour[k], c.StartMinute[k]));
        cells.Text(TimeOfDay(c.EndHour[k], c.EndMinute[k]));
        // The interval ends the row unless a retries cell follows it.
        cells.Integer(c.Interval[k], !retries);
        if (retries) cells.Integer(c.Retries[k], true);
    }
}

}  // namespace

void WriteOlderModelConfig(ExportCells& cells, const TAMUConfig& c, const FormatSettings& format) {
    Texts(cells, {341, 121});
    cells.Text(GetResourceString(c.OlderTypeOne ? 362 : 361));
    cells.Text(c.FirmwareVersion + "/" + c.HardwareVersion, true);
    Texts(cells, {122, 123, 124, 125, 126, 127, 128, 129, 130});
    for (std::size_t i = 0; i < c.Limits.size(); ++i) cells.Integer(c.Limits[i], i + 1 == c.Limits.size());
    Texts(cells, {343, 342, 347, 346, 348, 345, 349, 344});
    cells.Integer(c.MaxPressure);
    cells.Integer(c.MinPressure);
    YesNo(cells, c.Display);
    YesNo(cells, c.StartKey);
    YesNo(cells, c.QualityOn);
    YesNo(cells, c.PressureMode, 281, 282);
    YesNo(cells, c.TTimes, 283, 282);
    cells.Integer(c.DeflationRate, true);
    PeriodStartLines(cells, c, format);
    Texts(cells, {133});
    cells.Integer(c.PeriodCount, true);
    Texts(cells, {134, 135, 136, 137});
    PeriodLines(cells, c, true);
}

void WriteMerlo1Config(ExportCells& cells, const TAMUConfig& c, const FormatSettings& format) {
    Texts(cells, {341, 121});
    cells.Text(GetResourceString(363));
    cells.Text(c.FirmwareVersion, true);
    Texts(cells, {343, 347});
    cells.Integer(c.MaxPressure);
    // Written directly rather than through YesNo, because this yes/no cell has to end the line.
    cells.Text(GetResourceString(c.Display ? 279 : 280), true);
    PeriodStartLines(cells, c, format);
    Texts(cells, {134, 135, 136});
    PeriodLines(cells, c, false);
}

void WriteMerlo2Config(ExportCells& cells, const TAMUConfig& c, const FormatSettings& format) {
    // Two calls, so text 341 and text 364 each end a line of their own.
    Texts(cells, {341});
    Texts(cells, {364});
    PeriodStartLines(cells, c, format);
    Texts(cells, {134, 135, 136});
    PeriodLines(cells, c, false);
}

void WriteConfigBlock(ExportCells& cells, TQuelvinProFile& study, const FormatSettings& format) {
    switch (study.GetMonitorKind()) {
        case TMonitorKind::Kestrelbox:
            WriteOlderModelConfig(cells, study.GetAMUConfig(), format);
            break;
        case TMonitorKind::Merlo1:
            WriteMerlo1Config(cells, study.GetAMUConfig(), format);
            break;
        case TMonitorKind::Merlo2:
            WriteMerlo2Config(cells, study.GetAMUConfig(), format);
            break;
        default:
            break;
    }
    // Ends the block with one more line whatever the kind, including kinds the switch ignores;
    // with quoted strings this line holds an empty pair of quotes.
    cells.Text("", true);
}

}  // namespace quelvin
