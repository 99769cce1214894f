/*
 * Builds the older-model download form and keeps its hand-made layout in step with the run. The
 * constructor hands the form's parts and the run's display to the shared base. PlaceParts stacks
 * the bar, the list and the button panel. ShowControls acts only when the run wants the bar shown
 * or hidden differently from now, and then lays the parts out again.
 */
#include "monitor/dialogs/DlgDownloadKestrelbox.h"

#include "ui_DlgDownloadKestrelbox.h"

#include "monitor/kestrelbox/Kestrelbox.h"
#include "platform/TextCodec.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace quelvin {

TdlgDownloadKestrelbox::TdlgDownloadKestrelbox(TransferServices services, TKestrelbox& link, QWidget* parent)
    : TDownloadDialogOf(std::move(services), link, parent),
      ui_(std::make_unique<Ui::dlgDownloadKestrelbox>()) {
    ui_->setupUi(this);
    // Attach must come after setupUi, because the parts it wires exist only from then on.
    Attach({ui_->ProgressBar, ui_->memoLog, ui_->pnlButtons, ui_->btAbort, ui_->btCancel}, run_.Display());
}

TdlgDownloadKestrelbox::~TdlgDownloadKestrelbox() = default;

void TdlgDownloadKestrelbox::BeforeShow() {
    // The run's display text arrives as Windows-1252 bytes and is converted before it becomes the
    // caption.
    setWindowTitle(FromCp1252(run_.Display().Text(10)));
}

// The bar on top, the buttons' panel below it, the list (when shown) between them.
void TdlgDownloadKestrelbox::PlaceParts() {
    const int bar = ui_->ProgressBar->height();
    ui_->ProgressBar->setGeometry(0, 0, width(), bar);
    // The panel gets what the fixed form height leaves after the bar. With a 20-pixel bar the
    // panel gets 63, the list gets 83-63-20=0, and with the list shown it gets 203-63-20=120.
    // std::max keeps a negative height away from setGeometry.
    const int panel = kFormHeight - bar;
    ui_->pnlButtons->setGeometry(0, height() - panel, width(), panel);
    ui_->memoLog->setGeometry(0, bar, width(), std::max(0, height() - panel - bar));
    // Both buttons are centred on the same spot inside the panel.
    for (QPushButton* button : {ui_->btAbort, ui_->btCancel})
        button->move((width() - button->width()) / 2, (panel - button->height()) / 2);
}

void TdlgDownloadKestrelbox::ShowControls() {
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
