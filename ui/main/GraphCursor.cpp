/*
 * Places a graph frame's time cursor on the reading of a grid row and pages the frame's scroll box
 * until a given time shows. MoveCursorToRow sets the cursor and then calls ScrollGraphTo.
 */
#include "ui/main/GraphCursor.h"

#include "graphs/FrameGraph.h"
#include "graphs/ScrollBoxExt.h"
#include "graphs/TimeGraphView.h"
#include "ui/review/ReadingsViewRules.h"

#include <QScrollBar>

namespace quelvin {

void MoveCursorToRow(TFrameGraph& frame, int /*column*/, int row) {
    TTimeGraph& graph = frame.Graph->Graph();
    // Row 0 is the header, so row n is reading n-1. For example, row 1 is reading 0, and a row
    // past ReadingCount is ignored.
    if (row < 1 || row > graph.ReadingCount()) return;
    try {
        const TDateTime t = graph.XToTime(graph.ReadingX(row - 1));
        graph.SetTimeCursorStart(t);
        ScrollGraphTo(frame, t);
    } catch (const std::exception&) {
        // A reading without a place on the graph leaves the cursor where it was.
    }
}

void ScrollGraphTo(TFrameGraph& frame, TDateTime t) {
    QScrollBar* bar = frame.Scroller->horizontalScrollBar();
    TTimeGraph& graph = frame.Graph->Graph();
    // ScrolledGraphPosition takes the current scroll value, its maximum, the visible width and a
    // column-to-time mapping, and returns the new scroll value.
    const int position = ScrolledGraphPosition(bar->value(), bar->maximum(), frame.Scroller->width(), t,
                                               [&graph](int column) { return graph.XToTime(column); });
    // An unchanged position skips both the scroll and the repaint.
    if (position == bar->value()) return;
    bar->setValue(position);
    frame.Graph->Repaint();
}

}  // namespace quelvin
