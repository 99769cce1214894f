/*
 * Keeps the program's single printing-status dialog in a function-local static owner.
 * ShowPrinterStatus creates it on first use and shows it, HidePrinterStatus hides and destroys it,
 * and PrinterStatusWindow hands out the raw pointer in between. ProgramPrinterStatus maps the
 * ReportStatus calls of a report run onto these functions: it stores the abort callback on the
 * window after showing it and clears it before hiding. The Abort button reaches that callback
 * through btAbortClick, which logs anything the callback throws.
 */
#include "report/DlgPrinterStatus.h"

#include "ui_DlgPrinterStatus.h"

#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "platform/Localizer.h"
#include "platform/TextCodec.h"
#include "report/ReportDialogs.h"

#include <QGuiApplication>
#include <QScreen>

namespace quelvin {

namespace {

std::unique_ptr<TDlgPrinterStatus>& Window() {
    static std::unique_ptr<TDlgPrinterStatus> window;
    return window;
}

}  // namespace

TDlgPrinterStatus::TDlgPrinterStatus()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::DlgPrinterStatus>()) {
    ui->setupUi(this);
    // Fixes the dialog at the size set by the form.
    setFixedSize(size());
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    connect(ui->btAbort, &QPushButton::clicked, this, [this] { btAbortClick(); });
    // Abort stays hidden until a run says it may be aborted.
    SetAbortable(false);
}

TDlgPrinterStatus::~TDlgPrinterStatus() = default;

void TDlgPrinterStatus::SetText(const std::string& text) {
    ui->lblText->setText(FromCp1252(text));
    // repaint draws at once instead of queueing an update.
    ui->lblText->repaint();
}

void TDlgPrinterStatus::SetAbortable(bool abortable) {
    abortable_ = abortable;
    ui->btAbort->setVisible(abortable);
}

void TDlgPrinterStatus::btAbortClick() {
    if (!OnAbort) return;
    // Called from the event loop: nothing may leave this handler.
    try {
        OnAbort();
    } catch (const std::exception& error) {
        LogInfo(std::string("Report abort failed: ") + error.what());
    } catch (...) {
        LogInfo("Report abort failed.");
    }
}

TDlgPrinterStatus* PrinterStatusWindow() {
    return Window().get();
}

void ShowPrinterStatus(bool abortable) {
    std::unique_ptr<TDlgPrinterStatus>& window = Window();
    // Only a newly made window is centred, so a shown window the user has moved stays where it is.
    const bool made = !window;
    if (made) {
        window = std::make_unique<TDlgPrinterStatus>();
        KeepAboveReportOwner(*window);
    }
    window->SetAbortable(abortable);
    // Shown before centring, because frameGeometry includes the frame only once the window is
    // shown.
    window->show();
    // Centred once its frame is known.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (made && screen != nullptr) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

void HidePrinterStatus() {
    std::unique_ptr<TDlgPrinterStatus>& window = Window();
    if (!window) return;
    window->hide();
    // Destroys the dialog; any pointer taken from PrinterStatusWindow is invalid afterwards.
    window.reset();
}

void ProgramPrinterStatus::Show(bool abortable, std::function<void()> onAbort) {
    ShowPrinterStatus(abortable);
    // ShowPrinterStatus has just made the window if there was none, so the pointer is not null
    // here.
    PrinterStatusWindow()->OnAbort = std::move(onAbort);
}

void ProgramPrinterStatus::SetText(const std::string& text) {
    if (TDlgPrinterStatus* window = PrinterStatusWindow()) window->SetText(text);
}

void ProgramPrinterStatus::Hide() {
    // The callback is cleared before the window goes, so it cannot fire during teardown.
    if (TDlgPrinterStatus* window = PrinterStatusWindow()) window->OnAbort = nullptr;
    HidePrinterStatus();
}

}  // namespace quelvin
