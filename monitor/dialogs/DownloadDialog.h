#pragma once
// What every download dialog shares: shown, it takes its size (the list of "Extra Info Enabled" adds 120
// pixels) and starts its run from a one-shot timer; the run closes it with the result code on every path,
// also when the run throws; Abort, Cancel and Escape end it through the run. Each generation keeps its form
// and how its controls follow its run (TDownloadDialogOf over the generation's run).

#include "monitor/TransferServices.h"
#include "monitor/dialogs/TransferDialog.h"

#include <string>
#include <utility>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace quelvin {

// The parts of a download form that the shared code places and wires.
struct DownloadParts {
    QProgressBar* Bar = nullptr;
    QPlainTextEdit* List = nullptr;
    QWidget* Panel = nullptr;
    QPushButton* Abort = nullptr;
    QPushButton* Cancel = nullptr;
};

class TDownloadDialog : public TTransferDialog {
    Q_OBJECT
public:
    // The result a run that throws closes the dialog with when it set none of its own.
    static constexpr int kFailedResult = 2;
    // The list of "Extra Info Enabled" grows the window by this much.
    static constexpr int kListHeight = 120;

    // Progress 0 and the bar hidden, then the modal run; its modal result (the run's result code).
    int Execute();
    QTimer* Timer() const { return timer_; }

protected:
    TDownloadDialog(const TransferServices& services, QWidget* parent);
    // Once the form is set up: the border, the language library's texts, the buttons, and the run's display
    // mirrored into the form.
    void Attach(const DownloadParts& parts, TransferDisplay& display);

    // The generation's run.
    virtual int RunDownload() = 0;
    virtual int RunResultCode() const = 0;
    virtual int AbortRun() = 0;
    virtual int CancelRun() = 0;
    // After a run that returns, the dialog stays open showing its list; a button or Escape closes it.
    virtual bool StaysOpen() const = 0;

    // The generation's form: what a showing that starts a run sets first (the caption), the height without
    // the list, where the parts go, and how the buttons and the bar follow the run's controls.
    virtual void BeforeShow() {}
    virtual int FormHeight() const;
    virtual void PlaceParts();
    virtual void ShowControls() = 0;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void CancelPressed() override;

private:
    void TimerTimer();
    // A run that threw: the dialog closes, and a command file's result says the failure.
    void CloseOnFailure(const std::string& what);
    void Mirror(TransferDisplay::Change change);

    TransferServices services_;
    DownloadParts parts_;
    TransferDisplay* display_ = nullptr;
    QTimer* timer_;
};

// A download dialog over the generation's run `Run` (RunDownload, ResultCode, AbortPressed, CancelPressed,
// Display and, when the dialog may stay open after the run, StaysOpen).
template <typename Run>
class TDownloadDialogOf : public TDownloadDialog {
public:
    ~TDownloadDialogOf() override { run_.Display().SetListener({}); }

    Run& Logic() { return run_; }

protected:
    template <typename Link>
    TDownloadDialogOf(TransferServices services, Link& link, QWidget* parent)
        : TDownloadDialog(services, parent), run_(std::move(services), link) {}

    int RunDownload() override { return run_.RunDownload(); }
    int RunResultCode() const override { return run_.ResultCode(); }
    int AbortRun() override { return run_.AbortPressed(); }
    int CancelRun() override { return run_.CancelPressed(); }
    bool StaysOpen() const override {
        if constexpr (requires(const Run& run) { run.StaysOpen(); })
            return run_.StaysOpen();
        else
            return false;
    }

    Run run_;
};

}  // namespace quelvin
