#pragma once
// The program-study dialog of the second-generation monitor (form "dlgUpload_M2"): the operator's schedule,
// monitor switches, patient and clock offset, a 24-hour dial of the periods, and OK to program the monitor.
// A thin view over M2UploadRun, which holds the values, the run and what the dialog shows.

#include "monitor/dialogs/TransferDialog.h"
#include "monitor/merlo2/M2UploadRun.h"

#include <memory>

class QTimer;

namespace Ui {
class dlgUpload_M2;
}

namespace quelvin {

class TClockGraph;
class TMerlo2Object;

class TdlgUpload_M2 : public TTransferDialog {
    Q_OBJECT
public:
    TdlgUpload_M2(TransferServices services, TMerlo2Object& merlo2, QWidget* parent = nullptr);
    ~TdlgUpload_M2() override;

    // Loads the settings and shows the dialog modally: 1 programmed (or any end of a command-file run),
    // 2 cancelled.
    int Execute();
    // The settings and the command file into the controls, then the dial and the clock panels.
    void LoadSettings();

    M2UploadRun& Logic() { return run_; }
    TClockGraph* ClockGraph() const { return clockGraph_; }
    QTimer* SecTimer() const { return secTimer_; }
    QTimer* ActionTimer() const { return actionTimer_; }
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
    void UpdateClockPanels();
    void btOkayClick();
    void ActionTimerTimer();

    std::unique_ptr<Ui::dlgUpload_M2> ui_;
    M2UploadRun run_;
    TClockGraph* clockGraph_ = nullptr;
    QTimer* secTimer_ = nullptr;
    QTimer* actionTimer_ = nullptr;
    int designHeight_ = 0;
    bool showingControls_ = false;  // the view is being set from the logic: changes are not read back
};

// Opens the program-study dialog over the program's settings, command file and monitor link; its result.
int UploadM2();

}  // namespace quelvin
