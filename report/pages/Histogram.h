#pragma once
// THistogram: a small plotter of one frequency histogram in inches on a picture: a framed plot area with
// ticks and labels, bars in value units and a threshold marker. Every drawing operation moves the painter's
// origin to the plot area's top-left corner and puts it back afterwards. The plans it draws (ticks, bars,
// the widened ranges) are plain functions of their own.

#include "core/settings/ConfigRecords.h"
#include "platform/canvas/Canvas.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace quelvin {

// One bar: its height in y units, width and left edge in x units, pen and brush.
struct THistogramBar {
    int32_t Value = 0;
    int32_t Width = 0;
    int32_t X = 0;
    TColor PenColor = 0;
    TColor BrushColor = 0;
    BrushStyle Style = BrushStyle::Solid;
    bool operator==(const THistogramBar&) const = default;
};

// A value range of an axis, both ends included.
struct HistogramRange {
    int32_t Min = 0;
    int32_t Max = 0;
    bool operator==(const HistogramRange&) const = default;
};

// The x range of a histogram from its rounded extremes: at least 140 units wide, the low end moved down by
// half the missing span and then to a multiple of 20, never below 0. A range whose low end lies above its
// high end (a test without valid readings) is 60-200.
HistogramRange WidenHistogramRange(int32_t axisMin, int32_t axisMax);

// One tick of an axis, in value units.
struct HistogramTick {
    int32_t Value = 0;
    bool Major = false;
    bool Labelled = false;
    bool operator==(const HistogramTick&) const = default;
};

// Major ticks every 10 units from min up to max (labelled at multiples of `labelEvery`), each followed by
// its minor ticks at value + 10 k / (divisions + 1), k = 1 .. divisions; the first minor tick beyond max
// (`stopAtMax`: at or beyond) ends that major tick's minors.
std::vector<HistogramTick> HistogramTicks(int32_t min, int32_t max, int32_t divisions, int32_t labelEvery,
                                          bool stopAtMax);

// The label of an x value: the integer itself for divisor 1, else value / divisor with one decimal.
std::string HistogramLabel(int32_t value, int32_t divisor);

// The bars of bins of width 5 (bin k: values 5k+1 .. 5k+5) from xMin while below xMax, each the percentage
// of `total` rounded half to even (0 when total is not above 0, or the bin lies outside the bins). With a
// marker above 0 the bars below it take `belowColor` and the others `aboveColor`; without one, blue.
std::vector<THistogramBar> HistogramBars(const std::array<int32_t, 201>& bins, int32_t total, int32_t xMin,
                                         int32_t xMax, int32_t marker, TColor belowColor, TColor aboveColor);

// Blue in R + 256 G + 65536 B: the marker and the bars of a histogram without a threshold.
inline constexpr TColor HistogramBlue = 0xFF0000;

class THistogram {
public:
    // The picture's font: a small sans-serif.
    static constexpr const char* FontName = "Arial";
    static constexpr int FontSize = 7;

    THistogram() = default;

    // The painter (active on a QImage) to draw on, or none; the pixels per inch come from its device.
    void SetCanvas(QPainter* painter);
    QPainter* GetCanvas() const { return canvas_; }

    int InchToPixelX(double inches) const;
    int InchToPixelY(double inches) const;
    // Pixel column and row of a value inside the plot area; 0 when the axis's two limits are equal.
    int ValueToX(int32_t value) const;
    int ValueToY(int32_t value) const;

    // Frame, ticks and labels; nothing without a canvas.
    void DrawAxes();
    // Nothing without a canvas or for a bar of value 0.
    void DrawBar(const THistogramBar& bar);
    // The marker line from the y minimum to the y maximum; nothing without a canvas, without a marker
    // above 0, or with the marker outside the x range.
    void DrawMarker(TColor color);

    // Plot area in inches from the canvas origin.
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    int32_t YMinimum = 0;
    int32_t YMaximum = 100;
    int32_t XMinimum = 0;
    int32_t XMaximum = 0;
    int32_t YMinorDivisions = 1;
    int32_t XMinorDivisions = 1;
    // The x value of the threshold marker; none when not above 0.
    int32_t Marker = 0;
    double MajorTick = 0.05;
    double MinorTick = 0.025;
    int32_t PixelsPerInchX = 0;
    int32_t PixelsPerInchY = 0;
    int32_t XLabelDivisor = 1;

private:
    // The canvas over the painter moved to the plot area's corner; the painter is put back when it ends.
    class OriginScope;
    int WidthPixels() const { return InchToPixelX(Width); }
    int HeightPixels() const { return InchToPixelY(Height); }

    QPainter* canvas_ = nullptr;
};

}  // namespace quelvin
