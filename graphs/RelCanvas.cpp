/*
 * Connects the relative-text engine to a concrete canvas. The nested Metrics answers the engine's
 * width and height queries by setting the canvas's font to the engine's size and style. The
 * wrappers convert relative coordinates and forward them to the canvas, and Run turns the engine's
 * command lists into canvas calls. Measuring and drawing change the canvas's font, so each such
 * call ends with SyncFont, which makes the canvas font match the engine's current state again. The
 * engine holds the pen position in pixels, so the position survives SetCanvas.
 */
#include "graphs/RelCanvas.h"

#include <string>

namespace quelvin {

// Measures on the canvas in the engine's font state: the family and colour stay the canvas's.
class TRelCanvas::Metrics : public TRelMetrics {
public:
    explicit Metrics(const TRelCanvas& owner) : owner_(owner) {}
    int Advance(char ch, const TRelFont& font) const override { return Use(font).CharWidth(ch); }
    int Height(char ch, const TRelFont& font) const override {
        return Use(font).TextHeight(std::string_view(&ch, 1));
    }

private:
    // This leaves the canvas at the measured size and style; the TRelCanvas methods that measure
    // restore it afterwards with SyncFont.
    Canvas& Use(const TRelFont& state) const {
        Canvas& canvas = *owner_.canvas_;
        CanvasFont font = canvas.Font();
        font.Size = state.Size;
        font.Bold = state.Bold;
        font.Italic = state.Italic;
        canvas.SetFont(font);
        return canvas;
    }
    const TRelCanvas& owner_;
};

// metrics_ is declared before engine_, so it already exists when engine_ is constructed with it;
// the engine needs that order of declarations.
TRelCanvas::TRelCanvas(Canvas& canvas)
    : canvas_(&canvas), metrics_(std::make_unique<Metrics>(*this)), engine_(*metrics_) {
    canvas.SetPenColor(0);
    canvas.SetBrushStyle(BrushStyle::Clear);
    engine_.SetFont({canvas.Font().Size, canvas.Font().Bold, canvas.Font().Italic});
    // This comes after engine_.SetFont, so sizeSet_ is recorded and LineHeight is taken from the
    // canvas's size.
    SetFontSize(canvas.Font().Size);
    // The engine's pixel pen position starts where the canvas's is.
    engine_.SetPenPos({canvas.PenPos().x(), canvas.PenPos().y()});
}

TRelCanvas::~TRelCanvas() = default;

void TRelCanvas::SetCanvas(Canvas& canvas) {
    if (&canvas == canvas_) return;
    // The new canvas takes the old one's pen, brush and whole font, name and colour included.
    canvas.SetPen(canvas_->Pen());
    canvas.SetBrush(canvas_->Brush());
    canvas.SetFont(canvas_->Font());
    canvas_ = &canvas;
    canvas.MoveTo(PenPos().x, PenPos().y);
    // The style is saved first, and the size last given to SetFontSize is set again so LineHeight
    // is measured on the new canvas. The style is then restored, because the current size can
    // differ from sizeSet_ after markup or SetFont changed it.
    const TRelFont font = engine_.Font();
    engine_.SetFontSize(sizeSet_);
    engine_.SetFont(font);
    SyncFont();
}

void TRelCanvas::SetOrigin(int32_t x, int32_t y) {
    engine_.OriginX = x;
    engine_.OriginY = y;
}

void TRelCanvas::MoveTo(int32_t x, int32_t y) {
    // The engine stores the converted pixel point, so PenPos stays right across SetCanvas.
    const TPoint p = engine_.ToPixels(x, y);
    engine_.SetPenPos(p);
    canvas_->MoveTo(p.x, p.y);
}

void TRelCanvas::LineTo(int32_t x, int32_t y) {
    const TPoint p = engine_.ToPixels(x, y);
    engine_.SetPenPos(p);
    canvas_->LineTo(p.x, p.y);
}

void TRelCanvas::SetBold(bool on) {
    engine_.SetBold(on);
    SyncFont();
}

void TRelCanvas::SetItalic(bool on) {
    engine_.SetItalic(on);
    SyncFont();
}

void TRelCanvas::SetFontSize(int size) {
    sizeSet_ = size;
    engine_.SetFontSize(size);
    SyncFont();
}

void TRelCanvas::SetFont(const CanvasFont& font) {
    canvas_->SetFont(font);
    engine_.SetFont({font.Size, font.Bold, font.Italic});
}

void TRelCanvas::SetFontName(std::string_view name) {
    // The engine does not track the name or colour; Metrics and SyncFont copy the canvas font and
    // change only size and style, so these settings last.
    canvas_->SetFontName(name);
}

void TRelCanvas::SetFontColor(TColor color) {
    canvas_->SetFontColor(color);
}

int TRelCanvas::TextHeightOf(std::string_view text) {
    // The size and style codes in the text may have changed the engine's font, and measuring left
    // the canvas at the last glyph's size; SyncFont brings the canvas font back in line with the
    // engine.
    const int height = engine_.TextHeightOf(text);
    SyncFont();
    return height;
}

int TRelCanvas::TextWidthOf(std::string_view text) {
    const int width = engine_.TextWidthOf(text);
    SyncFont();
    return width;
}

void TRelCanvas::DrawText(int32_t x, int32_t y, std::string_view text) {
    Run(engine_.DrawText(x, y, text));
}

void TRelCanvas::DrawItem(const TTextRec& item) {
    Run(engine_.DrawItem(item));
}

void TRelCanvas::DrawItems(std::span<const TTextRec> items) {
    for (const TTextRec& item : items) DrawItem(item);
}

void TRelCanvas::FillBackground(TColor color) {
    Canvas& canvas = *canvas_;
    const CanvasPen pen = canvas.Pen();
    const CanvasBrush brush = canvas.Brush();
    // Pen and brush both take color, so no outline of another colour shows. The rectangle covers
    // the canvas's clip rectangle, with right and bottom computed from its width and height.
    canvas.SetPen({color, PenStyle::Solid, 1, PenMode::Copy});
    canvas.SetBrush({color, BrushStyle::Solid});
    const QRect clip = canvas.ClipRect();
    canvas.Rectangle(clip.left(), clip.top(), clip.left() + clip.width(), clip.top() + clip.height());
    canvas.SetPen(pen);
    canvas.SetBrush(brush);
}

void TRelCanvas::Run(const std::vector<TRelCommand>& commands, TColor background) {
    Canvas& canvas = *canvas_;
    const CanvasPen pen = canvas.Pen();
    const CanvasBrush brush = canvas.Brush();
    const TextAlignH alignH = canvas.AlignH();
    const TextAlignV alignV = canvas.AlignV();
    // Glyphs are put out left and top aligned at their points, whatever the caller's alignment;
    // the caller's alignment comes back after the loop.
    canvas.SetTextAlign(TextAlignH::Left, TextAlignV::Top);
    for (const TRelCommand& c : commands) {
        switch (c.Op) {
            case TRelOp::MoveTo:
                canvas.MoveTo(c.At.x, c.At.y);
                break;
            case TRelOp::LineTo:
                // Each line, rectangle and bullet command carries its own pen width.
                canvas.SetPenWidth(c.PenWidth);
                canvas.LineTo(c.At.x, c.At.y);
                break;
            case TRelOp::Rectangle:
                canvas.SetPenWidth(c.PenWidth);
                canvas.Rectangle(c.Box.Left, c.Box.Top, c.Box.Right, c.Box.Bottom);
                break;
            case TRelOp::Bullet:
                canvas.SetPenWidth(c.PenWidth);
                // A bullet is filled and outlined in the font colour, not in the pen or brush
                // colour.
                canvas.SetPenColor(canvas.Font().Color);
                canvas.SetBrush({canvas.Font().Color, BrushStyle::Solid});
                canvas.Ellipse(c.Box.Left, c.Box.Top, c.Box.Right, c.Box.Bottom);
                break;
            case TRelOp::Glyph: {
                // Only size, bold and italic come from the command; the family and colour stay the
                // canvas's.
                CanvasFont font = canvas.Font();
                font.Size = c.Font.Size;
                font.Bold = c.Font.Bold;
                font.Italic = c.Font.Italic;
                canvas.SetFont(font);
                canvas.TextOut(c.At.x, c.At.y, std::string_view(&c.Ch, 1));
                break;
            }
            case TRelOp::Fill:
                // Fill takes the `background` argument, which is 0 when the caller gives none.
                FillBackground(background);
                break;
        }
    }
    canvas.SetPen(pen);
    canvas.SetBrush(brush);
    canvas.SetTextAlign(alignH, alignV);
    // The commands moved the canvas's pen, so it goes back to the engine's pixel position, and the
    // font goes back to the engine's state.
    canvas.MoveTo(PenPos().x, PenPos().y);
    SyncFont();
}

void TRelCanvas::SyncFont() {
    // Only size, bold and italic are copied, so the canvas keeps the name and colour it was given.
    CanvasFont font = canvas_->Font();
    font.Size = engine_.Font().Size;
    font.Bold = engine_.Font().Bold;
    font.Italic = engine_.Font().Italic;
    canvas_->SetFont(font);
}

}  // namespace quelvin
