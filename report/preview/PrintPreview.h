#pragma once
// The preview window of a generated report: pages one at a time, zoom, print a page or the report,
// reconfigure the report formats and regenerate in place.

#include "report/ReportBuilder.h"
#include "report/document/PageSetup.h"

#include <memory>

namespace quelvin {

class ReportContext;

// Shows the report `builder` has already generated for `setup` in the modal preview window, which owns the
// builder. Returns the window's result: 1 when closed with Done.
int ShowPrintPreview(std::unique_ptr<TReportBuilder> builder, ReportContext& context, const PageSetup& setup);

}  // namespace quelvin
