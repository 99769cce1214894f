#pragma once
// What a report run asks the user or the system: the PDF save dialog, the print dialog, whether a printer can
// be used and the warning when none can. Each is a std::function in one table that tests replace (and put
// back). The windows open without a parent, since a disabled main window disables its children, and stay
// above the report's owner window as its transients.

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QPrinter;
class QWidget;

namespace quelvin {

// Pages and copies of a print job, as the print dialog leaves them.
struct PrintChoice {
    int From = 1;  // first page, from 1
    int To = 0;    // last page; 0 or less: to the end
    int Copies = 1;
};

struct ReportDialogs {
    // One showing of the PDF save dialog (Qt's own file dialog): it starts in `folder` with `name` in its
    // file-name box, offers `filter` (Qt's ";;" form), adds the suffix "pdf" and asks before overwriting.
    // Returns the chosen file's full path (file-system bytes), or none when cancelled.
    std::function<std::optional<std::string>(const std::string& folder, const std::string& name,
                                             const QString& filter)>
        SaveDialog;
    // The print dialog on `printer` (printer, copies, page range) with `choice` preset and `pageCount` pages
    // (0: not generated yet, any range may be asked). True on OK: `printer` is then on the chosen queue and
    // `choice` holds its range and copies.
    std::function<bool(QPrinter& printer, PrintChoice& choice, int pageCount)> PrintDialog;
    // Whether a printer can be used: a current printer exists and a QPrinter on it is valid.
    std::function<bool()> PrinterAvailable;
    // The warning that no printer can be used: text 402 with an empty caption.
    std::function<void()> NoPrinterWarning;
};

// The program's table, set to the real dialogs and checks below on first use.
ReportDialogs& ReportDialogSeams();

// The real ones.
std::optional<std::string> ShowPdfSaveDialog(const std::string& folder, const std::string& name,
                                             const QString& filter);
bool ShowReportPrintDialog(QPrinter& printer, PrintChoice& choice, int pageCount);
bool PrinterAvailable();
void ShowNoPrinterWarning();

// The save dialog's close query: false when `fileName` names one of the program's data files by its
// extension (IsDataFileName, the rule of every output file); `boxName` then holds the bare file name (no
// folder) with ".pdf" appended, for the reopened dialog's box.
bool SaveDialogCanClose(const std::string& fileName, std::string& boxName);

// The save dialog through the seam, reopened until its close query lets it close: starts in `folder`.
// The chosen file, or none when cancelled.
std::optional<std::string> AskPdfFileName(const std::string& folder);

// The save dialog's filter from a Windows filter ("description|pattern" pairs, text 435): the descriptions
// joined by ";;".
QString QtFileFilter(const std::string& windowsFilter);

// The window the report's windows stay above (the main window); none for unattended runs and tests. While
// it is set, the program's message boxes stay above it too (platform/TransientOwner.h).
void SetReportOwner(QWidget* owner);
QWidget* ReportOwner();
// Makes `window` (a top-level without parent) a transient of the owner's window, when there is an owner.
void KeepAboveReportOwner(QWidget& window);

}  // namespace quelvin
