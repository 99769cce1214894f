#pragma once
// A drawing surface over a QPainter on a QImage (Format_RGB32) that keeps the pixel rules the graph code
// relies on: lines leave out the point they go to, in every direction; rectangles leave out their right
// column and bottom row; a dotted pen is a fixed one-on, one-off pattern; no antialiasing. The XOR pen and
// inversion need the raster engine, so a canvas only ever paints into an image.

#include "core/settings/ConfigRecords.h"

#include <QPoint>
#include <QRegion>

#include <memory>
#include <span>

class QColor;
class QImage;
class QPainter;

namespace quelvin {

enum class PenStyle { Solid, Dot, Clear };
enum class PenMode { Copy, Xor };
enum class BrushStyle { Solid, Clear };

struct CanvasPen {
    TColor Color = 0;
    PenStyle Style = PenStyle::Solid;
    int Width = 1;  // 1 or 2
    PenMode Mode = PenMode::Copy;
};

struct CanvasBrush {
    TColor Color = 0xFFFFFF;
    BrushStyle Style = BrushStyle::Solid;
};

class Canvas {
public:
    // Paints into `image` with a painter of its own (none when the image is null: nothing is drawn).
    explicit Canvas(QImage& image);
    // Paints through `painter`, which is active on a QImage; inside a paint handler this is the only way,
    // since a second painter on the same image fails. The painter's clip and composition are put back.
    explicit Canvas(QPainter& painter);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool IsActive() const;
    int Width() const;
    int Height() const;

    const CanvasPen& Pen() const { return pen_; }
    void SetPen(const CanvasPen& pen);
    void SetPenColor(TColor color) { pen_.Color = color; }
    void SetPenStyle(PenStyle style) { pen_.Style = style; }
    void SetPenWidth(int width);
    void SetPenMode(PenMode mode) { pen_.Mode = mode; }

    const CanvasBrush& Brush() const { return brush_; }
    void SetBrush(const CanvasBrush& brush) { brush_ = brush; }
    void SetBrushColor(TColor color) { brush_.Color = color; }
    void SetBrushStyle(BrushStyle style) { brush_.Style = style; }

    // The pen position; MoveTo also starts the dot pattern afresh, LineTo carries it on.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    QPoint PenPos() const { return pos_; }
    // Lines from each point to the next; the last point is not drawn. Leaves the pen position alone.
    void Polyline(std::span<const QPoint> points);
    // One pixel in `color`, whatever the pen mode; points outside the image are ignored.
    void Pixels(int x, int y, TColor color);

    // Columns left..right-1 and rows top..bottom-1: the brush inside, the pen's frame around.
    void Rectangle(int left, int top, int right, int bottom);
    // The same area in the brush alone; nothing with a clear brush.
    void FillRect(int left, int top, int right, int bottom);
    // The same area with every bit of its pixels inverted; twice restores it.
    void InvertRect(int left, int top, int right, int bottom);

    // Everything drawn afterwards stays inside `region` (until cleared).
    void SetClipRegion(const QRegion& region);
    void ClearClipRegion();
    // Fills `region` (within the clip) with the brush.
    void PaintRegion(const QRegion& region);

private:
    void Line(QPoint from, QPoint to);
    void FillSpan(long long left, long long top, long long right, long long bottom, const QColor& color);
    void UseComposition(int mode);

    std::unique_ptr<QPainter> own_;
    QPainter* painter_ = nullptr;
    CanvasPen pen_;
    CanvasBrush brush_;
    QPoint pos_;
    long long dotPhase_ = 0;
    // What a borrowed painter had, put back at the end.
    int savedComposition_ = 0;
    bool savedClipping_ = false;
    QRegion savedClip_;
};

}  // namespace quelvin
