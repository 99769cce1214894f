#pragma once
// TDlgExport: the export dialog. Lists the study files to export, picks them in the patient-file browser
// when asked, and runs the export (ExportRun) into a folder the user chooses, as delimited text or as GDT.
// In a command-file run it exports by itself to the command file's "Output File" and shows no box.

#include "clinic/export/ExportRun.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class DlgExport;
}

namespace quelvin {

class TfrmMain;

inline constexpr const char* kExportHelpTopic =
    "Topics\\2._Basic_functions\\2._Managing_files\\Export_BP_data.htm";

class TDlgExport : public QDialog {
    Q_OBJECT
public:
    // Localises the form; the browser and the settings dialog are opened through the main window's entries.
    explicit TDlgExport(TfrmMain& window, QWidget* parent = nullptr);
    ~TDlgExport() override;

    Ui::DlgExport& Form() const { return *ui_; }
    QTimer& Timer() { return timer_; }
    QTimer& ActionTimer() { return actionTimer_; }
    const std::vector<ExportItem>& ExportList() const { return exportList_; }
    const ExportRun& Run() const { return run_; }
    // The command-file run's failure ("Export failed: <name>: <reason>"), empty when none.
    const std::string& CommandFileFailure() const { return commandFileFailure_; }

    // What the dialog does before it shows: the open study's current test when `addCurrent`, the browser at
    // the first activation when `pickFiles`.
    void Prepare(bool addCurrent, bool pickFiles);
    // Every activation reads the options again; the first also picks the files and starts a timer.
    void FormActivate();
    void LoadOptions();
    void ListFiles();
    void EnableButtons(bool enable);
    // Exports every listed test into `folder` and reports the failures.
    void ExportAll(const std::string& folder);

    void btExportClick();
    void btEditClick();
    void btConfigureClick();
    void btHelpClick();
    void TimerTick();
    void ActionTimerTick();

public slots:
    void reject() override;  // btCancel, Escape and the close button: 2

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool PickFiles();

    std::unique_ptr<Ui::DlgExport> ui_;
    TfrmMain& window_;
    QTimer timer_;
    QTimer actionTimer_;
    std::vector<ExportItem> exportList_;
    bool pickFiles_ = false;
    bool firstActivation_ = true;
    ExportRun run_;
    std::string commandFileFailure_;
};

// Runs the dialog: 1 exported, 2 cancelled. In a command-file run a failed export raises
// "Export failed: <first name>: <its reason>" once the dialog has closed.
int ShowExportDialog(TfrmMain& window, bool addCurrent, bool pickFiles);

}  // namespace quelvin
