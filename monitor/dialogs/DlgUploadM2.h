#pragma once
// The program-study dialog of the second-generation monitor (form "dlgUpload_M2"): the operator's schedule,
// monitor switches, patient and clock offset, a 24-hour dial of the periods, and OK to program the monitor.
// A thin view over M2UploadRun, which holds the values, the run and what the dialog shows; what both
// program-study dialogs share is TUploadDialog's. A command file's automatic run starts by itself.

#include "monitor/dialogs/UploadDialog.h"
#include "monitor/merlo2/M2UploadRun.h"

#include <memory>

class QTimer;

namespace Ui {
class dlgUpload_M2;
}

namespace quelvin {

class TMerlo2Object;

class TdlgUpload_M2 : public TUploadDialogOf<M2UploadRun> {
    Q_OBJECT
public:
    TdlgUpload_M2(TransferServices services, TMerlo2Object& merlo2, QWidget* parent = nullptr);
    ~TdlgUpload_M2() override;

    QTimer* ActionTimer() const { return actionTimer_; }

protected:
    void AbortRun() override { run_.RequestAbort(); }
    std::string MonitorTimeText() const override { return run_.M2TimeText(); }
    void ControlsToView() override;
    void ViewToControls() override;
    void showEvent(QShowEvent* event) override;

private:
    void ActionTimerTimer();

    std::unique_ptr<Ui::dlgUpload_M2> ui_;
    QTimer* actionTimer_ = nullptr;
};

// Opens the program-study dialog over the program's settings, command file and monitor link; its result.
int UploadM2();

}  // namespace quelvin
