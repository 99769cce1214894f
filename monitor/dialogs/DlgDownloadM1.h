#pragma once
// The download dialog of the first-generation monitor: a thin view over M1DownloadRun. Shown, it sizes
// itself, starts the download from a one-shot timer and, when the run returns, closes with the result code
// unless "Extra Info Enabled" keeps it open to show its lines. The program keeps one instance for its whole
// run; its logic keeps the link's traffic logged meanwhile.

#include "monitor/dialogs/TransferDialog.h"
#include "monitor/merlo1/M1DownloadRun.h"

#include <memory>

class QTimer;
class QWidget;

namespace Ui {
class dlgDownloadM1;
}

namespace quelvin {

class TMerlo1Object;

class TdlgDownloadM1 : public TTransferDialog {
    Q_OBJECT
public:
    TdlgDownloadM1(TransferServices services, TMerlo1Object& link, QWidget* parent = nullptr);
    ~TdlgDownloadM1() override;

    // Shows the dialog modally; its modal result (the result code).
    int Execute();

    M1DownloadRun& Logic() { return run_; }
    QTimer* Timer() const { return timer_; }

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

    std::unique_ptr<Ui::dlgDownloadM1> ui_;
    TransferServices services_;
    M1DownloadRun run_;
    QTimer* timer_;
};

// Makes the program's one first-generation download dialog and installs it as the link object's download
// launcher; the launcher goes with the dialog.
std::unique_ptr<TdlgDownloadM1> InstallDownloadDialogM1(TMerlo1Object& link, TransferServices services,
                                                        QWidget* parent = nullptr);

}  // namespace quelvin
