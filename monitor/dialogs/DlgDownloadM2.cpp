/*
 * Wires the second-generation download form to M2DownloadRun and installs it as the facade's
 * launcher. On every controls change, both buttons' visibility and enablement follow the run. The
 * caption is left to the run's Show.
 */
#include "monitor/dialogs/DlgDownloadM2.h"

#include "ui_DlgDownloadM2.h"

#include "monitor/merlo2/Merlo2Object.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace quelvin {

TdlgDownloadM2::TdlgDownloadM2(TransferServices services, TMerlo2Object& facade, QWidget* parent)
    : TDownloadDialogOf(std::move(services), facade, parent), ui_(std::make_unique<Ui::dlgDownloadM2>()) {
    ui_->setupUi(this);
    Attach({ui_->ProgressBar, ui_->memoLog, ui_->pnlButtons, ui_->btAbort, ui_->btCancel}, run_.Display());
}

TdlgDownloadM2::~TdlgDownloadM2() = default;

void TdlgDownloadM2::ShowControls() {
    ui_->btAbort->setVisible(run_.AbortVisible());
    ui_->btAbort->setEnabled(run_.AbortEnabled());
    ui_->btCancel->setVisible(run_.CancelVisible());
    ui_->btCancel->setEnabled(run_.CancelEnabled());
}

std::unique_ptr<TdlgDownloadM2> InstallDownloadDialog(TMerlo2Object& facade, TransferServices services,
                                                      QWidget* parent) {
    auto dialog = std::make_unique<TdlgDownloadM2>(std::move(services), facade, parent);
    TdlgDownloadM2* d = dialog.get();
    // Each of the five callbacks captures the raw dialog pointer and reaches the run's results
    // through it. They are usable only while the dialog lives.
    facade.SetDownloadLauncher({[d] { return d->Execute(); }, [d] { return d->GetPatientName(); },
                                [d] { return d->GetPatientID(); }, [d] { return d->Logic().Record(); },
                                [d] { return d->GetReadings(); }});
    // Clearing the launcher on destruction keeps the facade from calling into a deleted dialog.
    // The facade is captured by reference, so it must outlive the dialog.
    QObject::connect(d, &QObject::destroyed, [&facade] { facade.SetDownloadLauncher({}); });
    return dialog;
}

}  // namespace quelvin
