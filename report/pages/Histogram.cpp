/*
 * Plans and draws one frequency histogram. The free functions work out the widened x range, the
 * tick list, the tick labels and the bars as percentages, all in value units, and THistogram's
 * draw methods turn those plans into pixels. SetCanvas must come first, since it supplies the
 * painter and the pixels per inch that every inch and value conversion uses; without an active
 * painter every draw call returns at once. Each draw call opens an OriginScope, so the coordinates
 * inside it are relative to the plot area's top-left corner.
 */
#include "report/pages/Histogram.h"

#include "core/stats/BPFormulas.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quelvin {

namespace {

// The smallest x span, in value units, that a histogram gets; when WidenHistogramRange widens a
// range, the result is always exactly this wide.
constexpr int32_t kMinSpan = 140;
// Must agree with the bin width the histogram data was counted with, since x / kBinWidth picks the
// bin a bar reads.
constexpr int32_t kBinWidth = 5;
constexpr TColor kBlack = 0;

}  // namespace

HistogramRange WidenHistogramRange(int32_t axisMin, int32_t axisMax) {
    // No valid readings leave the extremes crossed (1000 and 10); they would widen to an axis far right of
    // every marker.
    if (axisMin > axisMax) return {60, 200};
    // The subtraction is done in 64 bits so that extremes near the int32 limits cannot overflow
    // it.
    const int64_t span = static_cast<int64_t>(axisMax) - axisMin;
    if (span >= kMinSpan) return {axisMin, axisMax};
    // Half the missing span comes off the low end, by integer division. For example, 80 to 160 is
    // 60 short, so the low end goes to 50 before it is moved to a multiple of 20.
    const auto lowered = static_cast<int32_t>(axisMin - (kMinSpan - span) / 2);
    const int32_t min = std::max(RoundToMultiple(lowered, -20), 0);
    // The high end is always min + 140, so clamping the low end at 0 shifts the whole range up
    // rather than narrowing it.
    return {min, min + kMinSpan};
}

std::vector<HistogramTick> HistogramTicks(int32_t min, int32_t max, int32_t divisions, int32_t labelEvery,
                                          bool stopAtMax) {
    std::vector<HistogramTick> ticks;
    // The counter is 64-bit so that a step of 10 past a max near the int32 limit cannot wrap
    // around.
    for (int64_t value = min; value <= max; value += 10) {
        const auto v = static_cast<int32_t>(value);
        ticks.push_back({v, true, labelEvery > 0 && v % labelEvery == 0});
        for (int32_t k = 1; k <= divisions; ++k) {
            // Integer division sets the minor ticks: with 3 divisions the minors after 60 fall at
            // 62, 65 and 67; with 1 division at 65; with 0 there are none.
            const int64_t minor = value + 10 * k / (divisions + 1);
            if (minor > max || (stopAtMax && minor == max)) break;
            ticks.push_back({static_cast<int32_t>(minor), false, false});
        }
    }
    return ticks;
}

std::string HistogramLabel(int32_t value, int32_t divisor) {
    if (divisor == 1) return Format("%d", {value});
    // The RPP cell uses divisor 10, so a value of 150 is labelled "15.0".
    return Format("%.1f", {static_cast<double>(value) / divisor});
}

std::vector<THistogramBar> HistogramBars(const std::array<int32_t, 201>& bins, int32_t total, int32_t xMin,
                                         int32_t xMax, int32_t marker, TColor belowColor, TColor aboveColor) {
    std::vector<THistogramBar> bars;
    for (int64_t x = xMin; x < xMax; x += kBinWidth) {
        // Only bins that exist are read; a range reaching past them shows empty bars there.
        const int64_t bin = x / kBinWidth;
        int32_t value = 0;
        // Each bar is its percentage of total, rounded half to even: 3 of 8 readings is 37.5 and
        // shows as 38, while 1 of 8 is 12.5 and shows as 12.
        if (total > 0 && bin >= 0 && bin < static_cast<int64_t>(bins.size()))
            value = static_cast<int32_t>(
                RoundHalfEven(static_cast<double>(bins[static_cast<std::size_t>(bin)]) * 100.0 / total));
        THistogramBar bar;
        bar.Value = value;
        bar.Width = kBinWidth;
        bar.X = static_cast<int32_t>(x);
        bar.PenColor = kBlack;
        // A bar that starts exactly at the marker counts as above it. With a marker of 135, the
        // bar at 130 takes belowColor and the bar at 135 takes aboveColor.
        bar.BrushColor = marker > 0 ? (x < marker ? belowColor : aboveColor) : HistogramBlue;
        bar.Style = BrushStyle::Solid;
        bars.push_back(bar);
    }
    return bars;
}

// Moves the painter's origin to the plot area's top-left corner (both converted with the horizontal pixels
// per inch) and gives a canvas over it in the histogram's font; the painter gets its origin back at the end.
class THistogram::OriginScope {
public:
    explicit OriginScope(const THistogram& histogram) : painter_(*histogram.canvas_) {
        // save must come before translate, so that restore in the destructor undoes exactly this
        // move and nothing else.
        painter_.save();
        painter_.translate(histogram.InchToPixelX(histogram.Left), histogram.InchToPixelX(histogram.Top));
        // The canvas is built after the translation so that all its drawing uses the moved origin.
        canvas_.emplace(painter_);
        canvas_->SetFont(CanvasFont{FontName, FontSize, false, false, kBlack});
        canvas_->SetPenColor(kBlack);
    }
    ~OriginScope() {
        // Teardown runs in reverse order of construction: the canvas over the painter ends before
        // the painter's saved state comes back.
        canvas_.reset();
        painter_.restore();
    }
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;
    Canvas& operator*() { return *canvas_; }
    Canvas* operator->() { return &*canvas_; }

private:
    QPainter& painter_;
    std::optional<Canvas> canvas_;
};

void THistogram::SetCanvas(QPainter* painter) {
    // An inactive painter is treated as none, so every draw method then returns at once; the
    // earlier pixels per inch stay as they were.
    canvas_ = painter != nullptr && painter->isActive() ? painter : nullptr;
    if (canvas_ == nullptr) return;
    // For a QImage the logical DPI comes from the image's own resolution, so the caller must set
    // that resolution before handing over the painter.
    PixelsPerInchX = canvas_->device()->logicalDpiX();
    PixelsPerInchY = canvas_->device()->logicalDpiY();
}

int THistogram::InchToPixelX(double inches) const {
    // For example, 0.3 inch at 96 pixels per inch is 28.8, which rounds to 29 pixels.
    return static_cast<int>(RoundHalfEven(inches * PixelsPerInchX));
}

int THistogram::InchToPixelY(double inches) const {
    return static_cast<int>(RoundHalfEven(inches * PixelsPerInchY));
}

int THistogram::ValueToX(int32_t value) const {
    // Equal limits would divide by zero below.
    if (XMaximum == XMinimum) return 0;
    // With limits 60 to 200 over 280 pixels, the value 130 lands at column 140. Values outside the
    // limits land outside the plot area, below 0 or beyond its width.
    return static_cast<int>(std::trunc((static_cast<double>(value) - XMinimum) * WidthPixels() /
                                       (static_cast<double>(XMaximum) - XMinimum)));
}

int THistogram::ValueToY(int32_t value) const {
    if (YMaximum == YMinimum) return 0;
    const double height = HeightPixels();
    // Rows grow downward, so YMinimum maps to the bottom row and YMaximum to row 0. With limits 0
    // to 100 over 100 pixels, the value 25 is row 75.
    return static_cast<int>(std::trunc(height - height * (static_cast<double>(value) - YMinimum) /
                                                    (static_cast<double>(YMaximum) - YMinimum)));
}

void THistogram::DrawAxes() {
    if (canvas_ == nullptr) return;
    OriginScope canvas(*this);
    const int width = WidthPixels();
    const int height = HeightPixels();
    // Ticks of the x axis run down, those of the y axis to the left.
    const int majorDown = InchToPixelY(MajorTick);
    const int minorDown = InchToPixelY(MinorTick);
    const int majorLeft = InchToPixelX(MajorTick);
    const int minorLeft = InchToPixelX(MinorTick);

    // A clear brush keeps the frame from painting over anything already inside it.
    canvas->SetBrushStyle(BrushStyle::Clear);
    canvas->Rectangle(0, 0, width, height);

    canvas->SetTextAlign(TextAlignH::Centre, TextAlignV::Top);
    // The x ticks are labelled every 20 units; each label hangs centred under its tick's lower
    // end.
    for (const HistogramTick& tick : HistogramTicks(XMinimum, XMaximum, XMinorDivisions, 20, false)) {
        const int x = ValueToX(tick.Value);
        const int length = tick.Major ? majorDown : minorDown;
        canvas->MoveTo(x, height);
        canvas->LineTo(x, height + length);
        if (tick.Labelled) canvas->TextOut(x, height + length, HistogramLabel(tick.Value, XLabelDivisor));
    }

    canvas->SetTextAlign(TextAlignH::Right, TextAlignV::Top);
    // Half the text height lifts each top-aligned y label so that it sits centred on its tick.
    const int halfText = canvas->TextHeight("0") / 2;
    // The y ticks are labelled every 10 units, and stopAtMax keeps a minor tick off the frame's
    // top edge.
    for (const HistogramTick& tick : HistogramTicks(YMinimum, YMaximum, YMinorDivisions, 10, true)) {
        const int y = ValueToY(tick.Value);
        // Labels end twice a major tick's length left of the frame, so they clear the ticks.
        if (tick.Labelled) canvas->TextOut(-2 * majorLeft, y - halfText, HistogramLabel(tick.Value, 1));
        canvas->MoveTo(0, y);
        canvas->LineTo(tick.Major ? -majorLeft : -minorLeft, y);
    }
}

void THistogram::DrawBar(const THistogramBar& bar) {
    // A bar of value 0 would only draw a flat line along the x axis.
    if (canvas_ == nullptr || bar.Value == 0) return;
    OriginScope canvas(*this);
    canvas->SetPen(CanvasPen{bar.PenColor});
    canvas->SetBrush(CanvasBrush{bar.BrushColor, bar.Style});
    // The polygon's outline takes its corners too: columns x .. x + width, rows value .. bottom.
    const int left = ValueToX(bar.X);
    const int right = ValueToX(bar.X + bar.Width);
    const int top = ValueToY(bar.Value);
    const int bottom = ValueToY(YMinimum);
    // Using min and max keeps the rectangle well formed whichever way the two axes map.
    canvas->Rectangle(std::min(left, right), std::min(top, bottom), std::max(left, right) + 1,
                      std::max(top, bottom) + 1);
}

void THistogram::DrawMarker(TColor color) {
    // A marker equal to either x limit is still drawn, on the frame's edge.
    if (canvas_ == nullptr || Marker <= 0 || Marker < XMinimum || Marker > XMaximum) return;
    OriginScope canvas(*this);
    canvas->SetPenColor(color);
    const int x = ValueToX(Marker);
    canvas->MoveTo(x, ValueToY(YMinimum));
    canvas->LineTo(x, ValueToY(YMaximum));
}

}  // namespace quelvin
