#pragma once
// The one entry of a report run: the report of the context's study into the preview window, onto a printer
// or into a PDF file, in dialog runs and in command-file runs (ActionFile set).

#include "report/ReportSections.h"
#include "report/document/PageSetup.h"

#include <functional>
#include <memory>
#include <string>

namespace quelvin {

class ReportContext;
class TReportBuilder;
struct TReportFormat;

// Results of PrintReport; in preview the preview window's result (1 Done).
inline constexpr int ReportDone = 1;  // also after a cancelled dialog
inline constexpr int ReportAborted = 3;
inline constexpr int ReportNoPrinter = 7;

// Makes the builder of a run, laid out for `setup`. The program's builder measures with Qt's font metrics,
// prints the program's sections, shows the printing-status window and keeps events flowing while it writes;
// tests install their own and put the program's back (MakeProgramReportBuilder).
using ReportBuilderFactory = std::function<std::unique_ptr<TReportBuilder>(ReportContext&, const PageSetup&)>;
ReportBuilderFactory& ReportBuilderMaker();
std::unique_ptr<TReportBuilder> MakeProgramReportBuilder(ReportContext& context, const PageSetup& setup);

// The section printers of the program's reports: the report's pages (tests may replace them).
ReportSections& ProgramReportSections();

// Preview wins over PDF. `format` none: the format named by the setting "Report Format"; a command file's
// non-empty "Report Format" replaces either. Returns ReportDone, ReportAborted or ReportNoPrinter (no box in
// a command-file run), or the preview window's result. A refused or unwritable output file and an unknown
// printer of a command file raise Exception with the fixed texts of core/commandfile/ActionKinds.h.
int PrintReport(ReportContext& context, bool preview, bool pdf, const TReportFormat* format);

}  // namespace quelvin
