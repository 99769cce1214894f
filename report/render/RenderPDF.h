#pragma once
// Writing a report as a PDF file, which needs no printer.

#include "core/text/Exceptions.h"
#include "report/document/ReportDocument.h"

#include <string>

namespace quelvin {

// A report that could not be written or printed. The message names the path (or printer) and the reason.
class EReportOutput : public Exception {
public:
    EReportOutput(const std::string& path, const std::string& reason);
    std::string Path;
    std::string Reason;
};

// Writes every page of `document` on the paper of `setup` (page margins 0, resolution 1200, creator
// "QuelvinPro") into `path`, the file replaced whole or not at all. Returns true once the file is written;
// any failure raises EReportOutput and leaves an existing file as it was, also one the user may not write.
bool RenderPDF(const ReportDocument& document, const std::string& path, const PageSetup& setup);
// The same on the document's own paper.
bool RenderPDF(const ReportDocument& document, const std::string& path);

// Tests only: called before each page is painted into the PDF, with the page number. None by default.
using BeforePdfPageHook = void (*)(int page);
void SetBeforePdfPageHook(BeforePdfPageHook hook);

}  // namespace quelvin
