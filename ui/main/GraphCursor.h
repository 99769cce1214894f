#pragma once
// The time cursor of a graph frame beside a grid: to a grid row's reading, and the graph paged so that a time
// shows. The readings view and the hourly page both place their graph's cursor this way.

#include "core/text/DateTime.h"

namespace quelvin {

class TFrameGraph;

// The cursor to the reading of grid row `row` (row 0 the header) and the graph paged to it; a row outside
// the graph's readings leaves the cursor where it is. The column does not matter.
void MoveCursorToRow(TFrameGraph& frame, int column, int row);
// The frame's scroll box paged until time `t` shows (repainted when it moved).
void ScrollGraphTo(TFrameGraph& frame, TDateTime t);

}  // namespace quelvin
