#include "report/PrintReport.h"

#include "core/commandfile/ActionFile.h"
#include "core/commandfile/ActionKinds.h"
#include "core/commandfile/ReplaceableFiles.h"
#include "core/fs/NewFiles.h"
#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/text/Exceptions.h"
#include "core/text/Format.h"
#include "core/text/SameText.h"
#include "report/DlgPrinterStatus.h"
#include "report/ReportBuilder.h"
#include "report/ReportContext.h"
#include "report/ReportDialogs.h"
#include "report/pages/ReportPages.h"
#include "report/preview/PrintPreview.h"
#include "report/render/PrinterSetup.h"
#include "report/render/QtTextMetrics.h"
#include "report/render/RenderPDF.h"
#include "report/render/RenderToPrinter.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace quelvin {

namespace {

namespace fs = std::filesystem;

// The queue of that name, letter case aside.
std::optional<QPrinterInfo> FindPrinter(const std::string& name) {
    for (const QPrinterInfo& printer : QPrinterInfo::availablePrinters())
        if (SameTextNoCase(printer.printerName().toStdString(), name)) return printer;
    return std::nullopt;
}

// A command file's "Output File" that names a data file or a file the program holds is refused before
// anything is generated.
void CheckOutputFile(const TActionFile& action, const std::string& path) {
    if (!action.IsRefusedOutputFile(path)) return;
    const std::string message = Format(OutputFileRefusedText, {path});
    LogInfo(message);
    throw Exception(message);
}

// The command file's "Output File", taken without a dialog: the caller's name for a file. The command file
// stays for the whole run, so a report made later from the window goes there too. What stands there is
// replaced only when it is an earlier PDF.
void CheckCommandFileOutput(const TActionFile& action, const std::string& path) {
    CheckOutputFile(action, path);
    if (CheckExistingOutput(path, OutputKind::Pdf, {}) != ExistingOutput::Foreign) return;
    const std::string message = Format(OutputFileNotEarlierOutputText, {FullPath(path)});
    LogInfo(message);
    throw Exception(message);
}

// Writes the report into `path` as a PDF, creating missing folders first; the file is replaced only when
// the new one is complete. When it is not written, the folders made for it go again (those still empty).
void WritePdf(const ReportDocument& document, const std::string& path) {
    std::vector<fs::path> made;  // deepest first
    try {
        std::error_code error;
        for (fs::path folder = fs::path(path).parent_path(); !folder.empty(); folder = folder.parent_path()) {
            if (fs::exists(folder, error) || error) break;
            made.push_back(folder);
        }
        if (!made.empty()) {
            // Folders for shared files: the clinic's group may enter them, others may not.
            if (const int failed = MakeFolders(made.front().string(), FileKind::SharedFolder); failed != 0)
                throw EReportOutput(path, std::generic_category().message(failed));
        }
        RenderPDF(document, path);
    } catch (const EReportOutput& error) {
        for (const fs::path& folder : made) {
            std::error_code ignored;
            fs::remove(folder, ignored);  // only an empty folder goes
        }
        throw Exception(Format(PdfNotWrittenText, {error.Path, error.Reason}));
    }
}

// The folder "PDF Path" keeps: the output's own, absolute.
std::string FolderOf(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(path), error);
    return (error ? fs::path(path) : absolute).parent_path().string();
}

int PrintToPrinter(TReportBuilder& builder, const TActionFile* action) {
    const bool automatic = action != nullptr && action->GetAutomaticDialog();
    // Printing into a file: the report goes straight into the PDF file; no printer is needed.
    if (automatic && !action->GetOutputFile().empty()) {
        const std::string output = action->GetOutputFile();
        CheckCommandFileOutput(*action, output);
        PageSetup setup = DefaultPageSetup();
        const std::string printerName = action->GetPrinterName();
        if (!printerName.empty()) {
            if (const std::optional<QPrinterInfo> printer = FindPrinter(printerName))
                setup = PageSetupOf(*printer);
            else
                LogInfo("Printer not found, the report goes to the file on the default paper: " +
                        printerName);
        }
        builder.SetPageSetup(setup);
        if (!builder.GenerateReport()) return ReportAborted;
        WritePdf(*builder.Document(), output);
        return ReportDone;
    }

    ReportDialogs& dialogs = ReportDialogSeams();
    if (!dialogs.PrinterAvailable()) {
        if (action == nullptr) dialogs.NoPrinterWarning();
        return ReportNoPrinter;
    }
    std::optional<QPrinterInfo> chosen = CurrentPrinter();
    if (automatic && !action->GetPrinterName().empty()) {
        // An unattended patient report never comes out on a printer nobody named.
        const std::string printerName = action->GetPrinterName();
        chosen = FindPrinter(printerName);
        if (!chosen) {
            const std::string message = Format(PrinterNotFoundText, {printerName});
            LogInfo(message);
            throw Exception(message);
        }
    }
    std::unique_ptr<QPrinter> printer = chosen ? std::make_unique<QPrinter>(*chosen, QPrinter::HighResolution)
                                               : std::make_unique<QPrinter>(QPrinter::HighResolution);
    PrintChoice choice;
    if (!automatic) {
        if (!dialogs.PrintDialog(*printer, choice, 0)) return ReportDone;
        const QPrinterInfo picked = QPrinterInfo::printerInfo(printer->printerName());
        chosen = picked.isNull() ? std::nullopt : std::optional<QPrinterInfo>(picked);
    }
    builder.SetPageSetup(chosen ? PageSetupOf(*chosen) : DefaultPageSetup());
    if (!builder.GenerateReport()) return ReportAborted;
    const ReportDocument& document = *builder.Document();
    const int last = choice.To > 0 ? choice.To : document.PageCount();
    // The range was chosen before the report existed: a range without any of its pages is refused, rather
    // than printing nothing or pages nobody asked for.
    if (choice.From > document.PageCount()) {
        const std::string message = Format(PagesNotInReportText, {choice.From, last, document.PageCount()});
        LogInfo(message);
        throw Exception(message);
    }
    try {
        RenderToPrinter(document, *printer, choice.From, last, choice.Copies);
    } catch (const EReportOutput& error) {
        LogInfo(std::string("Report not printed: ") + error.what());
        // The printing system's words and the queue's name stay in the log; a command file's result gets the
        // fixed text.
        if (action != nullptr) throw Exception(PrintingFailedText);
        throw;
    }
    return ReportDone;
}

}  // namespace

ReportSections& ProgramReportSections() {
    static ReportSections sections = ReportPages();
    return sections;
}

std::unique_ptr<TReportBuilder> MakeProgramReportBuilder(ReportContext& context, const PageSetup& setup) {
    // Kept for the program's run: a builder (and the preview that owns it) measures with it to the end.
    static const QtTextMetrics* metrics = new QtTextMetrics;
    static ProgramPrinterStatus status;
    auto builder = std::make_unique<TReportBuilder>(context, *metrics, setup);
    builder->SetSections(ProgramReportSections());
    builder->SetStatus(&status);
    builder->SetPumpFunction([] { QCoreApplication::processEvents(); });
    return builder;
}

ReportBuilderFactory& ReportBuilderMaker() {
    static ReportBuilderFactory maker = MakeProgramReportBuilder;
    return maker;
}

int PrintReport(ReportContext& context, bool preview, bool pdf, const TReportFormat* format) {
    const TActionFile* action = ActionFile.get();
    std::unique_ptr<TReportBuilder> builder = ReportBuilderMaker()(context, DefaultPageSetup());

    builder->SetReportFormat(format);
    if (action != nullptr && !action->GetReportFormat().empty()) {
        const std::string name = action->GetReportFormat();
        TReportFormat named;
        if (!context.Settings().ReadReportFormat(name, named))
            LogInfo("Report format not found: " + name + "; \"" + named.Name + "\" with all pages printed");
        builder->SetReportFormat(&named);
    }
    builder->SetAbortable(true);

    if (preview) {
        if (!builder->GenerateReport()) return ReportAborted;
        const PageSetup setup = builder->GetPageSetup();
        return ShowPrintPreview(std::move(builder), context, setup);
    }

    if (pdf) {
        std::string output;
        if (action != nullptr && action->GetAutomaticDialog()) {
            output = action->GetOutputFile();
            CheckCommandFileOutput(*action, output);
        } else {
            std::optional<std::string> chosen = AskPdfFileName(context.Settings().GetPDFPath());
            if (!chosen) return ReportDone;
            output = *chosen;
            if (action != nullptr) CheckOutputFile(*action, output);
        }
        if (!builder->GenerateReport()) return ReportAborted;
        WritePdf(*builder->Document(), output);
        context.Settings().SetPDFPath(FolderOf(output));
        return ReportDone;
    }

    return PrintToPrinter(*builder, action);
}

}  // namespace quelvin
