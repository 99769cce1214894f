/*
 * Implements the download road's monitor calls by handing each one to the object that Generation
 * returns for the model, and keeps no state between calls. Saving wraps the download's earlier
 * readings into the program's save inputs. TheProgramMonitors gives one function-local static
 * instance, built on first use.
 */
#include "ui/download/ProgramMonitors.h"

#include "monitor/MonitorFamily.h"
#include "ui/download/ProgramSaveInputs.h"

namespace quelvin {

int ProgramMonitors::ShowUploadDialog(MonitorModel model) {
    return Generation(model).Program();
}

int ProgramMonitors::ShowDownloadDialog(MonitorModel model) {
    return Generation(model).Download();
}

std::string ProgramMonitors::GetPatientName(MonitorModel model) {
    return Generation(model).PatientName();
}

std::string ProgramMonitors::GetPatientID(MonitorModel model) {
    return Generation(model).PatientID();
}

void ProgramMonitors::SaveDownload(MonitorModel model, TQuelvinProFile& study, const std::string& fileName,
                                   const BeforeReadings& beforeReadings) {
    Generation(model).Save(study, fileName, ProgramMerlo2SaveInputs(beforeReadings));
}

ProgramMonitors& TheProgramMonitors() {
    static ProgramMonitors monitors;
    return monitors;
}

}  // namespace quelvin
