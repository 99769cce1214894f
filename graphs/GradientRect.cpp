/*
 * Fills a rectangle with a horizontal fade between two colours, one solid one-pixel column at a
 * time. Each of the three 8-bit channels is interpolated separately, and the caller's brush is
 * restored at the end.
 */
#include "graphs/GradientRect.h"

#include "core/text/SysUtils.h"
#include "platform/canvas/Canvas.h"

#include <algorithm>

namespace quelvin {

namespace {

// Shift 0, 8 or 16 picks the low, middle or high byte of the colour value.
int Channel(TColor color, int shift) {
    return static_cast<int>((static_cast<uint32_t>(color) >> shift) & 0xFFu);
}

}  // namespace

void GradientRect(Canvas& canvas, const TRect& rect, TColor first, TColor second) {
    const int64_t width = static_cast<int64_t>(rect.Right) - rect.Left;
    if (width <= 0 || rect.Bottom <= rect.Top) return;
    const CanvasBrush brush = canvas.Brush();
    // Columns outside the picture are skipped, so a band reaching far out costs no more than the picture.
    const int64_t from = std::max<int64_t>(rect.Left, 0);
    const int64_t to = std::min<int64_t>(rect.Right, canvas.Width());
    for (int64_t x = from; x < to; ++x) {
        // Example: with Left 10 and Right 20 (width 10), column 15 has step 5, so a channel going
        // from 0 to 255 gets RoundHalfEven(0 + 255·5/10) = RoundHalfEven(127.5) = 128.
        const auto step = static_cast<double>(x - rect.Left);
        TColor color = 0;
        for (const int shift : {0, 8, 16}) {
            const int a = Channel(first, shift);
            const int b = Channel(second, shift);
            const auto value = RoundHalfEven(a + (b - a) * step / static_cast<double>(width));
            // Only the three lowest bytes are set, because color starts at 0.
            color |= static_cast<TColor>(value << shift);
        }
        canvas.SetBrush({color, BrushStyle::Solid});
        canvas.FillRect(static_cast<int>(x), rect.Top, static_cast<int>(x) + 1, rect.Bottom);
    }
    canvas.SetBrush(brush);
}

}  // namespace quelvin
