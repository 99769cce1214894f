#pragma once
// The modal-result handling both transfer dialogs share. A transfer runs inside one event handler while the
// link library pumps the event loop, so a click handled meanwhile must not close the dialog under the
// running transfer: a result set during a run is kept, and the dialog closes with the last one set when
// the run returns. Escape acts as the dialog's Cancel, and closing the window during a run is ignored.

#include "monitor/TransferDisplay.h"

#include <QDialog>

#include <functional>
#include <initializer_list>

class QCloseEvent;
class QPlainTextEdit;
class QProgressBar;

namespace quelvin {

class TTransferDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTransferDialog(QWidget* parent = nullptr);

    // Sets the modal result (1 OK, 2 Cancel, ...); 0 keeps the dialog open. Outside a run a result other
    // than 0 closes the dialog at once; during a run it is kept until the run returns.
    void SetModalResult(int result);
    int PendingResult() const { return pending_; }
    bool Running() const { return running_; }

public slots:
    // Escape and the window's close: the dialog's Cancel (CancelPressed), which decides the result.
    void reject() override;

protected:
    // Runs `transfer` with the dialog marked running; afterwards a result other than 0 set meanwhile (or by
    // `transfer` itself) closes the dialog. An exception from `transfer` is logged, never passed on.
    void RunTransfer(const std::function<void()>& transfer);
    // What Cancel does in this dialog.
    virtual void CancelPressed() = 0;
    // Shows a change of the logic's display (caption, list, progress) in the window title, `list` and `bar`.
    // Changes of the controls are the dialog's own and are left to it.
    void MirrorDisplay(const TransferDisplay& display, TransferDisplay::Change change, QPlainTextEdit& list,
                       QProgressBar& bar);

    // The download dialogs' layout: the bar on top (when shown), the buttons' panel at the bottom with its
    // buttons centred, the list filling the rest.
    void PlaceDownloadParts(QProgressBar& bar, QPlainTextEdit& list, QWidget& panel,
                            std::initializer_list<QWidget*> buttons);

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int pending_ = 0;
    bool running_ = false;
};

// Makes `dialog`'s Execute the link's download launcher; the launcher goes when the dialog does, so the
// link never calls a freed dialog.
template <typename Link, typename Dialog>
void SetDownloadLauncherFor(Link& link, Dialog* dialog) {
    link.SetDownloadLauncher([dialog] { return dialog->Execute(); });
    QObject::connect(dialog, &QObject::destroyed, [&link] { link.SetDownloadLauncher({}); });
}

}  // namespace quelvin
