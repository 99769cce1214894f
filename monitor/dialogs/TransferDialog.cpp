/*
 * Keeps two fields, a pending modal result and a running flag, that decide when the dialog may
 * close. SetModalResult closes at once outside a run. RunTransfer sets the flag, catches anything
 * the transfer throws, and then closes with whatever result is left. Escape and the window's close
 * are routed to the subclass's CancelPressed. The concrete dialogs call MirrorDisplay for the
 * logic's display changes and PlaceDownloadParts for their layout.
 */
#include "monitor/dialogs/TransferDialog.h"

#include "core/runtime/Log.h"
#include "platform/TextCodec.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShowEvent>

#include <algorithm>
#include <exception>
#include <string>

namespace quelvin {

TTransferDialog::TTransferDialog(QWidget* parent) : QDialog(parent) {}

void TTransferDialog::SetModalResult(int result) {
    pending_ = result;
    // During a run the value only waits in pending_; for example, a Cancel clicked mid-run stores
    // 2, and RunTransfer calls done(2) after transfer() returns.
    if (!running_ && result != 0) done(result);
}

void TTransferDialog::reject() {
    // QDialog::reject is not called, so Escape never closes the dialog by itself; the subclass's
    // result goes through SetModalResult.
    CancelPressed();
}

void TTransferDialog::RunTransfer(const std::function<void()>& transfer) {
    running_ = true;
    // Nothing may leave an event handler: a failure is logged and the dialog still closes.
    try {
        transfer();
    } catch (const std::exception& error) {
        LogInfo(std::string("Transfer failed: ") + error.what());
    } catch (...) {
        LogInfo("Transfer failed");
    }
    running_ = false;
    // pending_ is not cleared here; showEvent resets it to 0 when the dialog is shown anew.
    if (pending_ != 0) done(pending_);
}

void TTransferDialog::MirrorDisplay(const TransferDisplay& display, TransferDisplay::Change change,
                                    QPlainTextEdit& list, QProgressBar& bar) {
    switch (change) {
        case TransferDisplay::Change::Caption:
            setWindowTitle(FromCp1252(display.Caption()));
            break;
        case TransferDisplay::Change::LineAdded:
            // Only the newest line is appended, so each LineAdded change must reach this once and
            // in order.
            list.appendPlainText(FromCp1252(display.Lines().back()));
            break;
        case TransferDisplay::Change::Cleared:
            list.clear();
            break;
        case TransferDisplay::Change::Progress:
            // A maximum of 0 would turn the bar into a busy indicator; the position stays within the bar.
            if (display.ProgressMax() > 0) bar.setMaximum(display.ProgressMax());
            bar.setValue(std::clamp(display.Progress(), 0, bar.maximum()));
            break;
        case TransferDisplay::Change::Controls:
            break;
    }
}

void TTransferDialog::PlaceDownloadParts(QProgressBar& bar, QPlainTextEdit& list, QWidget& panel,
                                         std::initializer_list<QWidget*> buttons) {
    // A hidden bar takes no room, and the list then starts at the top.
    const int top = bar.isVisibleTo(this) ? bar.height() : 0;
    bar.setGeometry(0, 0, width(), bar.height());
    const int bottom = panel.height();
    panel.setGeometry(0, height() - bottom, width(), bottom);
    list.setGeometry(0, top, width(), std::max(0, height() - bottom - top));
    // Only x changes; each button keeps its y within the panel.
    for (QWidget* button : buttons) button->move((width() - button->width()) / 2, button->y());
}

void TTransferDialog::closeEvent(QCloseEvent* event) {
    if (running_) {
        // The window stays up while the transfer still uses it.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TTransferDialog::showEvent(QShowEvent* event) {
    // A window restored from the task bar is shown again by the system: that starts nothing new.
    if (!event->spontaneous()) pending_ = 0;
    QDialog::showEvent(event);
}

}  // namespace quelvin
