/*
 * Carries the program-study dialog: it maps saved settings to combo indices and back, checks the
 * schedule, and writes a new memory image into the monitor. Okay is the entry point: it stops on a
 * refused schedule, saves the settings, runs RunUpload and turns its outcome into the modal result
 * and at most one warning. RunUpload builds the image into the link's image, opens the port, wakes
 * the monitor, sets its clock and writes blocks 0 to 247, with a guard closing the port on every
 * exit. WriteProgress, bound in the constructor, records the block and passes the abort flag back
 * to the link.
 */
#include "monitor/merlo1/M1UploadRun.h"

#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"
#include "monitor/OwnedEvent.h"
#include "monitor/merlo1/M1MemoryImage.h"
#include "monitor/merlo1/Merlo1Object.h"

#include <chrono>
#include <exception>
#include <optional>

namespace quelvin {

namespace {

constexpr std::chrono::milliseconds kEnablePause{300};
// The text holding the date-time format of both clock captions.
constexpr int kClockText = 226;

// A time combo's index as a time of day.
TDateTime TimeOfIndex(int index, bool special) {
    // A special combo's index 0, no special period, becomes midnight.
    const int minutes = IndexToTime(index, special);
    return EncodeTime(minutes / 60, minutes % 60, 0, 0);
}

// The index of the item whose text is `text`; 0 when none is.
int ItemIndexOf(const std::vector<std::string>& items, const std::string& text) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return static_cast<int>(i);
    return 0;
}

// The whole number an item's text stands for; nothing for an index outside the list or a text that is no
// number.
std::optional<int32_t> ItemNumber(const std::vector<std::string>& items, int index) {
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return std::nullopt;
    int32_t value = 0;
    // A text that is no number gives nothing.
    if (!TryStrToInt(items[static_cast<size_t>(index)], value)) return std::nullopt;
    return value;
}

// The write progress as this logic sets it: named, so that a logic going away unbinds it only while it is
// still its own.
struct WriteProgressHandler {
    M1UploadRun* Run;
    // The link hands the block as uint8_t; it widens to WriteProgress's int.
    void operator()(uint8_t block, bool& keepGoing) const { Run->WriteProgress(block, keepGoing); }
};

}  // namespace

M1UploadRun::M1UploadRun(TransferServices services, TMerlo1Object& link)
    : services_(std::move(services)), link_(link), display_(services_) {
    // Upload progress runs 0 to 247 as blocks are written.
    display_.SetProgressMax(kM1LastBlock);
    link_.OnWriteProgress = WriteProgressHandler{this};
}

M1UploadRun::~M1UploadRun() {
    // The only event this logic binds.
    UnbindOwn<WriteProgressHandler>(link_.OnWriteProgress, this);
}

void M1UploadRun::SetControls(bool okayEnabled, bool abortVisible, bool progressVisible) {
    okayEnabled_ = okayEnabled;
    abortVisible_ = abortVisible;
    progressVisible_ = progressVisible;
    display_.Notify(TransferDisplay::Change::Controls);
}

void M1UploadRun::LoadSettings() {
    TConfigFile& s = Settings();
    const auto timeIndex = [](TDateTime time, bool special, int items) {
        uint16_t hour = 0, minute = 0, second = 0, msec = 0;
        // Seconds and milliseconds are dropped.
        DecodeTime(time, hour, minute, second, msec);
        return TimeToIndex(hour, minute, special, items);
    };
    Controls.AwakeTime = timeIndex(s.GetM1UplAwakeTime(), false, TimeItems);
    Controls.AsleepTime = timeIndex(s.GetM1UplAsleepTime(), false, TimeItems);
    const TDateTime start = s.GetM1UplSpecialStart();
    const TDateTime end = s.GetM1UplSpecialEnd();
    // Equal start and end, such as the two midnights saved for no special period, load as index 0
    // for both.
    if (timeIndex(start, true, SpecialTimeItems) != timeIndex(end, true, SpecialTimeItems)) {
        Controls.SpecialStart = timeIndex(start, true, SpecialTimeItems);
        Controls.SpecialEnd = timeIndex(end, true, SpecialTimeItems);
    } else {
        Controls.SpecialStart = 0;
        Controls.SpecialEnd = 0;
    }
    Controls.AwakeInterval = IntervalToIndex(s.GetM1UplAwakeInterval(), false);
    Controls.AsleepInterval = IntervalToIndex(s.GetM1UplAsleepInterval(), false);
    // A saved interval not in the table, 0 included, loads as index 0, which the awake and asleep
    // combos show as 5 minutes.
    Controls.SpecialInterval = IntervalToIndex(s.GetM1UplSpecialInterval(), true);
    Controls.DisplayEnabled = s.GetM1UplDisplayEnabled() ? 1 : 0;
    // Matched by text against the combo items; an unlisted value selects the first item.
    Controls.MaxPressure = ItemIndexOf(PressureItems, std::to_string(s.GetM1UplMaxPressure()));
    Controls.Duration = ItemIndexOf(DurationItems, std::to_string(s.GetM1UplTestHours()));
    Controls.PatientName = s.GetM1UplPatientName();
    Controls.PatientID = s.GetM1UplPatientID();
    // Okay keeps its state; Abort and the progress stay hidden.
    SetControls(okayEnabled_, false, false);
}

void M1UploadRun::SaveSettings() {
    TConfigFile& s = Settings();
    s.SetM1UplAwakeTime(TimeOfIndex(Controls.AwakeTime, false));
    s.SetM1UplAsleepTime(TimeOfIndex(Controls.AsleepTime, false));
    s.SetM1UplSpecialStart(TimeOfIndex(Controls.SpecialStart, true));
    s.SetM1UplSpecialEnd(TimeOfIndex(Controls.SpecialEnd, true));
    s.SetM1UplAwakeInterval(IndexToInterval(Controls.AwakeInterval, false));
    s.SetM1UplAsleepInterval(IndexToInterval(Controls.AsleepInterval, false));
    s.SetM1UplSpecialInterval(IndexToInterval(Controls.SpecialInterval, true));
    s.SetM1UplDisplayEnabled(Controls.DisplayEnabled > 0);
    // A setting is left as it was when its item is off the list or no number.
    if (const auto pressure = ItemNumber(PressureItems, Controls.MaxPressure))
        s.SetM1UplMaxPressure(*pressure);
    if (const auto hours = ItemNumber(DurationItems, Controls.Duration)) s.SetM1UplTestHours(*hours);
    s.SetM1UplPatientName(Controls.PatientName);
    s.SetM1UplPatientID(Controls.PatientID);
}

TM1UploadValues M1UploadRun::ImageValues() const {
    TM1UploadValues v;
    v.AwakeTimeIndex = Controls.AwakeTime;
    v.AsleepTimeIndex = Controls.AsleepTime;
    v.SpecialStartIndex = Controls.SpecialStart;
    v.SpecialEndIndex = Controls.SpecialEnd;
    v.AwakeIntervalIndex = Controls.AwakeInterval;
    v.AsleepIntervalIndex = Controls.AsleepInterval;
    v.SpecialIntervalIndex = Controls.SpecialInterval;
    v.DisplayIndex = Controls.DisplayEnabled;
    // An unreadable pressure becomes 0, which BuildMemoryImage refuses; unreadable hours become 0,
    // a timetable of a single reading.
    v.MaxPressure = ItemNumber(PressureItems, Controls.MaxPressure).value_or(0);
    v.TestHours = ItemNumber(DurationItems, Controls.Duration).value_or(0);
    v.PatientName = Controls.PatientName;
    v.PatientID = Controls.PatientID;
    return v;
}

bool M1UploadRun::CheckSchedule() {
    std::string refusal;
    try {
        // A non-zero result is a text number, shown by its text.
        if (const int text = quelvin::CheckSchedule(ImageValues(), services_.Now()); text != 0)
            refusal = display_.Text(text);
    } catch (const std::exception& error) {
        refusal = error.what();  // an interval of 0 minutes (text 15)
    }
    if (refusal.empty()) return true;
    ShowTransferWarning(services_, "", refusal);
    return false;
}

int M1UploadRun::Okay() {
    // A refused schedule returns 0 before anything is saved or sent.
    if (!CheckSchedule()) return 0;
    SaveSettings();
    // Okay is disabled for the run; Abort and the progress keep their state.
    SetControls(false, abortVisible_, progressVisible_);

    bool programmed = false;
    std::string failure;
    try {
        programmed = RunUpload();
        // A false return (failed wake-up, refused clock or block, abort) shows text 14; thrown
        // failures show their own message and are logged whatever "Log Enabled" says.
        if (!programmed) failure = display_.Text(14);
    } catch (const std::exception& error) {
        failure = error.what();
        LogAlways("Upload failed: " + failure);
    }

    // The buttons first, then the one warning.
    SetControls(true, false, false);
    // 1 on success, 0 otherwise.
    if (programmed) return 1;
    ShowTransferWarning(services_, "", failure);
    return 0;
}

bool M1UploadRun::RunUpload() {
    display_.AddLogLine("CLEAR");
    aborted_ = false;
    currentBlock_ = 0;
    // Building first makes a refused timetable or pressure throw before the port is touched.
    BuildMemoryImage(link_.Image(), ImageValues(), services_.Now());

    const int port = Settings().GetSerialPort();
    link_.SetPort(port);  // raises "Could not open port."
    // From here the port closes on every path, a raised failure included.
    struct PortCloser {
        M1UploadRun& run;
        int port;
        // Catches everything because a destructor throwing while an exception unwinds would end
        // the program.
        ~PortCloser() {
            try {
                run.link_.SetPort(0);
                run.display_.AddLogLine(Format("Port %d closed.", {port}));
            } catch (...) {
                // closing cannot fail in a way the operator could act on
            }
        }
    } closer{*this, port};

    display_.AddLogLine(Format("Port %d open.", {port}));
    link_.EnableMonitor(true);
    display_.AddLogLine("Enable Merlo");
    link_.Pause(kEnablePause);

    // A failed wake-up returns false; the closer still closes the port.
    if (!link_.WakeUp()) {
        display_.AddLogLine("Wake up failed!");
        return false;
    }
    display_.AddLogLine("Wake up");
    display_.SetProgress(0);
    // Abort and the progress appear only once the monitor is awake.
    SetControls(okayEnabled_, true, true);
    // The clock is set before any block is written; a refusal writes none.
    if (!link_.SetClock(services_.Now())) {
        display_.AddLogLine("Clock rejected.");
        return false;
    }
    try {
        // WriteBlocks calls WriteProgress for each block, where an abort turns keepGoing false.
        link_.WriteBlocks(0, kM1LastBlock);
    } catch (const EBlockRejected& error) {
        // A block the monitor refused twice fails the upload like a refused clock; other failures go on
        // to be shown with their message.
        display_.AddLogLine(error.what());
        return false;
    }
    // Checked after WriteBlocks returns; currentBlock_ is the last block WriteProgress was given.
    if (aborted_) {
        display_.AddLogLine(Format("Upload aborted at block %d.", {currentBlock_}));
        return false;
    }
    return true;
}

void M1UploadRun::WriteProgress(int block, bool& keepGoing) {
    currentBlock_ = block;
    display_.SetProgress(block);
    // Abort reaches the write only through this flag, at the next progress call.
    keepGoing = !aborted_;
}

void M1UploadRun::LogAlways(const std::string& text) {
    display_.AddLogLine(text);
    // AddLogLine writes it to the program log only with "Log Enabled".
    if (Settings().GetLogEnabled() || !services_.Log) return;
    if (TLog* log = services_.Log()) log->WriteLine(text, "INFO ");
}

void M1UploadRun::LogCancel() const {
    // Only to the program log, not the dialog's list.
    if (!services_.Log) return;
    if (TLog* log = services_.Log()) log->WriteLine("Cancel button pressed", "INFO ");
}

void M1UploadRun::SpecialStartChanged(int index) {
    Controls.SpecialStart = index;
    // Clearing the special start clears its end and interval, so no half-set period is checked or
    // saved.
    if (index == 0) {
        Controls.SpecialEnd = 0;
        Controls.SpecialInterval = 0;
    }
}

std::vector<TDialRange> M1UploadRun::DialRanges() const {
    std::vector<TDialRange> ranges;
    // Both times must be set; the awake range runs awake to asleep and the asleep range wraps back
    // to awake.
    if (Controls.AwakeTime > 0 && Controls.AsleepTime > 0) {
        const TDateTime awake = TimeOfIndex(Controls.AwakeTime, false);
        const TDateTime asleep = TimeOfIndex(Controls.AsleepTime, false);
        ranges.push_back({awake, asleep, DialAwakeColor});
        ranges.push_back({asleep, awake, DialAsleepColor});
    }
    // Drawn only when both ends of the special period are set.
    if (Controls.SpecialStart > 0 && Controls.SpecialEnd > 0)
        ranges.push_back({TimeOfIndex(Controls.SpecialStart, true), TimeOfIndex(Controls.SpecialEnd, true),
                          DialSpecialColor});
    return ranges;
}

std::string M1UploadRun::PCTimeText() const {
    return FormatDateTime(display_.Text(kClockText), services_.Now());
}

std::string M1UploadRun::M1TimeText() const {
    // The hour adjustment as a fraction of a day: 2 hours adds 1/12.
    return FormatDateTime(display_.Text(kClockText), services_.Now() + Controls.HourAdjust / 24.0);
}

}  // namespace quelvin
