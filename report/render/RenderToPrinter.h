#pragma once
// Printing a report on a printer.

#include "report/document/ReportDocument.h"

class QPrinter;

namespace quelvin {

// Prints pages `from` to `to` (from 1; clipped to the document) `copies` times on `printer`, each on the
// whole paper (page size set from the document, margins 0), as the job "ReportPrinter Report". Raises
// EReportOutput (report/render/RenderPDF.h) when the printer cannot be started.
void RenderToPrinter(const ReportDocument& document, QPrinter& printer, int from, int to, int copies);

}  // namespace quelvin
