#pragma once
// The program's monitors for the download road: the family's generation objects (monitor/MonitorFamily.h)
// over the program-wide link objects, their dialogs as the start-up installed them, and the savers with the
// program's settings, clock and study-date dialog (ProgramSaveInputs.h).

#include "clinic/download/DownloadRoad.h"
#include "monitor/savers/SaveMerlo2Download.h"

namespace quelvin {

class ProgramMonitors : public RoadMonitors {
public:
    int ShowUploadDialog(MonitorModel model) override;
    int ShowDownloadDialog(MonitorModel model) override;
    std::string GetPatientName(MonitorModel model) override;
    std::string GetPatientID(MonitorModel model) override;
    void SaveDownload(MonitorModel model, TQuelvinProFile& study, const std::string& fileName,
                      const BeforeReadings& beforeReadings) override;
};

// The program's one.
ProgramMonitors& TheProgramMonitors();

}  // namespace quelvin
