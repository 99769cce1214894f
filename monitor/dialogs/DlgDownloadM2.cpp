#include "monitor/dialogs/DlgDownloadM2.h"

#include "ui_DlgDownloadM2.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "monitor/merlo2/Merlo2Object.h"
#include "platform/Localizer.h"
#include "platform/TextCodec.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace quelvin {

namespace {

// The list grows by this much when "Extra Info Enabled" shows it.
constexpr int kListHeight = 120;

}  // namespace

TdlgDownloadM2::TdlgDownloadM2(TransferServices services, TMerlo2Object& facade, QWidget* parent)
    : TTransferDialog(parent),
      ui_(std::make_unique<Ui::dlgDownloadM2>()),
      services_(services),
      run_(std::move(services), facade),
      timer_(new QTimer(this)) {
    ui_->setupUi(this);
    // Dialog border without border icons: the run closes the dialog, or Abort and Cancel do.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    timer_->setObjectName("Timer");
    timer_->setSingleShot(true);
    timer_->setInterval(1);
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);

    connect(ui_->btAbort, &QPushButton::clicked, this, &TdlgDownloadM2::btAbortClick);
    connect(ui_->btCancel, &QPushButton::clicked, this, &TdlgDownloadM2::btCancelClick);
    connect(timer_, &QTimer::timeout, this, &TdlgDownloadM2::TimerTimer);
    run_.Display().SetListener([this](TransferDisplay::Change change) { Mirror(change); });
}

TdlgDownloadM2::~TdlgDownloadM2() {
    run_.Display().SetListener({});
}

int TdlgDownloadM2::Execute() {
    return exec();
}

void TdlgDownloadM2::showEvent(QShowEvent* event) {
    TTransferDialog::showEvent(event);
    if (event->spontaneous()) return;
    run_.Show();
    int height = ui_->pnlButtons->height() + ui_->ProgressBar->height();
    const bool extraInfo = services_.Settings && services_.Settings().GetExtraInfoEnabled();
    ui_->memoLog->setVisible(extraInfo);
    if (extraInfo) height += kListHeight;
    // The bar keeps its values but is not shown.
    ui_->ProgressBar->hide();
    setFixedSize(width(), height);
    PlaceParts();
    timer_->start();
}

void TdlgDownloadM2::hideEvent(QHideEvent* event) {
    timer_->stop();
    TTransferDialog::hideEvent(event);
}

void TdlgDownloadM2::resizeEvent(QResizeEvent* event) {
    TTransferDialog::resizeEvent(event);
    PlaceParts();
}

void TdlgDownloadM2::PlaceParts() {
    PlaceDownloadParts(*ui_->ProgressBar, *ui_->memoLog, *ui_->pnlButtons, {ui_->btAbort, ui_->btCancel});
}

void TdlgDownloadM2::TimerTimer() {
    timer_->stop();
    RunTransfer([this] {
        // The dialog closes with the result code also when the run ends by an exception.
        const auto close = qScopeGuard([this] { SetModalResult(run_.ResultCode()); });
        run_.RunDownload();
    });
}

void TdlgDownloadM2::btAbortClick() {
    SetModalResult(run_.AbortPressed());
}

void TdlgDownloadM2::btCancelClick() {
    SetModalResult(run_.CancelPressed());
}

void TdlgDownloadM2::CancelPressed() {
    btCancelClick();
}

void TdlgDownloadM2::Mirror(TransferDisplay::Change change) {
    if (change != TransferDisplay::Change::Controls) {
        MirrorDisplay(run_.Display(), change, *ui_->memoLog, *ui_->ProgressBar);
        return;
    }
    ui_->btAbort->setVisible(run_.AbortVisible());
    ui_->btAbort->setEnabled(run_.AbortEnabled());
    ui_->btCancel->setVisible(run_.CancelVisible());
    ui_->btCancel->setEnabled(run_.CancelEnabled());
}

std::unique_ptr<TdlgDownloadM2> InstallDownloadDialog(TMerlo2Object& facade, TransferServices services,
                                                      QWidget* parent) {
    auto dialog = std::make_unique<TdlgDownloadM2>(std::move(services), facade, parent);
    TdlgDownloadM2* d = dialog.get();
    facade.SetDownloadLauncher({[d] { return d->Execute(); }, [d] { return d->GetPatientName(); },
                                [d] { return d->GetPatientID(); }, [d] { return d->Logic().Record(); },
                                [d] { return d->GetReadings(); }});
    QObject::connect(d, &QObject::destroyed, [&facade] { facade.SetDownloadLauncher({}); });
    return dialog;
}

}  // namespace quelvin
