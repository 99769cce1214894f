#pragma once
// ActionRunner: one run of a command file's action in the main window. It dispatches the action by its kind
// and "Device", writes the refusals to the result file, opens the "Patient File" for open, export, PDF and
// print (under its lease when the file is free, read-only otherwise), and runs the second-generation download
// straight into the "Patient File" under a claimed lease. It shows no window of its own: the transfer
// dialogs are the main window's download road's (its monitors and activity watch), the export dialog and the
// report the entry table's. An existing "Output File" is replaced only when it is an earlier output of the
// same action, and every file the run replaced is logged with its full path.

#include "core/commandfile/ReplaceableFiles.h"

namespace quelvin {

class TActionFile;
class TfrmMain;

class ActionRunner {
public:
    ActionRunner(TfrmMain& window, TActionFile& actionFile);

    // Dispatches the action (each with its log line). What the steps raise passes to the caller.
    void RunActionFile();
    // The second-generation download into "Patient File": a new or empty file is taken, a missing folder or
    // a file that is no study is refused with code 2 and the cause named; then claims the file (held
    // elsewhere: code 2 "Patient file in use." and no transfer), runs the download dialog, then appends the
    // download with the command file's patient and note values in one commit, writes "Output File" and closes
    // the study. Always false.
    bool DownloadByActionFile();
    // Program Study of the second-generation monitor inside the activity watch.
    void UploadMerlo2();

private:
    // Raises with the cause named ("Patient file not found: <path>", "Folder of patient file not found:
    // <path>", "Patient file is not a study file: <path>", "Patient file cannot be read: <path>: <reason>")
    // unless "Patient File" is a study; before any test number is read.
    void RequireStudy();
    // "Patient File" in StudyFile(): under its lease when it is free, read-only otherwise; test "Test
    // Number" when it exists, else the last test (logged). A study without tests raises "Patient file holds
    // no test: <path>".
    void OpenWithTestNumber();
    // Code and text of a refusal.
    void Refuse(int code, const char* text);
    // Raises (the run ends with code 6) when "Output File" names an existing file that is not an earlier
    // output of `kind`; the file stays as it is.
    void CheckOutputFile(OutputKind kind);
    void LoadCalipers();

    TfrmMain& window_;
    TActionFile& action_;
};

}  // namespace quelvin
