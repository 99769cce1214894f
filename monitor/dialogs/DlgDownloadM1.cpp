/*
 * Wires the first-generation download form to M1DownloadRun through the shared base. The bar's
 * maximum is the run's last block, so progress reads in blocks. ShowControls follows the run's
 * Abort state on every call. It touches the bar and the layout only when the bar's visibility must
 * change.
 */
#include "monitor/dialogs/DlgDownloadM1.h"

#include "ui_DlgDownloadM1.h"

#include "monitor/merlo1/Merlo1Object.h"
#include "platform/TextCodec.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace quelvin {

TdlgDownloadM1::TdlgDownloadM1(TransferServices services, TMerlo1Object& link, QWidget* parent)
    : TDownloadDialogOf(std::move(services), link, parent), ui_(std::make_unique<Ui::dlgDownloadM1>()) {
    ui_->setupUi(this);
    Attach({ui_->ProgressBar, ui_->memoLog, ui_->pnlButtons, ui_->btAbort, ui_->btCancel}, run_.Display());
    ui_->ProgressBar->setMaximum(M1DownloadRun::kLastBlock);
}

TdlgDownloadM1::~TdlgDownloadM1() = default;

void TdlgDownloadM1::BeforeShow() {
    setWindowTitle(FromCp1252(run_.Display().Text(10)));
}

void TdlgDownloadM1::ShowControls() {
    ui_->btAbort->setEnabled(run_.AbortEnabled());
    // Comparing first saves a layout pass on each controls change that leaves the bar as it is.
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
