#pragma once
// Drawing in relative units on a canvas: a horizontal unit of UnitX / 100 pixels, a vertical one of
// LineHeight / 100 (the height of "X" at the size last set), the backslash markup of the language library's
// layouts and its four drawing commands. The rules live in the engine (model/RelTextEngine.h); this class
// measures with the canvas's fonts, character by character, and runs the engine's commands.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/runtime/TextRec.h"
#include "graphs/model/RelTextEngine.h"
#include "platform/canvas/Canvas.h"

namespace quelvin {

class TRelCanvas {
public:
    // Pen black, brush clear, the font size of the canvas's font, UnitX 50, origin (0, 0), left aligned.
    explicit TRelCanvas(Canvas& canvas);
    ~TRelCanvas();
    TRelCanvas(const TRelCanvas&) = delete;
    TRelCanvas& operator=(const TRelCanvas&) = delete;

    // Draws on `canvas` from now on (a new picture of the same owner, which may measure differently); pen,
    // brush, font and the pen position carry over, LineHeight is measured again at the size last set.
    void SetCanvas(Canvas& canvas);
    Canvas& Target() { return *canvas_; }

    int32_t OriginX() const { return engine_.OriginX; }
    int32_t OriginY() const { return engine_.OriginY; }
    void SetOrigin(int32_t x, int32_t y);
    int32_t UnitX() const { return engine_.UnitX; }
    void SetUnitX(int32_t unit) { engine_.UnitX = unit; }
    int32_t LineHeight() const { return engine_.LineHeight; }
    uint8_t Alignment() const { return engine_.Alignment; }
    void SetAlignment(uint8_t alignment) { engine_.Alignment = alignment; }
    // The pen position in pixels, kept here whatever canvas is drawn on.
    TPoint PenPos() const { return engine_.PenPos(); }

    void ToPixels(int32_t x, int32_t y, int32_t& px, int32_t& py) const { engine_.ToPixels(x, y, px, py); }
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);

    bool GetBold() const { return engine_.Font().Bold; }
    void SetBold(bool on);
    bool GetItalic() const { return engine_.Font().Italic; }
    void SetItalic(bool on);
    // Sets the size and takes LineHeight from it.
    void SetFontSize(int size);

    const CanvasPen& Pen() const { return canvas_->Pen(); }
    void SetPen(const CanvasPen& pen) { canvas_->SetPen(pen); }
    const CanvasBrush& Brush() const { return canvas_->Brush(); }
    void SetBrush(const CanvasBrush& brush) { canvas_->SetBrush(brush); }
    const CanvasFont& Font() const { return canvas_->Font(); }
    // The whole font; its size, bold and italic become the current ones (LineHeight stays).
    void SetFont(const CanvasFont& font);
    void SetFontName(std::string_view name);
    void SetFontColor(TColor color);

    // Size of a marked-up text in pixels; the style and size codes leave the font changed.
    int TextHeightOf(std::string_view text);
    int TextWidthOf(std::string_view text);

    void DrawText(int32_t x, int32_t y, std::string_view text);
    // Pen and brush come back afterwards.
    void DrawItem(const TTextRec& item);
    void DrawItems(std::span<const TTextRec> items);
    // The whole canvas in `color`; pen and brush come back afterwards.
    void FillBackground(TColor color);

    // Runs commands of the engine; a Fill takes `background`. Pen and brush come back afterwards.
    void Run(const std::vector<TRelCommand>& commands, TColor background = 0);
    TRelTextEngine& Engine() { return engine_; }

private:
    class Metrics;
    // The canvas's font takes the engine's size, bold and italic.
    void SyncFont();

    Canvas* canvas_;
    int sizeSet_ = 0;  // the size last given to SetFontSize
    std::unique_ptr<Metrics> metrics_;
    TRelTextEngine engine_;
};

}  // namespace quelvin
