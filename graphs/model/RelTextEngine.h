#pragma once
// The text engine of the relative canvas, without Qt: relative units to pixels, the backslash markup of the
// language library's layouts, measuring, and the layout of texts and layout items as placed characters and
// drawing commands. The Qt canvas (graphs/RelCanvas.h) runs the commands; tests drive the engine with fixed
// metrics.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/runtime/TextRec.h"
#include "graphs/model/GraphShapes.h"

namespace quelvin {

// The markup codes become these bytes, in the order TranslateMarkup replaces them.
inline constexpr char RelBoldOff = 1;    // "\b"
inline constexpr char RelBoldOn = 2;     // "\B"
inline constexpr char RelItalicOff = 3;  // "\i"
inline constexpr char RelItalicOn = 4;   // "\I"
inline constexpr char RelSmaller = 5;    // "\f"
inline constexpr char RelLarger = 6;     // "\F"
inline constexpr char RelLineStart = 7;  // "\l"
inline constexpr char RelDown = 8;       // "\+"
inline constexpr char RelUp = 9;         // "\-"
inline constexpr char RelNextLine = 14;  // "\x"

// What the engine changes of the canvas font; the family and the colour stay with the canvas.
struct TRelFont {
    int Size = 8;  // points
    bool Bold = false;
    bool Italic = false;
    friend bool operator==(const TRelFont&, const TRelFont&) = default;
};

// The canvas's measures of one character (a byte in the installation code page) in a font state, in pixels.
class TRelMetrics {
public:
    virtual ~TRelMetrics() = default;
    virtual int Advance(char ch, const TRelFont& font) const = 0;
    virtual int Height(char ch, const TRelFont& font) const = 0;
};

enum class TRelOp {
    MoveTo,     // pen to At
    LineTo,     // line from the pen to At (At left out), pen to At; PenWidth
    Rectangle,  // Box (corners as given, either order), brush unchanged; PenWidth
    Bullet,     // ellipse in Box, pen and solid brush in the font colour; PenWidth
    Glyph,      // Ch written with its top left at At in Font; the pen moves on by its advance
    Fill,       // the whole target in the owner's background colour, pen and brush kept
};

struct TRelCommand {
    TRelOp Op = TRelOp::MoveTo;
    TPoint At;
    TRect Box;
    int PenWidth = 1;
    char Ch = 0;
    TRelFont Font;
    friend bool operator==(const TRelCommand&, const TRelCommand&) = default;
};

// Every code of the markup table replaced by its byte, code by code in the table's order.
std::string TranslateMarkup(std::string_view text);

class TRelTextEngine {
public:
    explicit TRelTextEngine(const TRelMetrics& metrics) : metrics_(&metrics) {}

    int32_t OriginX = 0;
    int32_t OriginY = 0;
    int32_t UnitX = 50;      // pixels per 100 horizontal units
    int32_t LineHeight = 0;  // pixels per 100 vertical units: the height of "X" at the size last set
    uint8_t Alignment = 0;   // 0 left, 1 centre, 2 right

    // The canvas font as the engine leaves it.
    const TRelFont& Font() const { return font_; }
    void SetFont(const TRelFont& font) { font_ = font; }
    // Sets the size and takes LineHeight from it.
    void SetFontSize(int size);
    void SetBold(bool on) { font_.Bold = on; }
    void SetItalic(bool on) { font_.Italic = on; }

    // The pen position in pixels.
    TPoint PenPos() const { return pen_; }
    void SetPenPos(TPoint pos) { pen_ = pos; }

    void ToPixels(int32_t x, int32_t y, int32_t& px, int32_t& py) const;
    TPoint ToPixels(int32_t x, int32_t y) const;

    // Size of a marked-up text in pixels: the largest character height, the sum of the advances. The style
    // and size codes change the font as they pass and leave it changed.
    int TextHeightOf(std::string_view text);
    int TextWidthOf(std::string_view text);

    // The commands that write `text` at relative (x, y) in the engine's alignment; the font's size comes
    // back, bold and italic end switched off.
    std::vector<TRelCommand> DrawText(int32_t x, int32_t y, std::string_view text);
    // A layout item: one of the drawing commands ("\MOVETO", "\LINETO", "\RECTANGLE", "\BULLET" in any case)
    // or a text in the item's style and alignment.
    std::vector<TRelCommand> DrawItem(const TTextRec& item);
    std::vector<TRelCommand> DrawItems(std::span<const TTextRec> items);

private:
    // Applies a style or size byte to `font`; false for any other byte.
    static bool ApplyFontCode(char ch, TRelFont& font);
    static bool IsMovementCode(char ch);

    const TRelMetrics* metrics_;
    TRelFont font_;
    TPoint pen_;
};

}  // namespace quelvin
