// The program's monitor for command-file runs: kept apart so that code using only the table links no
// monitor link.
#include "ui/actions/ActionMonitor.h"

#include "monitor/Merlo2Object.h"
#include "monitor/dialogs/dlgDownloadM2.h"

namespace quelvin {

ActionMonitor ProgramActionMonitor(TdlgDownloadM2& download) {
    ActionMonitor monitor;
    monitor.ShowUploadDialog = [] { return Merlo2Object().ShowUploadDialog(); };
    monitor.ShowDownloadDialog = [] { return Merlo2Object().ShowDownloadDialog(); };
    monitor.PatientName = [] { return Merlo2Object().GetPatientName(); };
    monitor.PatientID = [] { return Merlo2Object().GetPatientID(); };
    monitor.Record = [&download] { return download.Logic().Record(); };
    monitor.Readings = [&download] { return download.GetReadings(); };
    return monitor;
}

}  // namespace quelvin
