#pragma once
// What a command-file run needs of the second-generation monitor: its two transfer dialogs and what the last
// download brought. The program's comes from the link facade and the download dialog; tests install their
// own.

#include "monitor_link/include/m2dllprj.h"

#include <functional>
#include <string>
#include <vector>

namespace quelvin {

class TdlgDownloadM2;

struct ActionMonitor {
    std::function<int()> ShowUploadDialog;     // the program-study dialog's result
    std::function<int()> ShowDownloadDialog;   // the download dialog's result (1: downloaded)
    std::function<std::string()> PatientName;  // of the last download, as the monitor holds it
    std::function<std::string()> PatientID;
    std::function<TM2UploadRecord()> Record;
    std::function<std::vector<TM2DllBPRec>()> Readings;
};

// Merlo2Object()'s dialogs, and the record and readings of `download` (the program's one download dialog).
ActionMonitor ProgramActionMonitor(TdlgDownloadM2& download);

// The monitor the main window's command-file run uses: empty functions until main() sets it.
ActionMonitor& TheActionMonitor();

}  // namespace quelvin
