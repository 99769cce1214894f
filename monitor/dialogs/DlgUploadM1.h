#pragma once
// The program-study dialog of the first-generation monitor (form "dlgUpload_M1"): the operator's schedule,
// maximum pressure, test length, display switch and patient, a 24-hour dial of the periods, the clock panels,
// and OK to program the monitor. A thin view over M1UploadRun, which holds the values, the run and what the
// dialog shows.

#include "monitor/dialogs/TransferDialog.h"
#include "monitor/merlo1/M1UploadRun.h"

#include <memory>

class QTimer;

namespace Ui {
class dlgUpload_M1;
}

namespace quelvin {

class TClockGraph;
class TMerlo1Object;

class TdlgUpload_M1 : public TTransferDialog {
    Q_OBJECT
public:
    TdlgUpload_M1(TransferServices services, TMerlo1Object& link, QWidget* parent = nullptr);
    ~TdlgUpload_M1() override;

    // Loads the settings and shows the dialog modally with the clock running: 1 programmed, 2 cancelled.
    int Execute();
    // The settings into the controls, then the dial and the clock panels.
    void LoadSettings();

    M1UploadRun& Logic() { return run_; }
    TClockGraph* ClockGraph() const { return clockGraph_; }
    QTimer* SecTimer() const { return secTimer_; }
    // Reads the form's controls into the logic's values and shows the dial and clocks again, as a change of
    // a control does.
    void ControlsChanged();

protected:
    void CancelPressed() override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void ConnectControls();
    void ShowChange(TransferDisplay::Change change);
    void ControlsToView();
    void ViewToControls();
    void UpdateDial();
    void UpdateClock();
    void btOkayClick();

    std::unique_ptr<Ui::dlgUpload_M1> ui_;
    M1UploadRun run_;
    TClockGraph* clockGraph_ = nullptr;
    QTimer* secTimer_ = nullptr;
    int designHeight_ = 0;
    bool showingControls_ = false;  // the view is being set from the logic: changes are not read back
};

// Opens the program-study dialog over the program's settings and Merlo1Object(); its result.
int UploadM1();

}  // namespace quelvin
