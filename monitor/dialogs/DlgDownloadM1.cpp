#include "monitor/dialogs/DlgDownloadM1.h"

#include "ui_DlgDownloadM1.h"

#include "core/runtime/ResourceDLL.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "platform/Localizer.h"
#include "platform/TextCodec.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace quelvin {

namespace {

// The list grows by this much when "Extra Info Enabled" shows it.
constexpr int kListHeight = 120;

}  // namespace

TdlgDownloadM1::TdlgDownloadM1(TransferServices services, TMerlo1Object& link, QWidget* parent)
    : TTransferDialog(parent),
      ui_(std::make_unique<Ui::dlgDownloadM1>()),
      services_(services),
      run_(std::move(services), link),
      timer_(new QTimer(this)) {
    ui_->setupUi(this);
    // Dialog border without border icons: the run closes the dialog, or Abort and Escape do.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    timer_->setObjectName("Timer");
    timer_->setSingleShot(true);
    timer_->setInterval(1);
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    ui_->ProgressBar->setMaximum(M1DownloadRun::kLastBlock);

    connect(ui_->btAbort, &QPushButton::clicked, this, &TdlgDownloadM1::btAbortClick);
    connect(ui_->btCancel, &QPushButton::clicked, this, &TdlgDownloadM1::btCancelClick);
    connect(timer_, &QTimer::timeout, this, &TdlgDownloadM1::TimerTimer);
    run_.Display().SetListener([this](TransferDisplay::Change change) { Mirror(change); });
}

TdlgDownloadM1::~TdlgDownloadM1() {
    run_.Display().SetListener({});
}

int TdlgDownloadM1::Execute() {
    run_.Display().SetProgress(0);
    ui_->ProgressBar->hide();
    return exec();
}

void TdlgDownloadM1::showEvent(QShowEvent* event) {
    TTransferDialog::showEvent(event);
    if (event->spontaneous()) return;
    int height = ui_->pnlButtons->height() + ui_->ProgressBar->height();
    const bool extraInfo = run_.StaysOpen();
    ui_->memoLog->setVisible(extraInfo);
    if (extraInfo) height += kListHeight;
    ui_->ProgressBar->hide();
    setWindowTitle(FromCp1252(run_.Display().Text(10)));
    setFixedSize(width(), height);
    PlaceParts();
    timer_->start();
}

void TdlgDownloadM1::hideEvent(QHideEvent* event) {
    timer_->stop();
    TTransferDialog::hideEvent(event);
}

void TdlgDownloadM1::resizeEvent(QResizeEvent* event) {
    TTransferDialog::resizeEvent(event);
    PlaceParts();
}

void TdlgDownloadM1::PlaceParts() {
    PlaceDownloadParts(*ui_->ProgressBar, *ui_->memoLog, *ui_->pnlButtons, {ui_->btAbort, ui_->btCancel});
}

void TdlgDownloadM1::TimerTimer() {
    timer_->stop();
    RunTransfer([this] {
        const int result = run_.RunDownload();
        // With "Extra Info Enabled" the dialog stays open showing its lines; a button or Escape closes it
        // with the result already set.
        if (!run_.StaysOpen()) SetModalResult(result);
    });
}

void TdlgDownloadM1::btAbortClick() {
    SetModalResult(run_.AbortPressed());
}

void TdlgDownloadM1::btCancelClick() {
    SetModalResult(run_.CancelPressed());
}

void TdlgDownloadM1::CancelPressed() {
    btCancelClick();
}

void TdlgDownloadM1::Mirror(TransferDisplay::Change change) {
    if (change != TransferDisplay::Change::Controls) {
        MirrorDisplay(run_.Display(), change, *ui_->memoLog, *ui_->ProgressBar);
        return;
    }
    ui_->btAbort->setEnabled(run_.AbortEnabled());
    if (run_.ProgressVisible() != ui_->ProgressBar->isVisibleTo(this)) {
        ui_->ProgressBar->setVisible(run_.ProgressVisible());
        PlaceParts();
    }
}

std::unique_ptr<TdlgDownloadM1> InstallDownloadDialogM1(TMerlo1Object& link, TransferServices services,
                                                        QWidget* parent) {
    auto dialog = std::make_unique<TdlgDownloadM1>(std::move(services), link, parent);
    SetDownloadLauncherFor(link, dialog.get());
    return dialog;
}

}  // namespace quelvin
