// The readings view's graph as the other half of the readings grid: the time cursor follows the selected row,
// a drag on the graph selects rows (or draws a caliper), the key that ends a caliper drag, the paint handler,
// the legend beside the graph and the context menu of both.
#include "ui/main/ReadingsView.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/ImageBox.h"
#include "graphs/TimeGraphPainters.h"
#include "graphs/TimeGraphView.h"
#include "platform/SlotGuard.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Color.h"
#include "ui/main/LegendItem.h"
#include "ui/widgets/ModelGrid.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>

#include <algorithm>

namespace quelvin {

namespace {

// The legend's entries: colour index of the graph's table and the text naming it.
struct LegendEntry {
    int Color;
    int Text;
};
constexpr LegendEntry kLegend[] = {{0, 510}, {6, 325}, {7, 268}, {1, 511}, {2, 512}};

}  // namespace

void ReadingsView::ConnectGraph() {
    TimeGraphView* graph = w_.GraphBP->Graph;
    graphView_ = graph;
    graph->SetPaintHandler([this](Canvas& canvas) { GraphPaint(canvas); });
    connect(graph, &TimeGraphView::MouseDown, this,
            Guarded([this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
                GraphMouseDown(button, modifiers, x, y);
            }));
    connect(graph, &TimeGraphView::MouseMove, this,
            Guarded([this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y) {
                GraphMouseMove(buttons, modifiers, x, y);
            }));
    connect(graph, &TimeGraphView::MouseUp, this,
            Guarded([this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
                GraphMouseUp(button, modifiers, x, y);
            }));
    connect(graph, &TimeGraphView::ContextPopup, this,
            Guarded([this, graph](int x, int y) { PopupAt(graph, QPoint(x, y)); }));
    // The legend draws on its picture in the box's own paint, just before the box shows it.
    w_.BPGraphLegend->installEventFilter(this);
}

bool ReadingsView::eventFilter(QObject* watched, QEvent* event) {
    TImageBox* box = w_.BPGraphLegend;
    if (watched == box && event->type() == QEvent::Paint && box->width() > 0 && box->height() > 0)
        Guarded([this, box] { LegendPaint(box->PictureCanvas()); })();
    return false;
}

void ReadingsView::PopupAt(QWidget* widget, QPoint pos) {
    UpdatePopupMenu();
    w_.BPGraphPopupMenu->popup(widget->mapToGlobal(pos));
}

void ReadingsView::CursorToSelectedRow() {
    TTimeGraph& graph = w_.GraphBP->Graph->Graph();
    graph.SuppressTimeCursor = false;
    graph.SetTimeCursor(true);
    const int row = w_.GridTabularData->Row();
    if (row < 1 || row > graph.ReadingCount()) return;
    graph.SetTimeCursorStart(graph.get_prs_time(row - 1));
}

// A character or Escape ends the drag as an empty range; Shift and the other keys that type nothing do not
// (Shift is part of the drag gesture).
bool ReadingsView::KeyPreview(int key, Qt::KeyboardModifiers) {
    if (!services_->InCaliperMode()) return false;
    const bool character = key < Qt::Key_Escape;  // Qt's codes of keys that type a character
    const bool typing = key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                        key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!character && !typing) return false;
    dragAnchor_ = -1;
    services_->FinishCaliperDrag(-1, 0);
    return true;
}

// The cursor is taken off while the picture is drawn and put back over it; painting errors leave what was
// drawn so far.
void ReadingsView::GraphPaint(Canvas& canvas) {
    TTimeGraph& graph = w_.GraphBP->Graph->Graph();
    graph.SetSelection(-1, -1, false);
    const TDateTime cursor = graph.TimeCursorStart();
    graph.SetTimeCursorStart(0);
    const auto restore = qScopeGuard([&graph, cursor] { graph.SetTimeCursorStart(cursor); });
    try {
        graph.WhiteCoat = w_.cbEnableWhiteCoatAnalysis->isChecked();
        if (settings_.GetGraphType() == 2)
            PaintBarGraph(graph, canvas);
        else
            PaintLineGraph(graph, canvas);
        PaintGrid(graph, canvas);
        if (w_.pageGraphControls->currentWidget() == w_.tabCalipers) services_->ReselectCaliperRange();
    } catch (const std::exception&) {
        // Ignored: the picture keeps what was drawn.
    }
}

void ReadingsView::GraphMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
    if (services_->InCaliperMode()) {
        dragAnchor_ = x;
    } else {
        dragAnchor_ = -1;
        ModelGrid* grid = w_.GridTabularData;
        if (grid->Col() == CommentColumn()) {
            grid->EndEdit();
            grid->SetCol(0);
            SetGridOption(GridOption::RowSelect, true);
        }
    }
    GraphMouseMove(Qt::MouseButtons(button), modifiers, x, y);
}

// Shift held: only readings whose status is not 0 are taken.
void ReadingsView::GraphMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x,
                                  int /*y*/) {
    if (!(buttons & Qt::LeftButton)) return;
    TTimeGraph& graph = w_.GraphBP->Graph->Graph();
    const int32_t reading = graph.NearestReadingOfKind(x, (modifiers & Qt::ShiftModifier) != 0, false);
    if (reading < 0) return;
    if (!services_->InCaliperMode()) {
        ModelGrid* grid = w_.GridTabularData;
        if (grid->Row() != reading + 1) {
            grid->SetRow(reading + 1);
            grid->ScrollToRow(reading + 1);
            grid->viewport()->update();
        }
        dragAnchor_ = -1;
    }
    const TDateTime t = graph.XToTime(graph.ReadingX(reading));
    if (dragAnchor_ == -1) return;
    if (x != dragAnchor_) {
        graph.SetTimeCursor(false);
        graph.SuppressTimeCursor = true;
        graph.SetSelection(std::min(dragAnchor_, x), std::max(dragAnchor_, x), true);
        services_->ShowCaliperValues(dragAnchor_, x);
    } else if (graph.TimeCursorStart() != t) {
        graph.SetTimeCursorStart(t);
    }
}

// The release ends a caliper drag: the anchor goes to the caliper page and the view has none.
void ReadingsView::GraphMouseUp(Qt::MouseButton /*button*/, Qt::KeyboardModifiers /*modifiers*/, int x,
                                int /*y*/) {
    if (!services_->InCaliperMode()) return;
    const int anchor = dragAnchor_;
    dragAnchor_ = -1;
    services_->FinishCaliperDrag(anchor, x);
}

void ReadingsView::LegendPaint(Canvas& canvas) {
    TGraphColors colors = DefaultGraphColors;
    settings_.GetGraphColors(colors);
    TImageBox* box = w_.BPGraphLegend;
    canvas.SetBrush({FromQColor(box->palette().color(box->backgroundRole())), BrushStyle::Solid});
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.SetFontColor(0);
    canvas.SetTextAlign(TextAlignH::Left, TextAlignV::Top);
    int y = canvas.TextHeight("X");
    for (const LegendEntry& entry : kLegend) {
        const std::string caption = ResourceObject != nullptr ? ResourceObject->GetString(entry.Text) : "";
        DrawLegendItem(canvas, 5, y, caption, colors[static_cast<size_t>(entry.Color)]);
    }
}

}  // namespace quelvin
