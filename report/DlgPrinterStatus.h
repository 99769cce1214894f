#pragma once
// The printing-status window: which page a report is writing, with Abort while the run may be aborted. The
// program has one at a time (PrinterStatusWindow), made by ShowPrinterStatus and released by
// HidePrinterStatus. ProgramPrinterStatus is the ReportStatus of the program's report runs.

#include "report/ReportStatus.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class DlgPrinterStatus;
}

namespace quelvin {

class TDlgPrinterStatus : public QDialog {
    Q_OBJECT
public:
    // Without a parent: a disabled main window would disable it and its Abort.
    TDlgPrinterStatus();
    ~TDlgPrinterStatus() override;

    std::unique_ptr<Ui::DlgPrinterStatus> ui;

    // The label's text (code-page bytes), repainted at once.
    void SetText(const std::string& text);
    // Abort is shown exactly while the run may be aborted.
    void SetAbortable(bool abortable);
    bool Abortable() const { return abortable_; }
    // What Abort calls; may be empty. What it raises is logged and goes no further.
    std::function<void()> OnAbort;
    void btAbortClick();

public slots:
    // Escape does not close the window; only the run does.
    void reject() override {}

private:
    bool abortable_ = false;
};

// The window while a run shows it, else none.
TDlgPrinterStatus* PrinterStatusWindow();
// Makes the window when there is none (localised, centred on the screen, above the report's owner) and
// shows it, not modal.
void ShowPrinterStatus(bool abortable);
// Hides and releases the window.
void HidePrinterStatus();

class ProgramPrinterStatus final : public ReportStatus {
public:
    void Show(bool abortable, std::function<void()> onAbort) override;
    void SetText(const std::string& text) override;
    void Hide() override;
};

}  // namespace quelvin
