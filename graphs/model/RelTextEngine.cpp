/*
 * Turns backslash markup into control bytes and lays out texts and layout items as TRelCommand
 * lists, measured through a TRelMetrics. The engine keeps its font, origin, units and pen between
 * calls, and DrawItems runs items in order. A \RECTANGLE or \BULLET therefore starts from the pen
 * left by the previous \MOVETO, \LINETO or text. The measuring walks change font_ as they pass
 * codes, so DrawText saves the font and restores it. Every position goes through ToPixels:
 * relative units scaled by UnitX or LineHeight per 100, rounded half to even, then shifted by the
 * origin.
 */
#include "graphs/model/RelTextEngine.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/text/SameText.h"
#include "core/text/SysUtils.h"

namespace quelvin {

namespace {

// Every code is a backslash and one character; for bold, italic and size, the upper-case letter
// turns on or grows and the lower-case one turns off or shrinks.
constexpr std::array<std::pair<std::string_view, char>, 10> MarkupCodes = {{
    {"\\b", RelBoldOff},
    {"\\B", RelBoldOn},
    {"\\i", RelItalicOff},
    {"\\I", RelItalicOn},
    {"\\f", RelSmaller},
    {"\\F", RelLarger},
    {"\\l", RelLineStart},
    {"\\+", RelDown},
    {"\\-", RelUp},
    {"\\x", RelNextLine},
}};

// Every occurrence of `from`, left to right without overlaps, becomes `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        const size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // The search resumes after the match, so replaced text is not rescanned: "aaa" with "aa"
        // becomes one replacement followed by "a".
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

// Every field other than Op and At keeps its default.
TRelCommand MoveCommand(TPoint at) {
    TRelCommand command;
    command.Op = TRelOp::MoveTo;
    command.At = at;
    return command;
}

}  // namespace

std::string TranslateMarkup(std::string_view text) {
    std::string out(text);
    // Each code is one pass over the whole text, producing a new string.
    for (const auto& [code, byte] : MarkupCodes) out = ReplaceAll(out, code, std::string_view(&byte, 1));
    return out;
}

void TRelTextEngine::SetFontSize(int size) {
    font_.Size = size;
    // LineHeight follows the height of 'X' at the new size in the current bold and italic.
    LineHeight = metrics_->Height('X', font_);
}

// With UnitX 50, x 150 gives 75.0, so 75; x 5 gives 2.5, which rounds to 2; with LineHeight 13, y
// 50 gives 6.5, so 6.
void TRelTextEngine::ToPixels(int32_t x, int32_t y, int32_t& px, int32_t& py) const {
    // The products are formed in 64 bits, so they never wrap; the quotient rounds half to even.
    const double qx = static_cast<double>(int64_t{x} * UnitX) / 100.0;
    const double qy = static_cast<double>(int64_t{y} * LineHeight) / 100.0;
    px = static_cast<int32_t>(RoundHalfEven(qx) + OriginX);
    py = static_cast<int32_t>(RoundHalfEven(qy) + OriginY);
}

TPoint TRelTextEngine::ToPixels(int32_t x, int32_t y) const {
    TPoint p;
    ToPixels(x, y, p.x, p.y);
    return p;
}

// True for all six style and size bytes, so the callers skip them as characters.
bool TRelTextEngine::ApplyFontCode(char ch, TRelFont& font) {
    switch (ch) {
        case RelBoldOff:
            font.Bold = false;
            return true;
        case RelBoldOn:
            font.Bold = true;
            return true;
        case RelItalicOff:
            font.Italic = false;
            return true;
        case RelItalicOn:
            font.Italic = true;
            return true;
        case RelSmaller:
            // A font of 0 points does not exist here; the smallest is 1.
            if (font.Size > 1) --font.Size;
            return true;
        case RelLarger:
            ++font.Size;
            return true;
        default:
            return false;
    }
}

bool TRelTextEngine::IsMovementCode(char ch) {
    return ch == RelLineStart || ch == RelDown || ch == RelUp || ch == RelNextLine;
}

// The codes passed on the way change font_ before the characters that follow are measured. An
// empty text gives 0.
int TRelTextEngine::TextHeightOf(std::string_view text) {
    int height = 0;
    for (const char ch : TranslateMarkup(text)) {
        if (ApplyFontCode(ch, font_) || IsMovementCode(ch)) continue;
        height = std::max(height, metrics_->Height(ch, font_));
    }
    return height;
}

int TRelTextEngine::TextWidthOf(std::string_view text) {
    int width = 0;
    for (const char ch : TranslateMarkup(text)) {
        if (ApplyFontCode(ch, font_) || IsMovementCode(ch)) continue;
        // The advances add up across the whole text, including line moves.
        width += metrics_->Advance(ch, font_);
    }
    return width;
}

std::vector<TRelCommand> TRelTextEngine::DrawText(int32_t x, int32_t y, std::string_view text) {
    std::vector<TRelCommand> out;
    const TRelFont saved = font_;
    int32_t px = 0;
    int32_t py = 0;
    ToPixels(x, y, px, py);
    int32_t lineStart = px;
    // The first MoveTo holds the start before the alignment shift.
    out.push_back(MoveCommand({px, py}));

    const int textHeight = TextHeightOf(text);
    // Both measures start from the caller's font: a style or size code left open by the first walk would
    // otherwise change the width, and an aligned text would miss its x.
    font_ = saved;
    const int textWidth = TextWidthOf(text);
    const std::string translated = TranslateMarkup(text);
    font_ = saved;

    // Centred, a width of 41 moves the start 20 pixels left (integer division).
    if (Alignment == 1)
        px -= textWidth / 2;
    else if (Alignment == 2)
        px -= textWidth;

    // The first glyph is shifted by half the difference between the font's 'X' height and the
    // text's tallest character. With 14 and 12, py -= RoundHalfEven(-1.0), so it moves down one
    // pixel.
    int previousHeight = textHeight;
    for (const char ch : translated) {
        if (ApplyFontCode(ch, font_)) continue;
        switch (ch) {
            case RelLineStart:
                lineStart = px;
                continue;
            case RelDown:
                // RelDown and RelUp move one pixel, not a line; these cases fall through to a
                // MoveTo at the new pen.
                ++py;
                break;
            case RelUp:
                --py;
                break;
            case '\n':
                py += LineHeight;
                break;
            case '\r':
                px = lineStart;
                break;
            case RelNextLine:
                px = lineStart;
                py += LineHeight;
                break;
            default: {
                // Characters of different sizes share a common middle: a grown font moves up.
                const int height = metrics_->Height('X', font_);
                py -= static_cast<int32_t>(RoundHalfEven(static_cast<double>(height - previousHeight) / 2.0));
                previousHeight = height;
                TRelCommand glyph;
                glyph.Op = TRelOp::Glyph;
                glyph.At = {px, py};
                glyph.Ch = ch;
                glyph.Font = font_;
                out.push_back(glyph);
                px += metrics_->Advance(ch, font_);
                continue;
            }
        }
        out.push_back(MoveCommand({px, py}));
    }
    // The pen stays where the text ended, for a following \RECTANGLE or \BULLET.
    pen_ = {px, py};
    font_.Bold = false;
    font_.Italic = false;
    font_.Size = saved.Size;
    return out;
}

std::vector<TRelCommand> TRelTextEngine::DrawItem(const TTextRec& item) {
    // Upper-cased, so "\moveto" matches too. Style bit 1 gives pen width 2 here and bold for a
    // text; bit 2 gives italic.
    const std::string command = AsciiUpper(item.Text);
    const int penWidth = (item.Style & 1) != 0 ? 2 : 1;
    TRelCommand out;
    out.PenWidth = penWidth;
    if (command == "\\MOVETO") {
        pen_ = ToPixels(item.X, item.Y);
        return {MoveCommand(pen_)};
    }
    if (command == "\\LINETO") {
        pen_ = ToPixels(item.X, item.Y);
        out.Op = TRelOp::LineTo;
        out.At = pen_;
        return {out};
    }
    if (command == "\\RECTANGLE") {
        const TPoint corner = ToPixels(item.X, item.Y);
        out.Op = TRelOp::Rectangle;
        // The rectangle spans from the pen to the given corner; the pen does not move.
        out.Box = {pen_.x, pen_.y, corner.x, corner.y};
        return {out};
    }
    if (command == "\\BULLET") {
        // The radii are pixels, not relative units.
        out.Op = TRelOp::Bullet;
        // With the pen at (100, 50) and X = Y = 3, the box is 97, 47, 103, 53.
        out.Box = {pen_.x - item.X, pen_.y - item.Y, pen_.x + item.X, pen_.y + item.Y};
        return {out};
    }
    SetBold((item.Style & 1) != 0);
    SetItalic((item.Style & 2) != 0);
    Alignment = item.Alignment;
    // Doubled backslashes become single ones before DrawText translates the markup.
    return DrawText(item.X, item.Y, ReplaceAll(item.Text, "\\\\", "\\"));
}

std::vector<TRelCommand> TRelTextEngine::DrawItems(std::span<const TTextRec> items) {
    std::vector<TRelCommand> out;
    for (const TTextRec& item : items) {
        // Engine state carries from item to item: pen, font size, bold, italic and alignment.
        const std::vector<TRelCommand> one = DrawItem(item);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

}  // namespace quelvin
