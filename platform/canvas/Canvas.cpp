/*
 * Draws on a QPainter over a raster image with pixel-exact rules. Lines are traced in integer
 * arithmetic and painted as axis-aligned spans instead of with QPainter's line drawing. Every fill
 * goes through FillSpan, which cuts it to Bounds, the image in the painter's translated
 * coordinates, and each drawing call sets its composition mode first. A canvas either owns a
 * painter on an image or borrows an active one, whose state it saves and later puts back.
 */
#include "platform/canvas/Canvas.h"

#include "platform/canvas/Color.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quelvin {

namespace {

// 2·d·i + n needs up to 66 bits for lines between 32-bit points.
__extension__ using Wide = __int128;

// Rounds toward minus infinity where C++ rounds toward zero: -7 / 2 gives -4, not -3.
Wide FloorDiv(Wide num, Wide den) {
    const Wide q = num / den;
    return (num % den != 0 && (num < 0) != (den < 0)) ? q - 1 : q;
}

constexpr int kCopy = QPainter::CompositionMode_SourceOver;  // every colour here is opaque
constexpr int kXor = QPainter::RasterOp_SourceXorDestination;
constexpr int kInvert = QPainter::RasterOp_NotDestination;

}  // namespace

Canvas::Canvas(QImage& image) {
    // A null image leaves painter_ null, and every drawing call then returns at once.
    if (image.isNull()) return;
    own_ = std::make_unique<QPainter>();
    // On failure the painter is dropped, so IsActive reports false.
    if (!own_->begin(&image)) {
        own_.reset();
        return;
    }
    painter_ = own_.get();
    painter_->setRenderHint(QPainter::Antialiasing, false);
}

Canvas::Canvas(QPainter& painter) : painter_(&painter) {
    if (!painter.isActive()) {
        painter_ = nullptr;
        return;
    }
    // Text and ellipses set the painter's pen, brush and font: the owner gets them back too.
    painter.save();
    savedComposition_ = painter.compositionMode();
    savedClipping_ = painter.hasClipping();
    if (savedClipping_) savedClip_ = painter.clipRegion();
    painter.setRenderHint(QPainter::Antialiasing, false);
}

Canvas::~Canvas() {
    // An owned painter ends with own_; only a borrowed one has state to put back.
    if (painter_ == nullptr || own_ != nullptr) return;
    painter_->setCompositionMode(static_cast<QPainter::CompositionMode>(savedComposition_));
    if (savedClipping_)
        painter_->setClipRegion(savedClip_);
    else
        painter_->setClipping(false);
    painter_->restore();
}

bool Canvas::IsActive() const {
    return painter_ != nullptr;
}

int Canvas::Width() const {
    return painter_ != nullptr ? painter_->device()->width() : 0;
}

int Canvas::Height() const {
    return painter_ != nullptr ? painter_->device()->height() : 0;
}

void Canvas::SetPen(const CanvasPen& pen) {
    pen_ = pen;
    SetPenWidth(pen.Width);
}

void Canvas::SetPenWidth(int width) {
    pen_.Width = std::clamp(width, 1, 2);
}

void Canvas::MoveTo(int x, int y) {
    pos_ = QPoint(x, y);
    // Phase 0 makes a dotted line light its first point.
    dotPhase_ = 0;
}

void Canvas::LineTo(int x, int y) {
    const QPoint to(x, y);
    Line(pos_, to);
    pos_ = to;
}

void Canvas::Polyline(std::span<const QPoint> points) {
    const QPoint pos = pos_;
    if (points.empty()) return;
    MoveTo(points[0].x(), points[0].y());
    for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].x(), points[i].y());
    pos_ = pos;
}

void Canvas::Pixels(int x, int y, TColor color) {
    if (painter_ == nullptr || !Bounds().contains(x, y)) return;
    // Sets copy mode itself, since an earlier XOR line may have left the painter in XOR.
    UseComposition(kCopy);
    painter_->fillRect(QRect(x, y, 1, 1), ToQColor(color));
}

// Pixel i (0 to n-1, n the longer of the two distances) sits i steps along the longer axis and on the
// nearest row (or column) along the shorter one, halves rounded up: the same pixels in either direction
// but for the end left out. Only the steps inside the image are visited, so a line from far
// outside costs no more than one across the image.
void Canvas::Line(QPoint from, QPoint to) {
    // In 64 bits, because the difference between INT_MIN and INT_MAX overflows int.
    const long long dx = static_cast<long long>(to.x()) - from.x();
    const long long dy = static_cast<long long>(to.y()) - from.y();
    const long long n = std::max(std::llabs(dx), std::llabs(dy));
    if (n == 0) return;
    const long long phase = dotPhase_;
    // The phase advances by the full length even when nothing is drawn (clear pen, no painter, a
    // line off the image), so dots stay in step across the following segments.
    dotPhase_ += n;
    if (painter_ == nullptr || pen_.Style == PenStyle::Clear) return;

    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const long long a0 = xMajor ? from.x() : from.y();
    const long long b0 = xMajor ? from.y() : from.x();
    const long long da = xMajor ? dx : dy;
    const long long db = xMajor ? dy : dx;
    const long long sa = da > 0 ? 1 : -1;
    // The image's extent in the painter's coordinates (a translated painter moves it).
    const QRect bounds = Bounds();
    const long long lowA = xMajor ? bounds.left() : bounds.top();
    const long long highA = lowA + (xMajor ? bounds.width() : bounds.height());  // exclusive
    const long long lowB = xMajor ? bounds.top() : bounds.left();
    const long long highB = lowB + (xMajor ? bounds.height() : bounds.width());
    // first and last keep the steps whose major coordinate lies inside the image. Example: x from
    // -10 to 20 (sa = 1, n = 30) on an image with columns 0..9 gives first = 10 and last = min(30,
    // 10 + 10) = 20, so only steps 10..19, at x = 0..9, are visited.
    const long long first = sa > 0 ? std::max(0LL, lowA - a0) : std::max(0LL, a0 - highA + 1);
    const long long last = sa > 0 ? std::min(n, highA - a0) : std::min(n, a0 - lowA + 1);  // exclusive
    const long long thick = pen_.Width;
    // A 2-pixel pen covers b-1 and b, a 1-pixel pen only b.
    const long long offset = -(thick / 2);
    const Wide twiceN = static_cast<Wide>(2 * n);

    const QColor color = ToQColor(pen_.Color);
    UseComposition(pen_.Mode == PenMode::Xor ? kXor : kCopy);
    bool open = false;
    long long runFrom = 0, runTo = 0, runB = 0;
    // Paints the pending run of neighbouring pixels on one row (or column) as a single rectangle,
    // `thick` pixels across.
    const auto flush = [&] {
        if (!open) return;
        const long long lo = std::min(runFrom, runTo);
        const long long len = std::llabs(runTo - runFrom) + 1;
        if (xMajor)
            FillSpan(lo, runB + offset, lo + len, runB + offset + thick, color);
        else
            FillSpan(runB + offset, lo, runB + offset + thick, lo + len, color);
        open = false;
    };
    for (long long i = first; i < last; ++i) {
        // Odd values of the running phase are skipped: a dotted line lights every other pixel,
        // counted from the last MoveTo.
        if (pen_.Style == PenStyle::Dot && ((phase + i) & 1) != 0) continue;
        // b = b0 + floor((2·db·i + n) / 2n), which is db·i/n rounded with halves up. Example: db =
        // 1, n = 2 gives b0 at i = 0 and b0 + 1 at i = 1, since 4 / 4 = 1.
        const long long b = b0 + static_cast<long long>(FloorDiv(2 * static_cast<Wide>(db) * i + n, twiceN));
        // A pixel whose thick span lies wholly above or below the image is not drawn and ends the
        // run.
        if (b + offset + thick <= lowB || b + offset >= highB) {
            flush();
            continue;
        }
        const long long a = a0 + sa * i;
        // Only a solid pen merges pixels into runs; dotted pixels are never neighbours along the
        // major axis.
        if (open && pen_.Style == PenStyle::Solid && b == runB && a == runTo + sa) {
            runTo = a;
            continue;
        }
        flush();
        open = true;
        runFrom = runTo = a;
        runB = b;
    }
    flush();
}

void Canvas::Rectangle(int left, int top, int right, int bottom) {
    // Corners come in either order; a zero width or height draws nothing.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (painter_ == nullptr || right == left || bottom == top) return;
    if (brush_.Style == BrushStyle::Solid) {
        UseComposition(kCopy);
        FillSpan(left, top, right, bottom, ToQColor(brush_.Color));
    }
    if (pen_.Style == PenStyle::Clear) return;
    if (right - left <= 2 || bottom - top <= 2) {
        // No inside: the frame is the whole area, each pixel once (an XOR pen would undo a pixel drawn
        // twice).
        UseComposition(pen_.Mode == PenMode::Xor ? kXor : kCopy);
        FillSpan(left, top, right, bottom, ToQColor(pen_.Color));
        return;
    }
    const QPoint pos = pos_;
    MoveTo(left, top);
    // The frame ends at (left, top), which each LineTo leaves out, so with a one-pixel pen each
    // corner is drawn once and an XOR frame does not undo it.
    LineTo(right - 1, top);
    LineTo(right - 1, bottom - 1);
    LineTo(left, bottom - 1);
    LineTo(left, top);
    pos_ = pos;
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
    if (painter_ == nullptr || brush_.Style == BrushStyle::Clear) return;
    UseComposition(kCopy);
    FillSpan(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom),
             ToQColor(brush_.Color));
}

void Canvas::InvertRect(int left, int top, int right, int bottom) {
    if (painter_ == nullptr) return;
    // This mode inverts only the destination's bits, so the fill colour has no effect.
    UseComposition(kInvert);
    FillSpan(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom),
             Qt::black);
}

void Canvas::SetClipRegion(const QRegion& region) {
    if (painter_ == nullptr) return;
    painter_->setClipRegion(region);
}

void Canvas::ClearClipRegion() {
    if (painter_ == nullptr) return;
    painter_->setClipping(false);
}

void Canvas::PaintRegion(const QRegion& region) {
    if (painter_ == nullptr || brush_.Style == BrushStyle::Clear) return;
    UseComposition(kCopy);
    const QColor color = ToQColor(brush_.Color);
    // QRegion rects have inclusive right and bottom, hence the +1 for FillSpan's exclusive ends,
    // widened first so that a rect ending at INT_MAX does not overflow.
    for (const QRect& rect : region)
        FillSpan(rect.left(), rect.top(), static_cast<long long>(rect.right()) + 1,
                 static_cast<long long>(rect.bottom()) + 1, color);
}

QRect Canvas::Bounds() const {
    if (painter_ == nullptr) return {};
    // Only a translation moves whole pixels; the canvas is never scaled or turned.
    const QTransform& transform = painter_->worldTransform();
    const int dx = static_cast<int>(std::lround(transform.dx()));
    const int dy = static_cast<int>(std::lround(transform.dy()));
    return QRect(-dx, -dy, Width(), Height());
}

// Columns left..right-1, rows top..bottom-1, cut to the image first so that no QRect overflows.
void Canvas::FillSpan(long long left, long long top, long long right, long long bottom, const QColor& color) {
    const QRect bounds = Bounds();
    left = std::max(left, static_cast<long long>(bounds.left()));
    top = std::max(top, static_cast<long long>(bounds.top()));
    right = std::min(right, static_cast<long long>(bounds.left()) + bounds.width());
    bottom = std::min(bottom, static_cast<long long>(bounds.top()) + bounds.height());
    if (left >= right || top >= bottom) return;
    painter_->fillRect(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                             static_cast<int>(bottom - top)),
                       color);
}

void Canvas::UseComposition(int mode) {
    // Set on every call because pixels, lines, fills and inversions share one painter and each
    // needs its own mode.
    painter_->setCompositionMode(static_cast<QPainter::CompositionMode>(mode));
}

}  // namespace quelvin
