#pragma once
// The download dialog of the older monitor model: a thin view over KestrelboxDownloadRun (the shared timer,
// run and closing are TDownloadDialog's). Its form is 83 pixels high, 120 more with the list of "Extra Info
// Enabled"; when the run returns it closes with the result unless "Extra Info Enabled" keeps it open to show
// its lines. The program keeps one instance for its whole run.

#include "monitor/dialogs/DownloadDialog.h"
#include "monitor/kestrelbox/KestrelboxDownloadRun.h"

#include <memory>

class QWidget;

namespace Ui {
class dlgDownloadKestrelbox;
}

namespace quelvin {

class TKestrelbox;

class TdlgDownloadKestrelbox : public TDownloadDialogOf<KestrelboxDownloadRun> {
    Q_OBJECT
public:
    static constexpr int kFormHeight = 83;

    TdlgDownloadKestrelbox(TransferServices services, TKestrelbox& link, QWidget* parent = nullptr);
    ~TdlgDownloadKestrelbox() override;

protected:
    void BeforeShow() override;
    int FormHeight() const override { return kFormHeight; }
    void PlaceParts() override;
    void ShowControls() override;

private:
    std::unique_ptr<Ui::dlgDownloadKestrelbox> ui_;
};

// Makes the program's one older-model download dialog and installs it as the link object's download
// launcher; the launcher goes with the dialog.
std::unique_ptr<TdlgDownloadKestrelbox> InstallDownloadDialogKestrelbox(TKestrelbox& link,
                                                                        TransferServices services,
                                                                        QWidget* parent = nullptr);

}  // namespace quelvin
