#pragma once
// The download dialog of the second-generation monitor: a thin view over M2DownloadRun. Shown, it sizes
// itself, starts the download from a one-shot timer and closes with the result code when the run returns.
// The program keeps one instance for its whole run; the main window and the saver read the downloaded
// record, readings and patient texts from it afterwards.

#include "monitor/dialogs/TransferDialog.h"
#include "monitor/merlo2/M2DownloadRun.h"

#include <memory>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace Ui {
class dlgDownloadM2;
}

namespace quelvin {

class TMerlo2Object;

class TdlgDownloadM2 : public TTransferDialog {
    Q_OBJECT
public:
    TdlgDownloadM2(TransferServices services, TMerlo2Object& facade, QWidget* parent = nullptr);
    ~TdlgDownloadM2() override;

    // Shows the dialog modally; its modal result.
    int Execute();

    M2DownloadRun& Logic() { return run_; }
    const std::vector<TM2DllBPRec>& GetReadings() const { return run_.GetReadings(); }
    std::string GetPatientName() const { return run_.GetPatientName(); }
    std::string GetPatientID() const { return run_.GetPatientID(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void CancelPressed() override;

private:
    void btAbortClick();
    void btCancelClick();
    void TimerTimer();
    void Mirror(TransferDisplay::Change change);
    void PlaceParts();

    std::unique_ptr<Ui::dlgDownloadM2> ui_;
    TransferServices services_;
    M2DownloadRun run_;
    QTimer* timer_;
};

// Makes the program's one download dialog and installs it as the facade's download launcher (the dialog,
// the patient name and ID of its last download). The launcher goes with the dialog.
std::unique_ptr<TdlgDownloadM2> InstallDownloadDialog(TMerlo2Object& facade, TransferServices services,
                                                      QWidget* parent = nullptr);

}  // namespace quelvin
