#pragma once
// The program-study dialog's logic for the first-generation monitor: the form's values to and from the
// settings, the schedule checks, the memory image with its timetable, and programming: the clock set and
// all 248 blocks written through the link object. It keeps what the view shows (TransferDisplay and the
// switches below); the view mirrors each change and hands back the operator's choices in `Controls`.

#include "monitor/DialGeometry.h"
#include "monitor/TransferDisplay.h"
#include "monitor/TransferServices.h"

#include <string>
#include <vector>

namespace quelvin {

class TConfigFile;
class TMerlo1Object;
struct TM1UploadValues;

// The form's controls as the logic sees them: combo indexes and texts (Windows-1252 bytes). The awake and
// asleep combos lack the lists' first item: index i is i div 2 hours, plus 30 minutes when i is odd. The
// special combos keep it: index 0 is no special period, index i the time of index i - 1 above.
struct TM1UploadControls {
    int AwakeTime = 0;
    int AsleepTime = 0;
    int SpecialStart = 0;
    int SpecialEnd = 0;
    int AwakeInterval = 0;  // 0 = 5 min ... 8 = 120 min
    int AsleepInterval = 0;
    int SpecialInterval = 0;  // 0 none, 1 = 5 min ... 9 = 120 min
    int DisplayEnabled = 0;   // 0 off, 1 on
    int MaxPressure = 0;      // index into PressureItems
    int Duration = 0;         // index into DurationItems
    std::string PatientName;
    std::string PatientID;
    int HourAdjust = 0;  // whole hours added to the present time on the monitor clock panel
};

class M1UploadRun {
public:
    // Binds the link's write progress to this logic; it unbinds it when it goes unless a newer logic has
    // bound it since.
    M1UploadRun(TransferServices services, TMerlo1Object& link);
    ~M1UploadRun();
    M1UploadRun(const M1UploadRun&) = delete;
    M1UploadRun& operator=(const M1UploadRun&) = delete;

    TransferDisplay& Display() { return display_; }
    const TransferDisplay& Display() const { return display_; }

    // The operator's values. The view sets the item counts and the pressure and duration texts from its
    // combos.
    TM1UploadControls Controls;
    int TimeItems = 48;         // items of the awake and asleep combos
    int SpecialTimeItems = 49;  // items of the special combos
    std::vector<std::string> PressureItems;
    std::vector<std::string> DurationItems;

    bool OkayEnabled() const { return okayEnabled_; }
    bool AbortVisible() const { return abortVisible_; }
    bool ProgressVisible() const { return progressVisible_; }
    bool Aborted() const { return aborted_; }

    // The "M1UPL ..." settings into Controls; the progress bar and Abort hidden.
    void LoadSettings();
    // Controls into the settings. A pressure or test length whose text is no number is not stored.
    void SaveSettings();
    // The schedule checks; a refusal shows its warning (texts 394-397, 514) and answers false.
    bool CheckSchedule();
    // The values the memory image is built from, with the present time.
    TM1UploadValues ImageValues() const;

    // The OK button: checks, stores and programs. Returns the modal result: 1 after a good upload, else 0
    // (the dialog stays open). A failed upload shows one warning after the buttons are restored: text 14,
    // or the message of a failure raised on the way (also written to the program log).
    int Okay();
    // Programming: true when every block and the clock were accepted. A port that will not open, a time-out,
    // a bad checksum or an interval of 0 raise; the port is closed on every path.
    bool RunUpload();
    // The link's write progress: the bar follows; after Abort the write loop stops after this block.
    void WriteProgress(int block, bool& keepGoing);
    // The Abort button.
    void AbortPressed() { aborted_ = true; }
    // The Cancel button's line in the program log.
    void LogCancel() const;

    // The special start combo set to `index`: 0 also clears the special end and interval.
    void SpecialStartChanged(int index);
    // The dial's sectors: awake and asleep when both combos are above index 0, then the special period when
    // both of its combos are above 0.
    std::vector<TDialRange> DialRanges() const;
    // The clock panels: text 226 of the present time, and of the present time plus the hour offset.
    std::string PCTimeText() const;
    std::string M1TimeText() const;

private:
    TConfigFile& Settings() const { return services_.Settings(); }
    void SetControls(bool okayEnabled, bool abortVisible, bool progressVisible);
    void LogAlways(const std::string& text);

    TransferServices services_;
    TMerlo1Object& link_;
    TransferDisplay display_;
    int currentBlock_ = 0;
    bool aborted_ = false;
    bool okayEnabled_ = true;
    bool abortVisible_ = false;
    bool progressVisible_ = false;
};

}  // namespace quelvin
