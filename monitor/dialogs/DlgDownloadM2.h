#pragma once
// The download dialog of the second-generation monitor: a thin view over M2DownloadRun (the shared timer, run
// and closing are TDownloadDialog's); it closes with the result code when the run ends. The program keeps one
// instance for its whole run; the main window and the saver read the downloaded record, readings and patient
// texts from it afterwards.

#include "monitor/dialogs/DownloadDialog.h"
#include "monitor/merlo2/M2DownloadRun.h"

#include <memory>

class QWidget;

namespace Ui {
class dlgDownloadM2;
}

namespace quelvin {

class TMerlo2Object;

class TdlgDownloadM2 : public TDownloadDialogOf<M2DownloadRun> {
    Q_OBJECT
public:
    TdlgDownloadM2(TransferServices services, TMerlo2Object& facade, QWidget* parent = nullptr);
    ~TdlgDownloadM2() override;

    const std::vector<TM2DllBPRec>& GetReadings() const { return run_.GetReadings(); }
    std::string GetPatientName() const { return run_.GetPatientName(); }
    std::string GetPatientID() const { return run_.GetPatientID(); }

protected:
    void BeforeShow() override { run_.Show(); }
    void ShowControls() override;

private:
    std::unique_ptr<Ui::dlgDownloadM2> ui_;
};

// Makes the program's one download dialog and installs it as the facade's download launcher (the dialog,
// the patient name and ID of its last download). The launcher goes with the dialog.
std::unique_ptr<TdlgDownloadM2> InstallDownloadDialog(TMerlo2Object& facade, TransferServices services,
                                                      QWidget* parent = nullptr);

}  // namespace quelvin
