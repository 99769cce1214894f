/*
 * Paints one page's items with a QPainter. PaintPage saves the painter's state, sets its render
 * hints and sends each item of the page through std::visit to the matching Draw of a PagePainter.
 * PagePainter turns inches into device pixels at the given dots per inch. Text items also need the
 * document, which resolves their text for the page. The painter's state is restored at the end, so
 * the caller's hints are left as they were.
 */
#include "report/render/PaintPage.h"

#include "platform/TextCodec.h"
#include "report/render/QtTextMetrics.h"
#include "report/render/ReportImageQt.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quelvin {

namespace {

// The thinnest line a report draws: half a point, one pixel on a screen, visible on paper at any resolution.
constexpr double ThinnestLine = 0.5 / 72.0;

// Red is taken from the lowest byte, green from the next and blue from the third; any higher byte
// is ignored.
QColor ToQColor(TColor color) {
    const auto value = static_cast<uint32_t>(color);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

class PagePainter {
public:
    PagePainter(QPainter& painter, double dpi) : Painter_(painter), Dpi_(dpi) {
        // Fonts are given in points; the device's own idea of a point may differ from `dpi`.
        const QPaintDevice* device = painter.device();
        const int logicalDpi = device != nullptr ? device->logicalDpiY() : 0;
        // Example: painting at 300 dpi on a device whose logical dpi is 96 scales point sizes by
        // 3.125, so the text keeps its size relative to the page.
        PointScale_ = logicalDpi > 0 ? dpi / logicalDpi : 1.0;
    }

    double D(double inches) const { return inches * Dpi_; }
    QRectF R(const ReportRect& rect) const {
        return QRectF(QPointF(D(rect.Left), D(rect.Top)), QPointF(D(rect.Right), D(rect.Bottom)));
    }

    QPen Pen(const ReportPen& pen) const {
        if (!pen.Visible) return QPen(Qt::NoPen);
        // Example: a 0.01-inch pen at 96 dpi is 0.96 pixels and rounds to 1. A width of 0 uses the
        // thinnest line, and any pen is at least one pixel wide.
        const double width = std::max(1.0, std::round(D(std::max(pen.Width, ThinnestLine))));
        QPen qpen(ToQColor(pen.Color), width);
        qpen.setCapStyle(Qt::SquareCap);
        qpen.setJoinStyle(Qt::MiterJoin);
        return qpen;
    }
    static QBrush Brush(const ReportBrush& brush) {
        return brush.Solid ? QBrush(ToQColor(brush.Color)) : QBrush(Qt::NoBrush);
    }

    void Draw(const TextItem& item, const ReportDocument& document, int page) {
        const std::string text = document.ResolveText(item.Text, page);
        if (text.empty()) return;
        double left = item.X;
        // Centred text moves left by half its width and right-aligned text by its whole width,
        // both measured in the same inches as X.
        if (item.Align != TextAlign::Left) {
            const double width = Metrics_.TextWidth(text, item.Font);
            left -= item.Align == TextAlign::Center ? width / 2 : width;
        }
        QFont font = ToQFont(item.Font);
        font.setPointSizeF(font.pointSizeF() * PointScale_);
        Painter_.setFont(font);
        Painter_.setPen(ToQColor(item.Color));
        // drawText with a point places the text's baseline at that point, so Y is the baseline.
        Painter_.drawText(QPointF(D(left), D(item.Y)), FromCp1252(text));
    }

    void Draw(const LineItem& item) {
        Painter_.setPen(Pen(item.Pen));
        Painter_.drawLine(QPointF(D(item.X1), D(item.Y1)), QPointF(D(item.X2), D(item.Y2)));
    }

    void Draw(const RectItem& item) {
        Painter_.setPen(Pen(item.Pen));
        Painter_.setBrush(Brush(item.Brush));
        Painter_.drawRect(R(item.Rect));
    }

    void Draw(const EllipseItem& item) {
        // Only ellipses are smoothed; save and restore keep antialiasing off for the items drawn
        // after them.
        Painter_.save();
        Painter_.setRenderHint(QPainter::Antialiasing, true);
        Painter_.setPen(Pen(item.Pen));
        Painter_.setBrush(Brush(item.Brush));
        Painter_.drawEllipse(R(item.Rect));
        Painter_.restore();
    }

    void Draw(const ImageItem& item) {
        // An item without an image, or whose conversion gives a null image, draws nothing.
        if (!item.Image) return;
        const QImage image = ToQImage(*item.Image);
        if (!image.isNull()) Painter_.drawImage(R(item.Target), image);
    }

private:
    QPainter& Painter_;
    double Dpi_;
    double PointScale_ = 1.0;
    QtTextMetrics Metrics_;
};

}  // namespace

void PaintPage(QPainter& painter, const ReportDocument& document, int page, double dotsPerInch) {
    const std::vector<ReportItem>& items = document.Items(page);
    painter.save();
    // Lines and boxes fall on whole device pixels, as on a printer; text keeps its smoothing.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    PagePainter pagePainter(painter, dotsPerInch);
    for (const ReportItem& item : items) {
        std::visit(
            [&](const auto& drawn) {
                using T = std::decay_t<decltype(drawn)>;
                // Only text items take the document and the page number.
                if constexpr (std::is_same_v<T, TextItem>)
                    pagePainter.Draw(drawn, document, page);
                else
                    pagePainter.Draw(drawn);
            },
            item);
    }
    painter.restore();
}

}  // namespace quelvin
