#pragma once
// The margins of the main window's two graph frames, which the report's graphs on paper scale: one home, so
// that the screen and the paper keep the same layout.

#include <cstdint>

namespace quelvin {

// Margins of a graph frame in pixels, between the axis area's edges and the plot.
struct GraphFrameMargins {
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t Top = 0;
    int32_t Bottom = 0;
    friend bool operator==(const GraphFrameMargins&, const GraphFrameMargins&) = default;
};

// The readings graph and the hourly graph.
inline constexpr GraphFrameMargins ReadingsFrameMargins{64, 0, 30, 40};
inline constexpr GraphFrameMargins HourlyFrameMargins{64, 40, 30, 40};

}  // namespace quelvin
