#pragma once
// The download dialog of the older monitor model: a thin view over KestrelboxDownloadRun. Shown, it sizes
// itself (83 pixels, 120 more with the list of "Extra Info Enabled"), starts the download from a one-shot
// timer and, when the run returns, closes with the result unless "Extra Info Enabled" keeps it open to show
// its lines. The program keeps one instance for its whole run.

#include "monitor/dialogs/TransferDialog.h"
#include "monitor/kestrelbox/KestrelboxDownloadRun.h"

#include <memory>

class QTimer;
class QWidget;

namespace Ui {
class dlgDownloadKestrelbox;
}

namespace quelvin {

class TKestrelbox;

class TdlgDownloadKestrelbox : public TTransferDialog {
    Q_OBJECT
public:
    static constexpr int kFormHeight = 83;
    static constexpr int kListHeight = 120;

    TdlgDownloadKestrelbox(TransferServices services, TKestrelbox& link, QWidget* parent = nullptr);
    ~TdlgDownloadKestrelbox() override;

    // Progress 0 and the bar hidden, then the modal run; its modal result (1 done, 2 failed, 3 aborted).
    int Execute();

    KestrelboxDownloadRun& Logic() { return run_; }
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

    std::unique_ptr<Ui::dlgDownloadKestrelbox> ui_;
    KestrelboxDownloadRun run_;
    QTimer* timer_;
};

// Makes the program's one older-model download dialog and installs it as the link object's download
// launcher; the launcher goes with the dialog.
std::unique_ptr<TdlgDownloadKestrelbox> InstallDownloadDialogKestrelbox(TKestrelbox& link,
                                                                        TransferServices services,
                                                                        QWidget* parent = nullptr);

}  // namespace quelvin
