/*
 * Builds the graph frame from a panel that holds an axis box and, over it, a scroll box containing
 * the time-graph view, and keeps their sizes in step. The axis box paints the axes into its own
 * image on every paint event, with the geometry, title and flags the frame supplies. The frame can
 * instead paint straight onto an assigned canvas. Mouse moves over the axis box are sorted by
 * HitAxis: a drag with the left button held changes the view's width or height, a double click
 * fits it back to the viewport, and scroll changes repaint the axes.
 */
#include "graphs/FrameGraph.h"

#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/text/CharSet.h"
#include "graphs/AxisPaint.h"
#include "graphs/ScrollBoxExt.h"
#include "graphs/TimeGraphView.h"
#include "platform/Panel.h"
#include "platform/TextCodec.h"
#include "platform/canvas/Canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <exception>

namespace quelvin {

namespace {

TPoint ToPoint(QPoint p) {
    return {p.x(), p.y()};
}

}  // namespace

// Opaque because paintEvent covers every pixel with the image. Mouse tracking lets moves without a
// button reach AxisMouseMove, so the cursor and tooltip follow the pointer.
TAxisBox::TAxisBox(TFrameGraph& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::SizeVerCursor);
}

// The whole box is drawn anew each time, whatever part Qt asks for, so the picture always holds all of it.
void TAxisBox::paintEvent(QPaintEvent* /*event*/) {
    // A new image is made only when the size changed. At a zero size the image is null and nothing
    // is painted into it.
    if (picture_.size() != size()) picture_ = QImage(size(), QImage::Format_RGB32);
    if (!picture_.isNull()) {
        // The image takes the widget's DPI, so the canvas font and Geometry work at the screen's
        // scale.
        SetPixelsPerInch(picture_, logicalDpiY());
        picture_.fill(Qt::white);
        Canvas canvas(picture_);
        // Errors, such as a graph the mapping cannot handle, are caught and logged. The white
        // image is still shown.
        try {
            PaintAxes(canvas, frame_.Graph->Graph(), frame_.Geometry(canvas.PixelsPerInch()), frame_.Title(),
                      frame_.NightLine(), frame_.RightAxis());
        } catch (const std::exception& e) {
            LogInfo(std::string("Axis painting failed: ") + e.what());
        } catch (...) {
            LogInfo("Axis painting failed");
        }
    }
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

void TAxisBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    frame_.AxisMouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void TAxisBox::mouseDoubleClickEvent(QMouseEvent* /*event*/) {
    frame_.AxisDblClick();
}

TFrameGraph::TFrameGraph(QWidget* parent) : QWidget(parent) {
    setProperty("kind", "TFrame");
    Background = new TPanel(this);
    Background->setObjectName("Background");
    Background->setFrameShape(QFrame::NoFrame);
    Axis = new TAxisBox(*this, Background);
    Axis->setObjectName("Axis");
    Scroller = new TScrollBoxExt(Background);
    Scroller->setObjectName("Scroller");
    Scroller->OnScrollHorz = [this](QObject* sender, int pos) { ScrollerScrollHorz(sender, pos); };
    Scroller->OnScrollVert = [this](QObject* sender, int pos) { ScrollerScrollVert(sender, pos); };
    // BackgroundResize at the end lays out the children before any resize event arrives.
    Graph = new TimeGraphView;
    Graph->setObjectName("Graph");
    Scroller->setWidget(Graph);
    BackgroundResize();
}

TFrameGraph::~TFrameGraph() = default;

void TFrameGraph::SetTitle(std::string_view title) {
    title_ = TrimBlanksAndControls(title);
    Axis->update();
}

void TFrameGraph::SetNightLine(bool on) {
    nightLine_ = on;
    Axis->update();
}

void TFrameGraph::SetRightAxis(bool on) {
    if (rightAxis_ == on) return;
    rightAxis_ = on;
    Axis->update();
}

AxisGeometry TFrameGraph::Geometry(int32_t ppi) const {
    AxisGeometry g;
    g.Width = Axis->width();
    g.Height = Axis->height();
    g.AxisLeft = AxisLeft;
    g.AxisRight = AxisRight;
    g.AxisTop = AxisTop;
    g.AxisBottom = AxisBottom;
    g.ScrollerWidth = Scroller->width();
    g.ScrollerHeight = Scroller->height();
    g.ScrollX = Scroller->horizontalScrollBar()->value();
    g.ScrollY = Scroller->verticalScrollBar()->value();
    // Only whether the scroll box has a frame is passed on, not the frame's width.
    g.Border = Scroller->frameWidth() > 0;
    g.Ppi = ppi;
    return g;
}

void TFrameGraph::AxisPaint() {
    // Without a canvas the painting is deferred: update only schedules the axis box's next paint
    // event.
    if (canvas_ == nullptr) {
        Axis->update();
        return;
    }
    // Unlike paintEvent, this path lets painting errors reach the caller.
    PaintAxes(*canvas_, Graph->Graph(), Geometry(canvas_->PixelsPerInch()), title_, nightLine_, rightAxis_);
}

void TFrameGraph::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    BackgroundResize();
}

void TFrameGraph::BackgroundResize() {
    Background->setGeometry(rect());
    // One pixel smaller than the panel each way, clamped at 0 for a tiny frame.
    Axis->setGeometry(0, 0, std::max(Background->width() - 1, 0), std::max(Background->height() - 1, 0));
    LayoutScroller();
    // The scroll box is laid out first, because the graph's size below is taken from it. Example:
    // a 200x100 scroll box gives a 196x96 view.
    Graph->move(0, 0);
    Graph->Graph().Left = 0;
    Graph->Graph().Top = 0;
    ResizeGraph(Scroller->width() - 4, Scroller->height() - 4);
}

void TFrameGraph::LayoutScroller() {
    // The scroll positions go back to 0 before the move, so the view starts at its top-left corner
    // after every layout.
    Scroller->horizontalScrollBar()->setValue(0);
    Scroller->verticalScrollBar()->setValue(0);
    const int border = Background->frameWidth();
    // Inside the panel's frame, inset by the margins. Example: an axis box 400 wide with margins
    // 50 and 40 gives a scroll box 310 wide at x = border + 50.
    Scroller->setGeometry(border + AxisLeft, border + AxisTop,
                          std::max(Axis->width() - AxisLeft - AxisRight, 0),
                          std::max(Axis->height() - AxisTop - AxisBottom, 0));
}

void TFrameGraph::ResizeGraph(int width, int height) {
    Graph->resize(std::max(width, 0), std::max(height, 0));
    // FollowSize runs after every resize, so the view sees its new width and height.
    Graph->FollowSize();
}

TDateTime TFrameGraph::VisibleStartTime() const {
    return Graph->Graph().XToTime(Scroller->horizontalScrollBar()->value());
}

TDateTime TFrameGraph::VisibleEndTime() const {
    // The right edge of the viewport in graph pixels: the scroll position plus the viewport width.
    return Graph->Graph().XToTime(Scroller->viewport()->width() + Scroller->horizontalScrollBar()->value());
}

bool TFrameGraph::InLeftAxis(QPoint point) const {
    // Hit tests always use 96 pixels per inch, whatever the screen's.
    return quelvin::InLeftAxis(Geometry(96), ToPoint(point));
}

bool TFrameGraph::InRightAxis(QPoint point) const {
    return quelvin::InRightAxis(Geometry(96), ToPoint(point));
}

bool TFrameGraph::InBottomAxis(QPoint point) const {
    return quelvin::InBottomAxis(Geometry(96), ToPoint(point));
}

// `rect` as Qt keeps it: its right and bottom are the last column and row inside.
bool TFrameGraph::PointInRect(QPoint point, const QRect& rect, bool widen) {
    // Qt's right and bottom are inclusive, so they are made exclusive: QRect(0, 0, 10, 10) has
    // right() 9 and reaches the model as 10.
    return quelvin::PointInRect(ToPoint(point),
                                {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, widen);
}

void TFrameGraph::AxisMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers /*modifiers*/, int x, int y) {
    switch (HitAxis(Geometry(96), {x, y})) {
        case AxisHit::Pressure:
            Axis->setCursor(Qt::SizeVerCursor);
            // Both axes show the same resource string as their tooltip, converted from
            // Windows-1252.
            Axis->setToolTip(FromCp1252(GetResourceString(203)));
            DragPressureAxis(buttons, y);
            break;
        case AxisHit::Time:
            Axis->setCursor(Qt::SizeHorCursor);
            Axis->setToolTip(FromCp1252(GetResourceString(203)));
            DragTimeAxis(buttons, x);
            break;
        case AxisHit::None:
            // Outside the axes the box's own cursor is dropped and the tooltip cleared.
            Axis->unsetCursor();
            Axis->setToolTip(QString());
            break;
    }
}

void TFrameGraph::DragTimeAxis(Qt::MouseButtons buttons, int x) {
    // The cap is the view's maximum width. An unchanged width means no resize and no repaint.
    const int width = Dragged(buttons, lastDragX_, x, Graph->width(), TimeGraphView::MaxWidth);
    if (width == Graph->width()) return;
    ResizeGraph(width, Graph->height());
    Axis->update();
}

void TFrameGraph::DragPressureAxis(Qt::MouseButtons buttons, int y) {
    const int height = Dragged(buttons, lastDragY_, y, Graph->height(), TimeGraphView::MaxHeight);
    if (height == Graph->height()) return;
    ResizeGraph(Graph->width(), height);
    Axis->update();
}

int TFrameGraph::Dragged(Qt::MouseButtons buttons, int& last, int pos, int length, int cap) {
    // Without the left button the drag ends. The -1 makes the next press start a fresh drag, with
    // no jump from an old position.
    if (!(buttons & Qt::LeftButton)) {
        last = -1;
        return length;
    }
    // The first move of a drag only records the position. Later moves let DraggedLength turn the
    // step from last to pos into a new length, limited by cap.
    const int dragged = last != -1 && pos != last ? DraggedLength(length, last, pos, cap) : length;
    last = pos;
    return dragged;
}

void TFrameGraph::AxisDblClick() {
    // The hovered axis is read back from the cursor that AxisMouseMove set. Any other shape only
    // repaints.
    const Qt::CursorShape shape = Axis->cursor().shape();
    if (shape == Qt::SizeHorCursor) {
        Scroller->horizontalScrollBar()->setValue(0);
        Graph->Graph().Left = 0;
        // The width is fitted to the viewport's width, starting from the left edge.
        ResizeGraph(Scroller->viewport()->width(), Graph->height());
    } else if (shape == Qt::SizeVerCursor) {
        Scroller->verticalScrollBar()->setValue(0);
        Graph->Graph().Top = 0;
        ResizeGraph(Graph->width(), Scroller->viewport()->height());
    }
    Axis->update();
}

void TFrameGraph::ScrollerScrollHorz(QObject* /*sender*/, int pos) {
    // The axes follow the scroll offset, so they repaint only when the position really moved.
    if (pos != lastScrollX_) Axis->update();
    lastScrollX_ = pos;
}

void TFrameGraph::ScrollerScrollVert(QObject* /*sender*/, int pos) {
    if (pos != lastScrollY_) Axis->update();
    lastScrollY_ = pos;
}

}  // namespace quelvin
