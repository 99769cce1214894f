// Text and ellipses on the canvas: fonts in points at the image's pixels per inch, Windows-1252 texts.
#include "platform/TextCodec.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Color.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quelvin {

// Dots per metre is ppi divided by 0.0254 m, written as ppi * 10000 / 254 and rounded: 96 ppi
// gives 3779.5, which becomes 3780. Font metrics measured on this image follow that value.
void SetPixelsPerInch(QImage& image, int ppi) {
    const int perMetre = static_cast<int>(std::lround(ppi * 10000.0 / 254.0));
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
}

// An equal font returns early so the cached QFont and metrics survive. Any change drops both, and
// QtFont and Metrics rebuild them on next use.
void Canvas::SetFont(const CanvasFont& font) {
    if (font == font_) return;
    font_ = font;
    qfont_.reset();
    metrics_.reset();
}

// Each single-field setter copies the current font and passes it through SetFont, so setting an
// unchanged value keeps the caches.
void Canvas::SetFontName(std::string_view name) {
    CanvasFont font = font_;
    font.Name = std::string(name);
    SetFont(font);
}

void Canvas::SetFontSize(int points) {
    CanvasFont font = font_;
    font.Size = points;
    SetFont(font);
}

void Canvas::SetFontBold(bool bold) {
    CanvasFont font = font_;
    font.Bold = bold;
    SetFont(font);
}

void Canvas::SetFontItalic(bool italic) {
    CanvasFont font = font_;
    font.Italic = italic;
    SetFont(font);
}

void Canvas::SetTextAlign(TextAlignH horizontal, TextAlignV vertical) {
    alignH_ = horizontal;
    alignV_ = vertical;
}

const QFont& Canvas::QtFont() const {
    if (!qfont_) {
        qfont_ = std::make_unique<QFont>(FromCp1252(font_.Name));
        // Sizes of 0 or below become 1 point.
        qfont_->setPointSize(std::max(font_.Size, 1));
        qfont_->setBold(font_.Bold);
        qfont_->setItalic(font_.Italic);
    }
    return *qfont_;
}

// Measured on the target itself, so the sizes follow its dots per metre.
const QFontMetrics& Canvas::Metrics() const {
    // Needs painter_ to be set; every caller checks it first. The cache is dropped only by
    // SetFont.
    if (!metrics_) metrics_ = std::make_unique<QFontMetrics>(QtFont(), painter_->device());
    return *metrics_;
}

// Centre shifts by half the width: x 100 and width 41 give left 80. With any vertical alignment
// other than Top, y is the baseline and the top is y minus the ascent. The background spans width
// by ascent plus descent, computed in long long so the sums cannot overflow int.
void Canvas::TextOut(int x, int y, std::string_view text) {
    if (painter_ == nullptr) return;
    const QString qtext = FromCp1252(text);
    const QFontMetrics& metrics = Metrics();
    const int width = metrics.horizontalAdvance(qtext);
    int left = x;
    if (alignH_ == TextAlignH::Centre) left = x - width / 2;
    if (alignH_ == TextAlignH::Right) left = x - width;
    const int top = alignV_ == TextAlignV::Top ? y : y - metrics.ascent();
    if (brush_.Style == BrushStyle::Solid) {
        UseComposition(QPainter::CompositionMode_SourceOver);
        FillSpan(left, top, static_cast<long long>(left) + width,
                 static_cast<long long>(top) + metrics.ascent() + metrics.descent(), ToQColor(brush_.Color));
    }
    // Set again because the fill above runs only for a solid brush.
    UseComposition(QPainter::CompositionMode_SourceOver);
    painter_->setFont(QtFont());
    painter_->setPen(ToQColor(font_.Color));
    painter_->setBrush(Qt::NoBrush);
    painter_->drawText(QPoint(left, top + metrics.ascent()), qtext);
    // The position moves on from x, not from left, so after centred or right-aligned text it does
    // not sit at the text's right edge.
    pos_ = QPoint(x + width, y);
}

// Continues where the last TextOut left pos_.
void Canvas::TextOut(std::string_view text) {
    TextOut(pos_.x(), pos_.y(), text);
}

int Canvas::TextWidth(std::string_view text) const {
    if (painter_ == nullptr) return 0;
    return Metrics().horizontalAdvance(FromCp1252(text));
}

int Canvas::CharWidth(char ch) const {
    if (painter_ == nullptr) return 0;
    const QString qchar = FromCp1252(std::string_view(&ch, 1));
    // A byte that decodes to one UTF-16 unit is measured as a single QChar; otherwise the whole
    // decoded string is measured.
    return qchar.size() == 1 ? Metrics().horizontalAdvance(qchar.front())
                             : Metrics().horizontalAdvance(qchar);
}

// The text is ignored, so every string gets the same height.
int Canvas::TextHeight(std::string_view /*text*/) const {
    if (painter_ == nullptr) return 0;
    return Metrics().ascent() + Metrics().descent();
}

int Canvas::PixelsPerInch() const {
    // Returns 96 when there is no painter.
    return painter_ != nullptr ? painter_->device()->logicalDpiY() : 96;
}

QRect Canvas::ClipRect() const {
    return QRect(0, 0, Width(), Height());
}

// Corners given in either order are normalised first, and a zero-width or zero-height rectangle
// draws nothing. The fill uses the full rectangle; only the outline uses the reduced box.
void Canvas::Ellipse(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (painter_ == nullptr || right == left || bottom == top) return;
    // An aliased outline of width 1 covers one column and row beyond its rectangle: one less each way keeps
    // it inside left..right-1 and top..bottom-1.
    const QRect box(left, top, right - left - 1, bottom - top - 1);
    if (brush_.Style == BrushStyle::Solid) {
        UseComposition(QPainter::CompositionMode_SourceOver);
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(ToQColor(brush_.Color));
        painter_->drawEllipse(QRect(left, top, right - left, bottom - top));
    }
    if (pen_.Style != PenStyle::Clear) {
        UseComposition(pen_.Mode == PenMode::Xor ? QPainter::RasterOp_SourceXorDestination
                                                 : QPainter::CompositionMode_SourceOver);
        QPen pen(ToQColor(pen_.Color));
        pen.setWidth(pen_.Width);
        pen.setStyle(pen_.Style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
        painter_->setPen(pen);
        painter_->setBrush(Qt::NoBrush);
        painter_->drawEllipse(box);
    }
}

}  // namespace quelvin
