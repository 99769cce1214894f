// The readings graph as the other half of the readings grid: the time cursor follows the selected row and
// the graph scrolls to it, a drag on the graph selects rows (or draws a caliper), the paint handler and the
// legend beside the graph, and what a restore of the application draws again.
#include "ui/MainWindow.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/ImageBox.h"
#include "graphs/ScrollBoxExt.h"
#include "graphs/TimeGraphPainters.h"
#include "graphs/TimeGraphView.h"
#include "platform/SlotGuard.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Color.h"
#include "ui/main/LegendItem.h"
#include "ui/main/ReadingsGridDelegate.h"
#include "ui/review/ReadingsViewRules.h"
#include "ui/widgets/ModelGrid.h"
#include "ui_MainWindow.h"

#include <QEvent>
#include <QScopeGuard>
#include <QScrollBar>

#include <algorithm>
#include <functional>

namespace quelvin {

namespace {

// Runs `paint` on a picture box's canvas before the box shows its picture, so it draws in its own paint.
class PaintBeforeShowing : public QObject {
public:
    // The filter is a Qt child of the box and is deleted with it, so the bare new in
    // ConnectReadingsView needs no other owner.
    PaintBeforeShowing(TImageBox* box, std::function<void(Canvas&)> paint)
        : QObject(box), box_(box), paint_(std::move(paint)) {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Zero-size boxes are skipped; the event is never consumed (false is returned), so the box
        // still shows its picture after paint_ has drawn on it.
        if (watched == box_ && event->type() == QEvent::Paint && box_->width() > 0 && box_->height() > 0)
            Guarded([this] { paint_(box_->PictureCanvas()); })();
        return false;
    }

private:
    TImageBox* box_;
    std::function<void(Canvas&)> paint_;
};

// The legend's entries: colour index of the graph's table and the text naming it.
struct LegendEntry {
    int Color;
    int Text;
};
// Each entry pairs an index into TGraphColors with a resource string number; the legend draws them
// in this order.
constexpr LegendEntry kLegend[] = {{0, 510}, {6, 325}, {7, 268}, {1, 511}, {2, 512}};

}  // namespace

void TfrmMain::ConnectReadingsView() {
    ModelGrid* grid = GridTabularData();
    // The delegate is parented to the grid, which owns it.
    grid->setItemDelegate(new ReadingsGridDelegate(*this, grid));
    connect(grid, &ModelGrid::SelectCell, this,
            Guarded([this](int column, int row) { gridTabularDataSelectCell(column, row); }));
    connect(grid, &ModelGrid::ClickCell, this,
            Guarded([this](int column, int row) { gridTabularDataClickCell(column, row); }));
    connect(grid, &ModelGrid::DblClickCell, this,
            Guarded([this](int column, int row) { gridTabularDataDblClickCell(column, row); }));

    TimeGraphView* graph = GraphBP()->Graph;
    graph->SetPaintHandler([this](Canvas& canvas) { BPGraphPaint(canvas); });
    connect(graph, &TimeGraphView::MouseDown, this,
            Guarded([this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
                BPGraphMouseDown(button, modifiers, x, y);
            }));
    connect(graph, &TimeGraphView::MouseMove, this,
            Guarded([this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y) {
                BPGraphMouseMove(buttons, modifiers, x, y);
            }));
    connect(graph, &TimeGraphView::MouseUp, this,
            Guarded([this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
                GraphBPGraphMouseUp(button, modifiers, x, y);
            }));
    // Each paint on the calipers tab calls this hook to select the caliper's range again.
    PaintReselectHook = [this] { ReselectCaliperRange(); };
    new PaintBeforeShowing(ui->BPGraphLegend, [this](Canvas& canvas) { BPGraphLegendPaint(canvas); });
}

void TfrmMain::MoveCursorToRow(TFrameGraph& frame, int /*column*/, int row) {
    TTimeGraph& graph = frame.Graph->Graph();
    // Grid row n shows reading n-1: row 1 is reading 0; the header and rows past the last reading
    // are ignored.
    if (row < 1 || row > graph.ReadingCount()) return;
    try {
        const TDateTime t = graph.XToTime(graph.ReadingX(row - 1));
        graph.SetTimeCursorStart(t);
        ScrollGraphTo(frame, t);
    } catch (const std::exception&) {
        // A reading without a place on the graph leaves the cursor where it was.
    }
}

void TfrmMain::ScrollGraphTo(TFrameGraph& frame, TDateTime t) {
    QScrollBar* bar = frame.Scroller->horizontalScrollBar();
    TTimeGraph& graph = frame.Graph->Graph();
    // ScrolledGraphPosition works out the new bar value from the current one, its maximum, the
    // visible width and the time, mapping pixel columns to times through the graph; an unchanged
    // value means no scroll and no repaint.
    const int position = ScrolledGraphPosition(bar->value(), bar->maximum(), frame.Scroller->width(), t,
                                               [&graph](int column) { return graph.XToTime(column); });
    if (position == bar->value()) return;
    bar->setValue(position);
    frame.Graph->Repaint();
}

void TfrmMain::CursorToSelectedRow() {
    TTimeGraph& graph = GraphBP()->Graph->Graph();
    // Clears the suppression a caliper drag sets in BPGraphMouseMove, so the cursor shows again.
    graph.SuppressTimeCursor = false;
    graph.SetTimeCursor(true);
    const int row = GridTabularData()->Row();
    if (row < 1 || row > graph.ReadingCount()) return;
    graph.SetTimeCursorStart(graph.get_prs_time(row - 1));
}

// The cursor is taken off while the picture is drawn and put back over it; painting errors leave what was
// drawn so far.
void TfrmMain::BPGraphPaint(Canvas& canvas) {
    TTimeGraph& graph = GraphBP()->Graph->Graph();
    // The selection is reset with -1 bounds before every paint.
    graph.SetSelection(-1, -1, false);
    const TDateTime cursor = graph.TimeCursorStart();
    graph.SetTimeCursorStart(0);
    const auto restore = qScopeGuard([&graph, cursor] { graph.SetTimeCursorStart(cursor); });
    try {
        graph.WhiteCoat = ui->cbEnableWhiteCoatAnalysis->isChecked();
        // Graph type 2 draws bars; any other stored value draws lines, and the grid is drawn over
        // either.
        if (ConfigFile().GetGraphType() == 2)
            PaintBarGraph(graph, canvas);
        else
            PaintLineGraph(graph, canvas);
        PaintGrid(graph, canvas);
        // The caliper range is selected again only while the calipers tab is in front.
        if (ui->pageGraphControls->currentWidget() == ui->tabCalipers && PaintReselectHook)
            PaintReselectHook();
    } catch (const std::exception&) {
        // Ignored: the picture keeps what was drawn.
    }
}

void TfrmMain::BPGraphMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
    // In caliper mode the pressed column becomes the drag anchor; otherwise the anchor is cleared
    // and an open comment edit is closed, moving the grid back to column 0 with row selection so a
    // drag selects rows instead of editing.
    if (InCaliperMode()) {
        DragAnchor = x;
    } else {
        DragAnchor = -1;
        ModelGrid* grid = GridTabularData();
        if (grid->Col() == CommentColumn()) {
            grid->EndEdit();
            grid->SetCol(0);
            SetGridOption(GridOption::RowSelect, true);
        }
    }
    // The press is handled as a move with that button held, so a click alone selects the nearest
    // reading or sets the cursor.
    BPGraphMouseMove(Qt::MouseButtons(button), modifiers, x, y);
}

// Shift held: only readings whose status is not 0 are taken.
void TfrmMain::BPGraphMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int /*y*/) {
    if (!(buttons & Qt::LeftButton)) return;
    TTimeGraph& graph = GraphBP()->Graph->Graph();
    // The reading nearest the pointer column; a negative result means none and the move is
    // ignored.
    const int32_t reading = graph.NearestReadingOfKind(x, (modifiers & Qt::ShiftModifier) != 0, false);
    if (reading < 0) return;
    if (!InCaliperMode()) {
        ModelGrid* grid = GridTabularData();
        // Reading n is grid row n+1, e.g. reading 4 selects row 5; the grid moves and redraws only
        // when the row differs.
        if (grid->Row() != reading + 1) {
            grid->SetRow(reading + 1);
            grid->ScrollToRow(reading + 1);
            grid->viewport()->update();
        }
        // Outside caliper mode the anchor is dropped so the rest of this move never draws a
        // caliper.
        DragAnchor = -1;
    }
    const TDateTime t = graph.XToTime(graph.ReadingX(reading));
    if (DragAnchor == -1) return;
    // A pointer away from the anchor hides the time cursor and selects from the smaller to the
    // larger column, e.g. anchor 120 and x 80 select 80 to 120, then reports that range; at the
    // anchor only the cursor moves to the reading's time.
    if (x != DragAnchor) {
        graph.SetTimeCursor(false);
        graph.SuppressTimeCursor = true;
        graph.SetSelection(std::min(DragAnchor, x), std::max(DragAnchor, x), true);
        ShowCaliperValues(DragAnchor, x, 0, 0);
    } else if (graph.TimeCursorStart() != t) {
        graph.SetTimeCursorStart(t);
    }
}

void TfrmMain::GraphBPGraphMouseUp(Qt::MouseButton /*button*/, Qt::KeyboardModifiers /*modifiers*/, int x,
                                   int y) {
    if (InCaliperMode()) FinishCaliperDrag(x, y);
}

void TfrmMain::BPGraphLegendPaint(Canvas& canvas) {
    // Starts from the default colours, then ConfigFile's GetGraphColors fills in the configured
    // ones.
    TGraphColors colors = DefaultGraphColors;
    ConfigFile().GetGraphColors(colors);
    // The legend is first filled with its widget's own background colour, and the entries are then
    // drawn with a clear brush and font colour 0.
    canvas.SetBrush({FromQColor(ui->BPGraphLegend->palette().color(ui->BPGraphLegend->backgroundRole())),
                     BrushStyle::Solid});
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.SetFontColor(0);
    canvas.SetTextAlign(TextAlignH::Left, TextAlignV::Top);
    int y = canvas.TextHeight("X");
    for (const LegendEntry& entry : kLegend) {
        // Without a resource library the captions are empty and only the colour items are drawn.
        const std::string caption = ResourceObject != nullptr ? ResourceObject->GetString(entry.Text) : "";
        DrawLegendItem(canvas, 5, y, caption, colors[static_cast<size_t>(entry.Color)]);
    }
}

void TfrmMain::AppRestore() {
    GraphBP()->Graph->Repaint();
    const int row = GridHourlyAvgs()->Row();
    // Hourly-grid rows from 4 on are shifted down by 3 before MoveCursorToRow, e.g. row 4 puts the
    // cursor on the hourly graph's first reading; lower rows move no cursor.
    if (row >= 4) MoveCursorToRow(*HourlyAvgs(), 1, row - 3);
    HourlyAvgs()->Graph->Repaint();
    CursorToSelectedRow();
    if (InCaliperMode()) FenceCaliperPointer();
}

}  // namespace quelvin
