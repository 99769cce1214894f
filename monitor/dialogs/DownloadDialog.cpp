#include "monitor/dialogs/DownloadDialog.h"

#include "core/commandfile/ActionFile.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "platform/Localizer.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <exception>
#include <string>

namespace quelvin {

TDownloadDialog::TDownloadDialog(const TransferServices& services, QWidget* parent)
    : TTransferDialog(parent), services_(services), timer_(new QTimer(this)) {
    timer_->setObjectName("Timer");
    timer_->setSingleShot(true);
    timer_->setInterval(1);
    connect(timer_, &QTimer::timeout, this, &TDownloadDialog::TimerTimer);
}

void TDownloadDialog::Attach(const DownloadParts& parts, TransferDisplay& display) {
    parts_ = parts;
    display_ = &display;
    // Dialog border without border icons: the run closes the dialog, or a button or Escape does.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    connect(parts_.Abort, &QPushButton::clicked, this, [this] { SetModalResult(AbortRun()); });
    connect(parts_.Cancel, &QPushButton::clicked, this, [this] { CancelPressed(); });
    display.SetListener([this](TransferDisplay::Change change) { Mirror(change); });
}

int TDownloadDialog::Execute() {
    display_->SetProgress(0);
    parts_.Bar->hide();
    return exec();
}

void TDownloadDialog::showEvent(QShowEvent* event) {
    TTransferDialog::showEvent(event);
    if (event->spontaneous()) return;
    BeforeShow();
    const bool extraInfo = services_.Settings && services_.Settings().GetExtraInfoEnabled();
    parts_.List->setVisible(extraInfo);
    // The bar keeps its values but is not shown until the run shows it.
    parts_.Bar->hide();
    setFixedSize(width(), FormHeight() + (extraInfo ? kListHeight : 0));
    PlaceParts();
    timer_->start();
}

void TDownloadDialog::hideEvent(QHideEvent* event) {
    timer_->stop();
    TTransferDialog::hideEvent(event);
}

void TDownloadDialog::resizeEvent(QResizeEvent* event) {
    TTransferDialog::resizeEvent(event);
    PlaceParts();
}

int TDownloadDialog::FormHeight() const {
    return parts_.Panel->height() + parts_.Bar->height();
}

void TDownloadDialog::PlaceParts() {
    PlaceDownloadParts(*parts_.Bar, *parts_.List, *parts_.Panel, {parts_.Abort, parts_.Cancel});
}

void TDownloadDialog::CancelPressed() {
    SetModalResult(CancelRun());
}

void TDownloadDialog::TimerTimer() {
    timer_->stop();
    RunTransfer([this] {
        int result = 0;
        try {
            result = RunDownload();
        } catch (const std::exception& error) {
            CloseOnFailure(error.what());
            throw;
        } catch (...) {
            CloseOnFailure("unknown failure");
            throw;
        }
        if (!StaysOpen()) SetModalResult(result);
    });
}

void TDownloadDialog::CloseOnFailure(const std::string& what) {
    // Nobody may be left before a dialog that never closes (a command-file run has nobody there): a run that
    // throws closes it with its result code, or as failed when it set none. The failure itself is logged by
    // RunTransfer; a command file's caller reads it from the result file.
    const int code = RunResultCode();
    SetModalResult(code != 0 ? code : kFailedResult);
    if (TActionFile* commandFile = services_.CommandFile ? services_.CommandFile() : nullptr) {
        try {
            WriteTransferFailure(*commandFile, what);
        } catch (const std::exception& error) {
            LogInfo(std::string("Result not written: ") + error.what());
        }
    }
}

void TDownloadDialog::Mirror(TransferDisplay::Change change) {
    if (change == TransferDisplay::Change::Controls)
        ShowControls();
    else
        MirrorDisplay(*display_, change, *parts_.List, *parts_.Bar);
}

}  // namespace quelvin
