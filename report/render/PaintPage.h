#pragma once
// Draws one page of a report document with a QPainter whose device has `dotsPerInch` dots per inch, the
// paper's top-left corner at the device's origin. The one painting of the preview image, the PDF and the
// printer.

#include "report/document/ReportDocument.h"

class QPainter;

namespace quelvin {

// `page` counts from 1.
void PaintPage(QPainter& painter, const ReportDocument& document, int page, double dotsPerInch);

}  // namespace quelvin
