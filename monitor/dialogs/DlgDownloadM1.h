#pragma once
// The download dialog of the first-generation monitor: a thin view over M1DownloadRun (the shared timer, run
// and closing are TDownloadDialog's). When the run returns it closes with the result code unless "Extra Info
// Enabled" keeps it open to show its lines. The program keeps one instance for its whole run; its logic keeps
// the link's traffic logged meanwhile.

#include "monitor/dialogs/DownloadDialog.h"
#include "monitor/merlo1/M1DownloadRun.h"

#include <memory>

class QWidget;

namespace Ui {
class dlgDownloadM1;
}

namespace quelvin {

class TMerlo1Object;

class TdlgDownloadM1 : public TDownloadDialogOf<M1DownloadRun> {
    Q_OBJECT
public:
    TdlgDownloadM1(TransferServices services, TMerlo1Object& link, QWidget* parent = nullptr);
    ~TdlgDownloadM1() override;

protected:
    void BeforeShow() override;
    void ShowControls() override;

private:
    std::unique_ptr<Ui::dlgDownloadM1> ui_;
};

// Makes the program's one first-generation download dialog and installs it as the link object's download
// launcher; the launcher goes with the dialog.
std::unique_ptr<TdlgDownloadM1> InstallDownloadDialogM1(TMerlo1Object& link, TransferServices services,
                                                        QWidget* parent = nullptr);

}  // namespace quelvin
