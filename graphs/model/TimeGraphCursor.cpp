// The time cursor and the column selection: state machines over the picture that draw only through the
// hooks the paint box installs (an XOR line, an inverted span), so moving them never repaints the graph.

#include <algorithm>

#include "core/text/Exceptions.h"
#include "graphs/model/TimeGraph.h"

namespace quelvin {

// ---- time cursor ----

void TTimeGraph::SetTimeCursorStart(TDateTime t) {
    if (SuppressTimeCursor) return;
    timeCursorStart_ = t;
    SetTimeCursor(t != 0);
}

void TTimeGraph::SetTimeCursor(bool show) {
    if (SuppressTimeCursor) return;
    if (timeCursorStart_ == 0) {
        // The owner repaints: the line is gone with the old picture, so it is forgotten, not erased.
        cursorColumn_ = -1;
        cursorOverTagged_ = 0;
        timeCursor_ = false;
        return;
    }
    try {
        if (cursorColumn_ >= 0) {
            if (cursorHook_) cursorHook_(cursorColumn_, cursorOverTagged_);
            cursorOverTagged_ = 0;
            cursorColumn_ = -1;
        }
        if (show) {
            const int32_t column = TimeToX(timeCursorStart_);
            if (column >= 0) {
                const int32_t reading = NearestReading(column);
                const uint8_t state =
                    reading >= 0 && readingTags_[static_cast<std::size_t>(reading)] != 0 ? 1 : 0;
                if (cursorHook_) cursorHook_(column, state);
                // Only a line that was drawn is remembered, so a later erase never draws a stray one.
                cursorColumn_ = column;
                cursorOverTagged_ = state;
            }
        }
    } catch (...) {
        // A cursor that cannot be drawn is simply not shown.
    }
    timeCursor_ = cursorColumn_ >= 0;
}

// ---- selection ----

void TTimeGraph::SyncSelectionMap() {
    const int32_t columns = std::max(Width, 0);
    if (columns == invertedColumns_) return;
    invertedBits_.resize((static_cast<std::size_t>(columns) + 7) / 8, 0);
    if (columns < invertedColumns_ && columns % 8 != 0) {
        invertedBits_.back() = static_cast<uint8_t>(invertedBits_.back() & ((1u << (columns % 8)) - 1));
    }
    invertedColumns_ = columns;
}

bool TTimeGraph::bit_is_set(int32_t n) const {
    if (n < 0 || n >= Width) throw Exception("bit_is_set() InvertedBits boundry violation.");
    if (n >= invertedColumns_) return false;  // the map grows with the next change
    const auto at = static_cast<std::size_t>(n);
    return (invertedBits_[at / 8] & (1u << (at % 8))) != 0;
}

void TTimeGraph::write_bit(int32_t n, bool value) {
    if (n < 0 || n >= Width) throw Exception("write_bit() InvertedBits boundry violation.");
    SyncSelectionMap();
    const auto at = static_cast<std::size_t>(n);
    const auto mask = static_cast<uint8_t>(1u << (at % 8));
    uint8_t& byte = invertedBits_[at / 8];
    byte = static_cast<uint8_t>(value ? byte | mask : byte & ~mask);
}

void TTimeGraph::InvertSpan(int32_t x0, int32_t x1, bool state) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, std::max(Width, 0) - 1);
    if (x0 > x1) return;
    if (invertHook_) invertHook_(x0, x1);
    for (int32_t n = x0; n <= x1; ++n) write_bit(n, state);
}

void TTimeGraph::SetSelection(int32_t x0, int32_t x1, bool state) {
    SyncSelectionMap();
    if (x0 < 0 && x1 < 0) {
        std::fill(invertedBits_.begin(), invertedBits_.end(), uint8_t{0});
        return;
    }
    // Inverts every run of columns first..last whose bit differs from `wanted` and sets them to it.
    const auto invertRuns = [this](int32_t first, int32_t last, bool wanted) {
        first = std::max(first, 0);
        last = std::min(last, invertedColumns_ - 1);
        int32_t n = first;
        while (n <= last) {
            if (bit_is_set(n) == wanted) {
                ++n;
                continue;
            }
            int32_t end = n;
            while (end + 1 <= last && bit_is_set(end + 1) != wanted) ++end;
            InvertSpan(n, end, wanted);
            n = end + 1;
        }
    };
    // Columns outside the map are clipped to it, so a graph wider than any fixed map selects as well.
    const int32_t first = std::max(x0, 0);
    const int32_t last = std::min(x1, invertedColumns_ - 1);
    invertRuns(0, first - 1, false);
    invertRuns(first, last, state);
    invertRuns(last < 0 ? 0 : last + 1, invertedColumns_ - 1, false);
}

}  // namespace quelvin
