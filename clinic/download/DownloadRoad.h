#pragma once
// DownloadRoad: what the main window does around the monitors' transfer dialogs. It programs a monitor, and
// after a download it finds the study file the readings belong to (matching the patient against the index,
// the splitter, the questions, a new name), claims that file's lease, runs the patient-information dialog and
// the saver, or gives the readings up and puts the study shown before back. It has no widgets: it talks to
// the user through the message boxes and the dialogs its host hands in, to the monitors through
// RoadMonitors, and to files through StudyAccess, PatientFileList() and the savers. It works on the study
// object and the settings it is given.

#include "clinic/download/DownloadSteps.h"
#include "core/fs/ProgramFolder.h"
#include "monitor/MonitorFamily.h"
#include "monitor/savers/SaverSteps.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quelvin {

class PendingLease;
class TConfigFile;
class TQuelvinProFile;

// The three monitor generations as the road uses them. The program's implementation is ProgramMonitors.h.
class RoadMonitors {
public:
    virtual ~RoadMonitors() = default;
    // The transfer dialogs; their modal results (1 done).
    virtual int ShowUploadDialog(MonitorModel model) = 0;
    virtual int ShowDownloadDialog(MonitorModel model) = 0;
    // Of the last download, as the monitor gives them (the older model has no name).
    virtual std::string GetPatientName(MonitorModel model) = 0;
    virtual std::string GetPatientID(MonitorModel model) = 0;
    // Appends the last download to `fileName` as a new test, opened on `study`; raises what opening or
    // writing raises, with the file left as it was. `beforeReadings` (second generation; Retrieve gives none)
    // writes into the new test inside the save's one commit.
    virtual void SaveDownload(MonitorModel model, TQuelvinProFile& study, const std::string& fileName,
                              const BeforeReadings& beforeReadings) = 0;
};

// What the road needs of the main window.
struct RoadHost {
    std::function<void(bool on)> WatchActivity;
    std::function<void()> RestartAutoLogoff;
    // The patient-file browser picking one file without opening it; true with `path` on OK.
    std::function<bool(std::string& path)> PickPatientFile;
    // The new-file name dialog with the prefix; true with the full name on OK.
    std::function<bool(const std::string& prefix, std::string& fileName)> AskPatientFileName;
    // The patient-information dialog on the road's study, page 0 (name and ID "*": keep the file's); true on
    // OK.
    std::function<bool(const std::string& name, const std::string& id)> ShowPatientInfoDialog;
    // Disabled while the splitter runs, so that no second command starts inside the wait.
    std::function<void(bool enabled)> EnableWindow;
};

class DownloadRoad {
public:
    static constexpr const char* kSplitterName = "qvp_splitter2_proj";

    // `study` is the object the program's leases (StudyAccess) open, the shown study; `settings` give the
    // "Device", the patient folder and the file-name switches. `programFolder` (with a trailing "/") holds
    // the splitter.
    DownloadRoad(RoadMonitors& monitors, RoadHost host, TQuelvinProFile& study, TConfigFile& settings,
                 std::string programFolder = GetExeDir());

    // Program Study and Retrieve by "Device" (the family table, monitor/MonitorFamily.h); Retrieve answers
    // true when a download was appended (the new test is then current in the study).
    void UploadStudy();
    bool DownloadStudy();
    bool DownloadMerlo2();
    bool DownloadMerlo1();
    bool DownloadKestrelbox();

    RoadMonitors& Monitors() { return monitors_; }
    RoadHost& Host() { return host_; }

    // Runs a transfer dialog with the activity watch off, on again afterwards (also when it raises).
    int RunTransfer(const std::function<int()>& dialog);

    // Matching: true with the chosen file's full name; false when none was chosen (or the splitter ran).
    bool FindPatientFile(const std::string& name, const std::string& id, std::string& fileName);
    // FindSplitCandidate (DownloadSteps.h) over PatientFileList().
    bool FindSplitCandidate(std::string& fileName);
    // True when the splitter was started (and has ended); nothing while one runs.
    bool RunStudySplitter(const std::string& fileName);
    bool SplitterRunning() const { return splitterRunning_; }
    // True when the user gives the downloaded readings up (text 65 then shown).
    bool ConfirmAbandonDownload();

private:
    using Remembered = RememberedStudy;

    // Runs `flow`; whatever it raises first puts the remembered study back (ReopenShownStudy).
    bool Guarded(const Remembered& study, const std::function<bool()>& flow);
    // The first and older generations' question until `file` names a file: Yes a new name in the patient
    // folder, No the browser; false when the readings are given up (the remembered study then back).
    bool AskForFile(const std::string& caption, const std::string& question, const Remembered& before,
                    std::string& file);
    // Claims `fileName` and opens it in the study; a file held elsewhere (text 509) or one that does not
    // open (its message) gets a warning, holds nothing and answers false.
    bool TakeFile(const std::string& fileName, PendingLease& lease);
    // The saver under the claim, then the claim made current and text 163; a failing save gets a warning,
    // drops the claim and answers false.
    bool SaveTo(MonitorModel model, const std::string& fileName, PendingLease& lease);
    std::string NewFileName(const std::string& prefix) const;

    RoadMonitors& monitors_;
    RoadHost host_;
    TQuelvinProFile& study_;
    TConfigFile& settings_;
    std::string programFolder_;
    bool splitterRunning_ = false;
};

}  // namespace quelvin
