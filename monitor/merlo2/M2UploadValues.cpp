// The program-study dialog's values: settings and command file into the controls and back, the record, the
// dial's sectors and the clock panels.

#include "core/commandfile/ActionFile.h"
#include "core/settings/ConfigFile.h"
#include "core/text/Format.h"
#include "monitor/merlo2/M2ListItems.h"
#include "monitor/merlo2/M2UploadRecord.h"
#include "monitor/merlo2/M2UploadRun.h"

#include <string_view>

namespace quelvin {

namespace {

// Compared with each interval the command file returns: a match keeps the stored minutes, and any
// other value replaces them, 0 included.
constexpr int32_t kIntervalNotGiven = 999;

// TriStateNotGiven keeps `current`; any other value sets the switch, with 0 off and every nonzero
// value on (2 gives true).
bool ApplyTriState(int32_t value, bool current) {
    return value == TriStateNotGiven ? current : value != 0;
}

}  // namespace

// All stored values are read first and the command file's given values then replace them one by
// one, so the controls see a single merged set. Only after that are times, minutes and pressure
// turned into list items, using the list sizes the view set beforehand.
void M2UploadRun::LoadSettings() {
    TConfigFile& s = Settings();
    std::string name = s.GetM2UplPatientName();
    std::string id = s.GetM2UplPatientID();
    TDateTime awake = s.GetM2UplAwakeTime();
    TDateTime asleep = s.GetM2UplAsleepTime();
    TDateTime specialStart = s.GetM2UplSpecialStart();
    TDateTime specialEnd = s.GetM2UplSpecialEnd();
    int32_t awakeInterval = s.GetM2UplAwakeInterval();
    int32_t asleepInterval = s.GetM2UplAsleepInterval();
    int32_t specialInterval = s.GetM2UplSpecialInterval();
    int32_t maxPressure = s.GetM2UplMaxPressure();
    bool display = s.GetM2UplDisplayEnabled();
    bool startKey = s.GetM2UplStartKeyEnabled();
    bool dither = s.GetTimeDitherEnabled();
    bool scheduler = s.GetM2UplSchedulerEnabled();

    // The command-file source is optional, and when present it may still return null; either case
    // leaves the settings' values as they are.
    if (const TActionFile* a = services_.CommandFile ? services_.CommandFile() : nullptr) {
        // Name and ID are taken from the command file without a "not given" test, so an empty text
        // there replaces the stored one.
        name = a->GetPatientName();
        id = a->GetPatientID();
        scheduler = ApplyTriState(a->GetAutoStartStudy(), scheduler);
        display = ApplyTriState(a->GetDisplayEnabled(), display);
        startKey = ApplyTriState(a->GetStartKeyEnabled(), startKey);
        // Fixed intervals are the opposite of time dither: fixed 1 gives dither 0, fixed 0 gives
        // dither 1.
        if (const int32_t fixed = a->GetFixedIntervals(); fixed != TriStateNotGiven) dither = fixed == 0;
        // A pressure of 0 counts as not given and keeps the stored maximum.
        if (const int32_t p = a->GetMaxPressure(); p != 0) maxPressure = p;
        // An explicit "00:00" is a time like any other.
        awake = a->GetAwakeTime().value_or(awake);
        asleep = a->GetAsleepTime().value_or(asleep);
        specialStart = a->GetSpecialStartTime().value_or(specialStart);
        specialEnd = a->GetSpecialEndTime().value_or(specialEnd);
        if (const int32_t i = a->GetAwakeInterval(); i != kIntervalNotGiven) awakeInterval = i;
        if (const int32_t i = a->GetAsleepInterval(); i != kIntervalNotGiven) asleepInterval = i;
        if (const int32_t i = a->GetSpecialInterval(); i != kIntervalNotGiven) specialInterval = i;
    }

    Controls.AwakeTime = TimeToItem(awake, TimeItems);
    Controls.AsleepTime = TimeToItem(asleep, TimeItems);
    const auto [startItem, endItem] = SpecialPeriodItems(specialStart, specialEnd, TimeItems);
    Controls.SpecialStart = startItem;
    Controls.SpecialEnd = endItem;
    Controls.AwakeInterval = MinutesToIntervalItem(awakeInterval);
    Controls.AsleepInterval = MinutesToIntervalItem(asleepInterval);
    Controls.SpecialInterval = MinutesToIntervalItem(specialInterval);
    Controls.KeypadEnabled = startKey ? 1 : 0;
    Controls.DisplayEnabled = display ? 1 : 0;
    Controls.TimeDither = dither ? 1 : 0;
    // The views point into PressureItems, which must not change while MaxPressureItem runs.
    const std::vector<std::string_view> pressures(PressureItems.begin(), PressureItems.end());
    Controls.MaxPressure = MaxPressureItem(pressures, maxPressure);
    Controls.PatientName = name;
    Controls.PatientID = id;
    Controls.SchedulerEnabled = scheduler;
    // Keeps the OK state as it was, hides the Abort button and the progress bar, and announces the
    // change to the view.
    SetControls(okayEnabled_, false, false);
}

// Writes every control back; the config byte is always 2, whatever the profile held.
void M2UploadRun::SaveSettings() {
    TConfigFile& s = Settings();
    s.SetM2UplAwakeTime(ItemToTime(Controls.AwakeTime));
    s.SetM2UplAsleepTime(ItemToTime(Controls.AsleepTime));
    s.SetM2UplSpecialStart(ItemToTime(Controls.SpecialStart));
    s.SetM2UplSpecialEnd(ItemToTime(Controls.SpecialEnd));
    s.SetM2UplAwakeInterval(IntervalItemToMinutes(Controls.AwakeInterval));
    s.SetM2UplAsleepInterval(IntervalItemToMinutes(Controls.AsleepInterval));
    s.SetM2UplSpecialInterval(IntervalItemToMinutes(Controls.SpecialInterval));
    s.SetM2UplStartKeyEnabled(Controls.KeypadEnabled > 0);
    s.SetM2UplDisplayEnabled(Controls.DisplayEnabled > 0);
    s.SetTimeDitherEnabled(Controls.TimeDither > 0);
    s.SetM2UplConfigByte(2);
    s.SetM2UplSchedulerEnabled(Controls.SchedulerEnabled);
    // A pressure text that is no number leaves the stored pressure as it was.
    if (Controls.MaxPressure >= 0 && static_cast<size_t>(Controls.MaxPressure) < PressureItems.size()) {
        if (const auto p = MaxPressureOfItem(PressureItems[static_cast<size_t>(Controls.MaxPressure)]))
            s.SetM2UplMaxPressure(*p);
    }
    s.SetM2UplPatientName(Controls.PatientName);
    s.SetM2UplPatientID(Controls.PatientID);
}

// Takes its values from the settings, not from Controls, so SaveSettings must run first for the
// form's values to reach the record. Only the hour offset is read straight from Controls. The
// qualified call reaches the free function of the same name rather than this member.
TM2UploadRecord M2UploadRun::BuildUploadRecord() const {
    TConfigFile& s = Settings();
    M2UploadValues v;
    v.PatientName = s.GetM2UplPatientName();
    v.PatientID = s.GetM2UplPatientID();
    v.Schedule.AwakeTime = s.GetM2UplAwakeTime();
    v.Schedule.AsleepTime = s.GetM2UplAsleepTime();
    v.Schedule.SpecialStart = s.GetM2UplSpecialStart();
    v.Schedule.SpecialEnd = s.GetM2UplSpecialEnd();
    v.Schedule.AwakeInterval = s.GetM2UplAwakeInterval();
    v.Schedule.AsleepInterval = s.GetM2UplAsleepInterval();
    v.Schedule.SpecialInterval = s.GetM2UplSpecialInterval();
    v.MaxPressure = s.GetM2UplMaxPressure();
    v.StartKeyEnabled = s.GetM2UplStartKeyEnabled();
    v.DisplayEnabled = s.GetM2UplDisplayEnabled();
    v.SchedulerEnabled = s.GetM2UplSchedulerEnabled();
    v.ConfigByte = s.GetM2UplConfigByte();
    v.Now = services_.Now();
    // The offset is never stored, so it counts only for this run.
    v.HourOffset = Controls.HourAdjust;
    return quelvin::BuildUploadRecord(v);
}

void M2UploadRun::SpecialStartChanged(int item) {
    Controls.SpecialStart = item;
    // Only "none" clears the dependent lists; choosing another start leaves the special end and
    // interval as they were.
    if (item == 0) {
        Controls.SpecialEnd = 0;
        Controls.SpecialInterval = 0;
    }
}

// The awake and asleep sectors share their two boundaries and together cover the whole day. With
// awake at 07:00 and asleep at 22:00, the awake sector runs from 07:00 to 22:00 and the asleep
// sector from 22:00 to 07:00.
std::vector<TDialRange> M2UploadRun::DialRanges() const {
    std::vector<TDialRange> ranges;
    // Converted even for item 0; the values are used only once both items are set.
    const TDateTime awake = ItemToTime(Controls.AwakeTime);
    const TDateTime asleep = ItemToTime(Controls.AsleepTime);
    if (Controls.AwakeTime > 0 && Controls.AsleepTime > 0) {
        ranges.push_back({awake, asleep, DialAwakeColor});
        ranges.push_back({asleep, awake, DialAsleepColor});
    }
    // The special sector does not depend on the awake and asleep pair and can be the only range
    // returned.
    if (Controls.SpecialStart > 0 && Controls.SpecialEnd > 0)
        ranges.push_back(
            {ItemToTime(Controls.SpecialStart), ItemToTime(Controls.SpecialEnd), DialSpecialColor});
    return ranges;
}

std::string M2UploadRun::PCTimeText() const {
    return FormatDateTime(M2ClockPattern, services_.Now());
}

std::string M2UploadRun::M2TimeText() const {
    // A TDateTime counts in days, so an offset of 6 adds 0.25. The 24.0 keeps the division from
    // being done on integers, which would give 0.
    return FormatDateTime(M2ClockPattern, services_.Now() + Controls.HourAdjust / 24.0);
}

}  // namespace quelvin
