#include "monitor/dialogs/TransferDialog.h"

#include "core/runtime/Log.h"

#include <QCloseEvent>
#include <QShowEvent>

#include <exception>
#include <string>

namespace quelvin {

TTransferDialog::TTransferDialog(QWidget* parent) : QDialog(parent) {}

void TTransferDialog::SetModalResult(int result) {
    pending_ = result;
    if (!running_ && result != 0) done(result);
}

void TTransferDialog::reject() {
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
    if (pending_ != 0) done(pending_);
}

void TTransferDialog::closeEvent(QCloseEvent* event) {
    if (running_) {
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
