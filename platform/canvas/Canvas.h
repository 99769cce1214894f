#pragma once
// A drawing surface over a QPainter on a QImage (Format_RGB32) that keeps the pixel rules the graph code
// relies on: lines leave out the point they go to, in every direction; rectangles leave out their right
// column and bottom row; a dotted pen is a fixed one-on, one-off pattern; no antialiasing. The XOR pen and
// inversion need the raster engine, so a canvas only ever paints into an image. Text comes as Windows-1252
// bytes, in a font sized in points at the image's pixels per inch (its dots per metre).

#include "core/settings/ConfigRecords.h"

#include <QPoint>
#include <QRect>
#include <QRegion>

#include <memory>
#include <span>
#include <string>
#include <string_view>

class QColor;
class QFont;
class QFontMetrics;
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

struct CanvasFont {
    std::string Name = "Arial";  // family, Windows-1252 bytes; fontconfig finds the nearest installed one
    int Size = 8;                // points, at the target's pixels per inch; below 1 counts as 1
    bool Bold = false;
    bool Italic = false;
    TColor Color = 0;
    friend bool operator==(const CanvasFont&, const CanvasFont&) = default;
};

// Where TextOut's point lies on the text: its left end, middle or right end, and its top (the top of the
// ascent) or its baseline.
enum class TextAlignH { Left, Centre, Right };
enum class TextAlignV { Top, Baseline };

// Sets the image's dots per metre from `ppi` (3780 for 96), which sizes the fonts drawn on it.
void SetPixelsPerInch(QImage& image, int ppi);

class Canvas {
public:
    // Paints into `image` with a painter of its own (none when the image is null: nothing is drawn).
    explicit Canvas(QImage& image);
    // Paints through `painter`, which is active on a QImage; inside a paint handler this is the only way,
    // since a second painter on the same image fails. The painter's clip and composition are put back.
    // A translated painter moves the origin: coordinates are then relative to it, and drawing left of or
    // above it still reaches the image.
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

    // The ellipse inside columns left..right-1 and rows top..bottom-1: the brush inside, the pen around.
    void Ellipse(int left, int top, int right, int bottom);

    // Text. The font's colour draws it; a solid brush first fills its box (width × TextHeight).
    const CanvasFont& Font() const { return font_; }
    void SetFont(const CanvasFont& font);
    void SetFontName(std::string_view name);
    void SetFontSize(int points);
    void SetFontBold(bool bold);
    void SetFontItalic(bool italic);
    void SetFontColor(TColor color) { font_.Color = color; }
    TextAlignH AlignH() const { return alignH_; }
    TextAlignV AlignV() const { return alignV_; }
    void SetTextAlign(TextAlignH horizontal, TextAlignV vertical);
    // Writes `text` with its alignment point at (x, y); the pen position then is (x + TextWidth, y), whatever
    // the alignment.
    void TextOut(int x, int y, std::string_view text);
    // The same at the pen position, which it advances.
    void TextOut(std::string_view text);
    // Advance width and ascent + descent in pixels; 0 without an image.
    int TextWidth(std::string_view text) const;
    int TextHeight(std::string_view text) const;
    // The advance of one character alone (QFontMetrics::horizontalAdvance(QChar)): no kerning with any
    // neighbour, for callers that place text character by character.
    int CharWidth(char ch) const;
    // The target's vertical pixels per inch (the image's dots per metre; 96 without an image).
    int PixelsPerInch() const;
    // The whole target: (0, 0, Width, Height).
    QRect ClipRect() const;

    // Everything drawn afterwards stays inside `region` (until cleared).
    void SetClipRegion(const QRegion& region);
    void ClearClipRegion();
    // Fills `region` (within the clip) with the brush.
    void PaintRegion(const QRegion& region);

private:
    // The image in the painter's coordinates: a painter translated by (dx, dy) sees it at (-dx, -dy).
    QRect Bounds() const;
    void Line(QPoint from, QPoint to);
    void FillSpan(long long left, long long top, long long right, long long bottom, const QColor& color);
    void UseComposition(int mode);
    const QFont& QtFont() const;
    const QFontMetrics& Metrics() const;

    std::unique_ptr<QPainter> own_;
    QPainter* painter_ = nullptr;
    CanvasPen pen_;
    CanvasBrush brush_;
    QPoint pos_;
    long long dotPhase_ = 0;
    CanvasFont font_;
    TextAlignH alignH_ = TextAlignH::Left;
    TextAlignV alignV_ = TextAlignV::Top;
    // Built from font_ on first use after a change.
    mutable std::unique_ptr<QFont> qfont_;
    mutable std::unique_ptr<QFontMetrics> metrics_;
    // What a borrowed painter had, put back at the end.
    int savedComposition_ = 0;
    bool savedClipping_ = false;
    QRegion savedClip_;
};

}  // namespace quelvin
