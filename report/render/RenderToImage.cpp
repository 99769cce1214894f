/*
 * Draws one report page onto a white RGB image whose size is the paper in inches times dpi, with
 * the shared page painter.
 */
#include "report/render/RenderToImage.h"

#include "report/render/PaintPage.h"

#include <QPainter>
#include <cmath>

namespace quelvin {

QImage RenderToImage(const ReportDocument& document, int page, double dpi) {
    (void)document.Items(page);  // a page that does not exist raises before anything is made
    // Rounded to the nearest pixel: 8.5 inches at 96 dpi gives 816 pixels.
    const int width = static_cast<int>(std::lround(document.PaperWidth() * dpi));
    const int height = static_cast<int>(std::lround(document.PaperHeight() * dpi));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Recording the resolution in the image lets Qt report its dpi; 96 / 0.0254 rounds to 3780.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    PaintPage(painter, document, page, dpi);
    painter.end();
    return image;
}

}  // namespace quelvin
