/*
 * Implements the report's dialogs and printer check, and the table of std::function seams that
 * report code calls them through. ReportDialogSeams fills the table once, from the four real
 * functions below, and tests overwrite its members. AskPdfFileName shows the save dialog through
 * that seam and asks SaveDialogCanClose about the chosen name. When the name is refused, it
 * reopens the dialog in that file's folder with the corrected name in the box. Each dialog has no
 * parent, is application-modal and is kept above the report owner through the transient-owner
 * helpers.
 */
#include "report/ReportDialogs.h"

#include "core/commandfile/ActionFile.h"
#include "core/runtime/ResourceDLL.h"
#include "platform/MessageBoxes.h"
#include "platform/TextCodec.h"
#include "platform/TransientOwner.h"
#include "report/render/PrinterSetup.h"

#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <filesystem>

namespace quelvin {

namespace {

constexpr int kTextNoPrinter = 402;
constexpr int kTextPdfFilter = 435;
// The print dialog offers any range while the page count is not known yet.
constexpr int kAnyPageCount = 9999;

// Treats the std::string as file-system bytes. ShowPdfSaveDialog reverses this with
// QFile::encodeName on the chosen path.
QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

// A function-local static is built on the first call only. It is returned by reference, so members
// a test assigns stay in place for every later caller until they are put back.
ReportDialogs& ReportDialogSeams() {
    static ReportDialogs seams{ShowPdfSaveDialog, ShowReportPrintDialog, PrinterAvailable,
                               ShowNoPrinterWarning};
    return seams;
}

std::optional<std::string> ShowPdfSaveDialog(const std::string& folder, const std::string& name,
                                             const QString& filter) {
    // Qt's own dialog: a desktop portal's dialog can be neither reopened with a corrected name nor driven.
    QFileDialog dialog(nullptr, QString(), FromPath(folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // A filter such as "A;;B" becomes two name filters. An empty filter leaves the dialog's
    // default.
    if (!filter.isEmpty()) dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    if (!name.empty()) dialog.selectFile(FromPath(name));
    dialog.setWindowModality(Qt::ApplicationModal);
    KeepAboveReportOwner(dialog);
    // A cancel gives none, and so does an accept with nothing selected. Otherwise the first
    // selected file is returned as file-system bytes.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

bool ShowReportPrintDialog(QPrinter& printer, PrintChoice& choice, int pageCount) {
    QPrintDialog dialog(&printer, nullptr);
    // Files are written by the PDF command, through the one writer that replaces a file only when complete.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // A page count of 0 or less means the pages are not known yet, so the range may go up to 9999.
    dialog.setMinMax(1, pageCount > 0 ? pageCount : kAnyPageCount);
    // The saved choice is put into the printer before exec so the dialog opens showing it. A
    // stored copy count below 1 is shown as 1.
    printer.setCopyCount(std::max(choice.Copies, 1));
    // A positive To is an explicit range. To of 0 or less prints all pages, as PrintChoice defines
    // it.
    if (choice.To > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(choice.From, choice.To);
    } else {
        printer.setPrintRange(QPrinter::AllPages);
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    KeepAboveReportOwner(dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The dialog's answer is read back into the choice. A range of 3 to 5 gives From 3, To 5. All
    // pages, or a range with no start page, gives From 1, To 0, meaning to the end.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        choice.From = printer.fromPage();
        choice.To = printer.toPage();
    } else {
        choice.From = 1;
        choice.To = 0;
    }
    choice.Copies = std::max(printer.copyCount(), 1);
    return true;
}

// A printer counts only when CurrentPrinter reports one and a high-resolution QPrinter built on it
// is valid.
bool PrinterAvailable() {
    const std::optional<QPrinterInfo> info = CurrentPrinter();
    if (!info) return false;
    QPrinter printer(*info, QPrinter::HighResolution);
    return printer.isValid();
}

void ShowNoPrinterWarning() {
    ShowWarning("", GetResourceString(kTextNoPrinter));
}

// For example, a chosen file "/data/study.x" that IsDataFileName accepts is refused, and boxName
// becomes "study.x.pdf". Any other name lets the dialog close.
bool SaveDialogCanClose(const std::string& fileName, std::string& boxName) {
    // The program's one rule for output files, not the language library's texts.
    if (!IsDataFileName(fileName)) return true;
    boxName = std::filesystem::path(fileName).filename().string() + ".pdf";
    return false;
}

// The loop ends only on cancel or on a name the close query allows. The first showing has an empty
// name box. If a refused path has no parent folder, the dialog reopens in the previous folder.
std::optional<std::string> AskPdfFileName(const std::string& folder) {
    const QString filter = QtFileFilter(GetResourceString(kTextPdfFilter));
    std::string start = folder;
    std::string boxName;
    while (true) {
        std::optional<std::string> chosen = ReportDialogSeams().SaveDialog(start, boxName, filter);
        if (!chosen) return std::nullopt;
        if (SaveDialogCanClose(*chosen, boxName)) return chosen;
        // Reopened where the refused name was, with the corrected name in the box.
        const std::filesystem::path parent = std::filesystem::path(*chosen).parent_path();
        if (!parent.empty()) start = parent.string();
    }
}

// The text is decoded from code page 1252 and split on "|". Descriptions sit at even indices and
// patterns at odd ones. For example, "PDF (*.pdf)|*.pdf" yields "PDF (*.pdf)", and Qt takes the
// pattern from the parentheses. Empty descriptions are skipped.
QString QtFileFilter(const std::string& windowsFilter) {
    const QStringList parts = FromCp1252(windowsFilter).split(QLatin1Char('|'));
    QStringList descriptions;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        if (!parts[i].isEmpty()) descriptions << parts[i];
    return descriptions.join(QStringLiteral(";;"));
}

void SetReportOwner(QWidget* owner) {
    SetTransientOwner(owner);
}

QWidget* ReportOwner() {
    return TransientOwner();
}

void KeepAboveReportOwner(QWidget& window) {
    KeepAbove(window, TransientOwner());
}

}  // namespace quelvin
