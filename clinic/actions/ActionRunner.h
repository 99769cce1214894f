#pragma once
// ActionRunner: one run of a command file's action. It dispatches the action by its kind and "Device", writes
// the refusals to the result file, opens the "Patient File" for open, export, PDF and print (under its lease
// when the file is free, read-only otherwise), and runs the second-generation download straight into the
// "Patient File" under a claimed lease. It shows no window of its own: showing the study, the export, the
// report and the transfer dialogs are the window's (ActionWindow; the main window's is
// ui/actions/MainWindowActionHost.h). An existing "Output File" is replaced only when it is an earlier output
// of the same action, and every file the run replaced is logged with its full path.

#include "core/commandfile/ReplaceableFiles.h"

#include <string_view>

namespace quelvin {

class RoadMonitors;
class StudyAccess;
class TActionFile;
class TConfigFile;
class TQuelvinProFile;

// What a run needs of the window it runs in.
class ActionWindow {
public:
    virtual ~ActionWindow() = default;
    // The window's log line.
    virtual void Log(std::string_view line) = 0;
    // The statistics are to be worked out afresh (the action may show another study).
    virtual void StatisticsStale() = 0;
    // Shows the study the run opened, or closes the shown study.
    virtual void ShowStudy() = 0;
    virtual void CloseStudy() = 0;
    // The calipers of the shown study read for its report.
    virtual void LoadCalipers() = 0;
    // The export of the shown study, PDF and printing of its report.
    virtual void ExportShownStudy() = 0;
    virtual void CreatePdf() = 0;
    virtual void PrintReport() = 0;
    // Program Study of the second-generation monitor inside the activity watch.
    virtual void UploadMerlo2() = 0;
    // The second generation's download dialog inside the activity watch: its modal result (1 done).
    virtual int RunMerlo2Download() = 0;
    // The monitors, for what the download gave and its save.
    virtual RoadMonitors& Monitors() = 0;
};

class ActionRunner {
public:
    // `study` is the object `access` opens (the shown study); `settings` says the "Device".
    ActionRunner(ActionWindow& window, TActionFile& actionFile, StudyAccess& access, TQuelvinProFile& study,
                 TConfigFile& settings);

    // Dispatches the action (each with its log line). What the steps raise passes to the caller.
    void RunActionFile();
    // The second-generation download into "Patient File": a new or empty file is taken, a missing folder or
    // a file that is no study is refused with code 2 and the cause named; then claims the file (held
    // elsewhere: code 2 "Patient file in use." and no transfer), runs the download dialog, then appends the
    // download with the command file's patient and note values in one commit, writes "Output File" and closes
    // the study. Always false.
    bool DownloadByActionFile();

private:
    // Raises with the cause named ("Patient file not found: <path>", "Folder of patient file not found:
    // <path>", "Patient file is not a study file: <path>", "Patient file cannot be read: <path>: <reason>")
    // unless "Patient File" is a study; before any test number is read.
    void RequireStudy();
    // "Patient File" in the study object: under its lease when it is free, read-only otherwise; test "Test
    // Number" when it exists, else the last test (logged). A study without tests raises "Patient file holds
    // no test: <path>".
    void OpenWithTestNumber();
    // Code and text of a refusal.
    void Refuse(int code, const char* text);
    // Raises (the run ends with code 6) when "Output File" names an existing file that is not an earlier
    // output of `kind`; the file stays as it is.
    void CheckOutputFile(OutputKind kind);

    ActionWindow& window_;
    TActionFile& action_;
    StudyAccess& access_;
    TQuelvinProFile& study_;
    TConfigFile& settings_;
};

}  // namespace quelvin
