#pragma once
// A page of a report as a picture, for the preview window and for tests.

#include "report/document/ReportDocument.h"

#include <QImage>

namespace quelvin {

// Page `page` (from 1) on a white image of the paper's size at `dpi`, its dots per metre set from `dpi`.
QImage RenderToImage(const ReportDocument& document, int page, double dpi);

}  // namespace quelvin
