#pragma once
// The program-study dialog of the first-generation monitor (form "dlgUpload_M1"): the operator's schedule,
// maximum pressure, test length, display switch and patient, a 24-hour dial of the periods, the clock panels,
// and OK to program the monitor. A thin view over M1UploadRun, which holds the values, the run and what the
// dialog shows; what both program-study dialogs share is TUploadDialog's.

#include "monitor/dialogs/UploadDialog.h"
#include "monitor/merlo1/M1UploadRun.h"

#include <memory>

namespace Ui {
class dlgUpload_M1;
}

namespace quelvin {

class TMerlo1Object;

class TdlgUpload_M1 : public TUploadDialogOf<M1UploadRun> {
    Q_OBJECT
public:
    TdlgUpload_M1(TransferServices services, TMerlo1Object& link, QWidget* parent = nullptr);
    ~TdlgUpload_M1() override;

protected:
    void AbortRun() override { run_.AbortPressed(); }
    std::string MonitorTimeText() const override { return run_.M1TimeText(); }
    void ControlsToView() override;
    void ViewToControls() override;

private:
    std::unique_ptr<Ui::dlgUpload_M1> ui_;
};

// Opens the program-study dialog over the program's settings and Merlo1Object(); its result.
int UploadM1();

}  // namespace quelvin
