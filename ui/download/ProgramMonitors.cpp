#include "ui/download/ProgramMonitors.h"

#include "monitor/kestrelbox/Kestrelbox.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "monitor/merlo2/Merlo2Object.h"
#include "monitor/savers/SaveKestrelboxDownload.h"
#include "monitor/savers/SaveMerlo1Download.h"
#include "ui/download/ProgramSaveInputs.h"

namespace quelvin {

int ProgramMonitors::ShowUploadDialog(MonitorModel model) {
    switch (model) {
        case MonitorModel::Merlo2:
            return Merlo2Object().ShowUploadDialog();
        case MonitorModel::Merlo1:
            return Merlo1Object().ShowUploadDialog();
        case MonitorModel::Kestrelbox:
            break;
    }
    return 0;
}

int ProgramMonitors::ShowDownloadDialog(MonitorModel model) {
    switch (model) {
        case MonitorModel::Merlo2:
            return Merlo2Object().ShowDownloadDialog();
        case MonitorModel::Merlo1:
            return Merlo1Object().ShowDownloadDialog();
        case MonitorModel::Kestrelbox:
            return KestrelboxObject().ShowDownloadDialog();
    }
    return 0;
}

std::string ProgramMonitors::GetPatientName(MonitorModel model) {
    switch (model) {
        case MonitorModel::Merlo2:
            return Merlo2Object().GetPatientName();
        case MonitorModel::Merlo1:
            return Merlo1Object().Image().GetPatientName();
        case MonitorModel::Kestrelbox:
            break;
    }
    return {};
}

std::string ProgramMonitors::GetPatientID(MonitorModel model) {
    switch (model) {
        case MonitorModel::Merlo2:
            return Merlo2Object().GetPatientID();
        case MonitorModel::Merlo1:
            return Merlo1Object().Image().GetPatientID();
        case MonitorModel::Kestrelbox:
            return KestrelboxObject().GetPatientID();
    }
    return {};
}

void ProgramMonitors::SaveDownload(MonitorModel model, TQuelvinProFile& study, const std::string& fileName,
                                   const BeforeReadings& beforeReadings) {
    switch (model) {
        case MonitorModel::Merlo2: {
            const std::vector<TM2DllBPRec> readings = Merlo2Object().GetDownloadReadings();
            SaveMerlo2Download(study, fileName, Merlo2Object().GetDownloadRecord(), readings,
                               ProgramMerlo2SaveInputs(beforeReadings));
            break;
        }
        case MonitorModel::Merlo1:
            SaveMerlo1Download(study, fileName, Merlo1Object());
            break;
        case MonitorModel::Kestrelbox:
            SaveKestrelboxDownload(study, fileName, KestrelboxObject());
            break;
    }
}

ProgramMonitors& TheProgramMonitors() {
    static ProgramMonitors monitors;
    return monitors;
}

}  // namespace quelvin
