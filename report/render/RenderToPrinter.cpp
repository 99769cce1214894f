/*
 * Sets a QPrinter to the report's own paper in portrait with no margins, then paints the requested
 * page range, clipped to the document, through the shared page painter at the printer's
 * resolution.
 */
#include "report/render/RenderToPrinter.h"

#include "report/render/PaintPage.h"
#include "report/render/RenderPDF.h"
#include "report/render/ReportPageSize.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace quelvin {

void RenderToPrinter(const ReportDocument& document, QPrinter& printer, int from, int to, int copies) {
    // Failures are named after the printer, or after the output file when the printer has no name.
    const std::string name = printer.printerName().isEmpty() ? printer.outputFileName().toStdString()
                                                             : printer.printerName().toStdString();
    from = std::max(from, 1);
    to = std::min(to, document.PageCount());
    // A range that lies outside the document, such as 5 to 3 after clipping, prints nothing and
    // raises nothing.
    if (from > to) return;
    // A printer made from a queue does not take the queue's paper: the report's is set here.
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(ReportPageSize(document.Setup()));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer.setDocName(QStringLiteral("ReportPrinter Report"));
    // Zero or negative copies become one.
    printer.setCopyCount(std::max(copies, 1));

    QPainter painter;
    if (!painter.begin(&printer)) throw EReportOutput(name, "the printer could not be started");
    // Read after the page setup and begin, so pages are painted at the scale of the device as
    // configured.
    const double dpi = printer.resolution();
    for (int page = from; page <= to; ++page) {
        if (page > from && !printer.newPage()) throw EReportOutput(name, "a new page could not be started");
        PaintPage(painter, document, page, dpi);
    }
    if (!painter.end()) throw EReportOutput(name, "the print job could not be finished");
}

}  // namespace quelvin
