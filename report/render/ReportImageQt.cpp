/*
 * Converts between a QImage and the document's ReportImage by copying 32-bit ARGB pixels row by
 * row.
 */
#include "report/render/ReportImageQt.h"

#include <cstring>

namespace quelvin {

std::shared_ptr<const ReportImage> ToReportImage(const QImage& image) {
    auto result = std::make_shared<ReportImage>();
    // A null image yields an empty ReportImage, not a null pointer.
    if (image.isNull()) return result;
    // Converting first gives every source format one 32-bit layout; copying by rows skips any
    // padding at the end of Qt's scan lines.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    result->Width = argb.width();
    result->Height = argb.height();
    // The product is taken in size_t so large images do not overflow int.
    result->Pixels.resize(static_cast<size_t>(argb.width()) * static_cast<size_t>(argb.height()));
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(result->Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(argb.width()),
                    argb.constScanLine(y), static_cast<size_t>(argb.width()) * sizeof(uint32_t));
    return result;
}

QImage ToQImage(const ReportImage& image) {
    // A width or height of zero or less gives a null QImage; otherwise Pixels must hold at least
    // Width times Height values.
    if (image.Width <= 0 || image.Height <= 0) return QImage();
    QImage result(image.Width, image.Height, QImage::Format_ARGB32);
    for (int y = 0; y < image.Height; ++y)
        std::memcpy(result.scanLine(y),
                    image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Width),
                    static_cast<size_t>(image.Width) * sizeof(uint32_t));
    return result;
}

}  // namespace quelvin
