#include "monitor/dialogs/DlgDownloadKestrelbox.h"

#include "ui_DlgDownloadKestrelbox.h"

#include "core/runtime/ResourceDLL.h"
#include "monitor/kestrelbox/Kestrelbox.h"
#include "platform/Localizer.h"
#include "platform/TextCodec.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace quelvin {

TdlgDownloadKestrelbox::TdlgDownloadKestrelbox(TransferServices services, TKestrelbox& link, QWidget* parent)
    : TTransferDialog(parent),
      ui_(std::make_unique<Ui::dlgDownloadKestrelbox>()),
      run_(std::move(services), link),
      timer_(new QTimer(this)) {
    ui_->setupUi(this);
    // Dialog border without border icons: the run closes the dialog, or a button or Escape does.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    timer_->setObjectName("Timer");
    timer_->setSingleShot(true);
    timer_->setInterval(1);
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);

    connect(ui_->btAbort, &QPushButton::clicked, this, &TdlgDownloadKestrelbox::btAbortClick);
    connect(ui_->btCancel, &QPushButton::clicked, this, &TdlgDownloadKestrelbox::btCancelClick);
    connect(timer_, &QTimer::timeout, this, &TdlgDownloadKestrelbox::TimerTimer);
    run_.Display().SetListener([this](TransferDisplay::Change change) { Mirror(change); });
}

TdlgDownloadKestrelbox::~TdlgDownloadKestrelbox() {
    run_.Display().SetListener({});
}

int TdlgDownloadKestrelbox::Execute() {
    run_.Display().SetProgress(0);
    ui_->ProgressBar->hide();
    return exec();
}

void TdlgDownloadKestrelbox::showEvent(QShowEvent* event) {
    TTransferDialog::showEvent(event);
    if (event->spontaneous()) return;
    const bool extraInfo = run_.StaysOpen();
    ui_->memoLog->setVisible(extraInfo);
    ui_->ProgressBar->hide();
    setWindowTitle(FromCp1252(run_.Display().Text(10)));
    setFixedSize(width(), kFormHeight + (extraInfo ? kListHeight : 0));
    PlaceParts();
    timer_->start();
}

void TdlgDownloadKestrelbox::hideEvent(QHideEvent* event) {
    timer_->stop();
    TTransferDialog::hideEvent(event);
}

void TdlgDownloadKestrelbox::resizeEvent(QResizeEvent* event) {
    TTransferDialog::resizeEvent(event);
    PlaceParts();
}

// The bar on top, the buttons' panel below it, the list (when shown) between them.
void TdlgDownloadKestrelbox::PlaceParts() {
    const int bar = ui_->ProgressBar->height();
    ui_->ProgressBar->setGeometry(0, 0, width(), bar);
    const int panel = kFormHeight - bar;
    ui_->pnlButtons->setGeometry(0, height() - panel, width(), panel);
    ui_->memoLog->setGeometry(0, bar, width(), std::max(0, height() - panel - bar));
    for (QPushButton* button : {ui_->btAbort, ui_->btCancel})
        button->move((width() - button->width()) / 2, (panel - button->height()) / 2);
}

void TdlgDownloadKestrelbox::TimerTimer() {
    timer_->stop();
    RunTransfer([this] {
        const int result = run_.RunDownload();
        // With "Extra Info Enabled" the dialog stays open showing its lines; a button or Escape closes it
        // with the result already set.
        if (!run_.StaysOpen()) SetModalResult(result);
    });
}

void TdlgDownloadKestrelbox::btAbortClick() {
    SetModalResult(run_.AbortPressed());
}

void TdlgDownloadKestrelbox::btCancelClick() {
    SetModalResult(run_.CancelPressed());
}

void TdlgDownloadKestrelbox::CancelPressed() {
    btCancelClick();
}

void TdlgDownloadKestrelbox::Mirror(TransferDisplay::Change change) {
    if (change != TransferDisplay::Change::Controls) {
        MirrorDisplay(run_.Display(), change, *ui_->memoLog, *ui_->ProgressBar);
        return;
    }
    if (run_.ProgressVisible() != ui_->ProgressBar->isVisibleTo(this)) {
        ui_->ProgressBar->setVisible(run_.ProgressVisible());
        PlaceParts();
    }
}

std::unique_ptr<TdlgDownloadKestrelbox> InstallDownloadDialogKestrelbox(TKestrelbox& link,
                                                                        TransferServices services,
                                                                        QWidget* parent) {
    auto dialog = std::make_unique<TdlgDownloadKestrelbox>(std::move(services), link, parent);
    SetDownloadLauncherFor(link, dialog.get());
    return dialog;
}

}  // namespace quelvin
