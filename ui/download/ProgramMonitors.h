#pragma once
// The program's monitors for the download road: the three program-wide link objects, their dialogs as the
// start-up installed them, and the savers with the program's settings, clock and study-date dialog.

#include "monitor/savers/SaveMerlo2Download.h"
#include "ui/download/DownloadRoad.h"

namespace quelvin {

class ProgramMonitors : public RoadMonitors {
public:
    int ShowUploadDialog(MonitorModel model) override;
    int ShowDownloadDialog(MonitorModel model) override;
    std::string GetPatientName(MonitorModel model) override;
    std::string GetPatientID(MonitorModel model) override;
    void SaveDownload(MonitorModel model, TQuelvinProFile& study, const std::string& fileName) override;
};

// What the second-generation saver reads outside the download, from the program's settings, the wall clock
// and the study-date dialog; `beforeReadings` goes into the save's one commit.
Merlo2SaveInputs ProgramMerlo2SaveInputs(BeforeReadings beforeReadings = {});

// The program's one.
ProgramMonitors& TheProgramMonitors();

}  // namespace quelvin
