#pragma once
// The program-study dialog's logic for the second-generation monitor: the form's values to and from the
// settings and the command file, the 211-byte record built from them, interactive and command-file
// programming through the link library, the library's notifications meanwhile, the dial's sectors and the
// clock panels' texts. It keeps what the view shows (TransferDisplay and the switches below); the view
// mirrors each change and hands back the operator's choices in `Controls`.

#include "core/settings/ConfigRecords.h"
#include "monitor/DialGeometry.h"
#include "monitor/TransferDisplay.h"
#include "monitor/TransferNotices.h"
#include "monitor/TransferServices.h"
#include "monitor/merlo2/M2ListItems.h"
#include "monitor/merlo2/M2NotificationRouter.h"
#include "monitor_link/include/m2dllprj.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quelvin {

class TActionFile;
class TMerlo2Object;

// The form's controls as the logic sees them: list items, switches and texts (Windows-1252 bytes).
struct M2UploadControls {
    int AwakeTime = 0;  // items of the time lists (0 "none", 1 = 00:00 ... 48 = 23:30)
    int AsleepTime = 0;
    int SpecialStart = 0;
    int SpecialEnd = 0;
    int AwakeInterval = 0;  // items of the interval lists (0 "none", 1 = 5 min ... 9 = 120 min)
    int AsleepInterval = 0;
    int SpecialInterval = 0;
    int KeypadEnabled = 0;  // 0 off, 1 on
    int DisplayEnabled = 0;
    int TimeDither = 0;   // 0 fixed times, 1 varied times
    int MaxPressure = 0;  // the selected item of the pressure list
    std::string PatientName;
    std::string PatientID;
    bool SchedulerEnabled = false;
    int HourAdjust = 0;  // hours added to the present time for the monitor's clock, -23 to 23
};

// The number of upload steps the library reports (mnUploadStep 1-27): the progress bar's maximum.
inline constexpr int M2UploadSteps = 27;
// The clock panels' text pattern.
inline constexpr const char* M2ClockPattern = "ddd  dd-mmm-yyyy hh:mm";

class M2UploadRun {
public:
    // Registers the notification handler with the program's router: its token is the window given to Init.
    M2UploadRun(TransferServices services, TMerlo2Object& merlo2);
    M2UploadRun(const M2UploadRun&) = delete;
    M2UploadRun& operator=(const M2UploadRun&) = delete;

    TransferDisplay& Display() { return display_; }
    const TransferDisplay& Display() const { return display_; }

    // The operator's values. The view sets the list lengths and the pressure texts from its lists.
    M2UploadControls Controls;
    int TimeItems = TimeItemCount;
    std::vector<std::string> PressureItems;
    // The form's own caption from the language library, shown again after a run.
    std::string FormCaption;

    // What the view shows besides the display; a change is announced as TransferDisplay::Change::Controls.
    bool OkayEnabled() const { return okayEnabled_; }
    bool AbortVisible() const { return abortVisible_; }
    bool ProgressVisible() const { return progressVisible_; }

    // The settings, then the command file's values over them, into Controls.
    void LoadSettings();
    // Controls into the settings ("M2UPL Config Byte" 2). In a command-file run the command file's values
    // thus end up in the profile.
    void SaveSettings();
    // From the settings, the present time and the hour offset.
    TM2UploadRecord BuildUploadRecord() const;

    // The OK button: stores, builds and programs. The modal result to close with: 1 after a command-file
    // run whatever happened, 1 after a good interactive run without "Extra Info Enabled", else 0 (the
    // dialog stays open). A command-file run that throws, caught here or passed on to the dialog, writes
    // code 6 with "Action failed: " and the failure unless the run wrote its own result first.
    int Okay();
    // Interactive programming: 1 done, 3 not done; every failure shows one warning or ends on a "No".
    int RunUpload(TM2UploadRecord& record);
    // Command-file programming: 1 done, 3 not done; the outcome goes to the result file.
    int RunUploadFromActionFile(TM2UploadRecord& record, TActionFile& actionFile);

    // The link library's notification (message 1025): the answer, 65535 to abort.
    int32_t HandleNotification(uint32_t code, int32_t value);
    void AddLogLine(const std::string& text) { display_.AddLogLine(text); }
    // The Abort button: the next notification answers the abort.
    void RequestAbort() { notices_.RequestAbort(); }
    // The Cancel button's line in the program log.
    void LogCancel();
    // A command-file run whose "Automatic Dialog" is on starts by itself.
    bool StartsByItself() const;

    // The special start list set to `item`: "none" also clears the special end and interval.
    void SpecialStartChanged(int item);
    // The dial's sectors: awake and asleep when both times are set, then the special period when both of
    // its times are set. None: the dial is left as it is.
    std::vector<TDialRange> DialRanges() const;
    // The clock panels: the present time, and the present time plus the hour offset.
    std::string PCTimeText() const;
    std::string M2TimeText() const;

    uintptr_t WindowToken() const { return registration_.Token(); }

private:
    TConfigFile& Settings() const { return services_.Settings(); }
    std::string Text(int number) const { return display_.Text(number); }
    void SetControls(bool okayEnabled, bool abortVisible, bool progressVisible);
    void ClosePort();
    // Wakes the monitor (the stored reading count into `count`); false, with the list line, the port closed
    // and warning text 14, when it stays silent.
    bool Wake(uint16_t& count);
    // A command-file failure: the list line, the port closed when it was opened, the result file.
    void FailCommandFile(TActionFile& actionFile, const std::string& text, bool closePort);
    // Okay with the command file of the run, or null.
    int OkayFor(TActionFile* actionFile);
    // Code 6 and the failure into a result that holds no code yet; a result that cannot be written is a
    // list line.
    void ReportFailure(TActionFile& actionFile, const std::string& what);

    TransferServices services_;
    TMerlo2Object& merlo2_;
    TransferDisplay display_;
    TransferNotices notices_;
    M2Registration registration_;
    bool okayEnabled_ = true;
    bool abortVisible_ = false;
    bool progressVisible_ = false;
};

}  // namespace quelvin
