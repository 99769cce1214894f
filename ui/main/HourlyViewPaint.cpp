// The hourly-average graph: its painting in the compare mode, its legend and the mouse that moves the cursor
// and the grid's row along the hours.
#include "ui/main/HourlyView.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/ImageBox.h"
#include "graphs/TimeGraphPainters.h"
#include "graphs/TimeGraphView.h"
#include "graphs/model/StudyComparison.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Color.h"
#include "ui/main/LegendItem.h"
#include "ui/widgets/ModelGrid.h"

#include <QAbstractButton>

#include <exception>
#include <string>

namespace quelvin {

namespace {

// The legend's entries in their order: the curve, its colour in the graph's table, the text naming it.
struct HourlyLegendEntry {
    TAvgGraphKind Kind;
    int Color;
    int Text;
};
constexpr HourlyLegendEntry kHourlyLegend[] = {
    {agSys, 10, 256}, {agDia, 11, 257}, {agHrt, 12, 325}, {agMAP, 13, 259}, {agPP, 14, 260}, {agPRP, 15, 262},
};

}  // namespace

void HourlyView::ScaleGraph(int mode) {
    TTimeGraph& graph = w_.HourlyAvgs->Graph->Graph();
    graph.MinPrs = mode == cmDifference ? -100 : 0;
    graph.MaxPrs = mode == cmDifference ? 100 : 280;
    w_.HourlyAvgs->SetRightAxis(GetAvgGraphLines().Contains(agPRP));
}

void HourlyView::GraphPaint(Canvas& canvas) {
    TTimeGraph& graph = w_.HourlyAvgs->Graph->Graph();
    const int mode = GetCompareMode();
    try {
        // Also while another window is active (a dialog just closed): the axes paint on their own.
        ScaleGraph(mode);
        if (!w_.HourlyAvgs->isActiveWindow()) {
            PaintHourlyAverages(graph, canvas, mode);
            PaintGrid(graph, canvas);
            return;
        }
        graph.WhiteCoat = w_.cbEnableWhiteCoatAnalysis->isChecked();
        const TDateTime cursor = graph.TimeCursorStart();
        graph.SetTimeCursorStart(0);
        graph.AvgGraphLines = GetAvgGraphLines();
        PaintLegend();
        PaintHourlyAverages(graph, canvas, mode);
        PaintGrid(graph, canvas);
        w_.HourlyAvgs->AxisPaint();
        graph.SetTimeCursorStart(cursor);
    } catch (const std::exception&) {
        // A graph that cannot be mapped paints what it could; the next repaint tries again.
    }
}

void HourlyView::PaintLegend() {
    TImageBox& box = *w_.HourlyAvgLegend;
    Canvas& canvas = box.PictureCanvas();
    canvas.SetBrush({FromQColor(box.palette().color(box.backgroundRole())), BrushStyle::Solid});
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    canvas.SetBrushStyle(BrushStyle::Clear);
    TGraphColors colors;
    settings_.GetGraphColors(colors);
    canvas.SetTextAlign(TextAlignH::Left, TextAlignV::Top);
    const TAvgGraph lines = GetAvgGraphLines();
    int y = canvas.TextHeight("X");
    for (const HourlyLegendEntry& entry : kHourlyLegend)
        if (lines.Contains(entry.Kind))
            DrawLegendItem(canvas, 5, y, GetResourceString(entry.Text),
                           colors[static_cast<std::size_t>(entry.Color)]);
    box.update();
}

// A press and a drag with the left button alike.
void HourlyView::GraphMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x) {
    if (!(buttons & Qt::LeftButton)) return;
    TTimeGraph& graph = w_.HourlyAvgs->Graph->Graph();
    const int r = graph.NearestReadingOfKind(x, (modifiers & Qt::ShiftModifier) != 0, false);
    if (r < 0) return;
    const TDateTime t = graph.XToTime(graph.ReadingX(r));
    if (graph.TimeCursorStart() != t) graph.SetTimeCursorStart(t);
    ModelGrid& grid = *w_.GridHourlyAvgs;
    int row = r + ComparisonFirstHourRow;
    if (row >= grid.RowCount()) row = 1;
    if (grid.Row() == row) return;
    grid.SetRow(row);
    grid.ScrollToRow(row);
}

}  // namespace quelvin
