#pragma once
// Pictures between Qt and the report document: a QImage (an off-screen graph, a logo) becomes the pixels a
// document item holds, and back for drawing.

#include "report/document/ReportDocument.h"

#include <QImage>
#include <memory>

namespace quelvin {

std::shared_ptr<const ReportImage> ToReportImage(const QImage& image);
QImage ToQImage(const ReportImage& image);

}  // namespace quelvin
