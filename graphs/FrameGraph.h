#pragma once
// The graph frame: a time graph in a scroll box with the pressure axes left and right, the time axis below
// with the awake and asleep bar, the axis captions and a title around it. Dragging an axis makes the graph
// taller or wider (up to the paint box's caps), a double click restores the visible size, and scrolling
// repaints the axes. The main window shows two ("GraphBP", "HourlyAvgs"); the report draws a frame's axes on
// a bitmap through Canvas and AxisPaint without showing the frame.

#include "graphs/model/AxisPlan.h"
#include "graphs/model/FrameMargins.h"
#include "graphs/model/TimeGraph.h"

#include <QImage>
#include <QWidget>

#include <string>
#include <string_view>

namespace quelvin {

class Canvas;
class TFrameGraph;
class TPanel;
class TScrollBoxExt;
class TimeGraphView;

// The area behind the scroll box that the axes are painted on (white). It keeps what it painted last.
class TAxisBox : public QWidget {
public:
    explicit TAxisBox(TFrameGraph& frame, QWidget* parent);
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TFrameGraph& frame_;
    QImage picture_;
};

class TFrameGraph : public QWidget {
public:
    explicit TFrameGraph(QWidget* parent = nullptr);
    ~TFrameGraph() override;

    // The components, named as the localiser knows them.
    TPanel* Background = nullptr;
    TAxisBox* Axis = nullptr;
    TScrollBoxExt* Scroller = nullptr;
    TimeGraphView* Graph = nullptr;

    // Windows-1252 bytes; trimmed when set; may hold several lines. Setting it repaints the axes.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string_view title);
    // Margins between the axis box's edges and the scroll box, in pixels; they take effect at the next
    // BackgroundResize or LayoutScroller.
    int32_t AxisLeft = 0;
    int32_t AxisRight = 0;
    int32_t AxisTop = 0;
    int32_t AxisBottom = 0;
    void SetAxisMargins(const GraphFrameMargins& margins) {
        AxisLeft = margins.Left;
        AxisRight = margins.Right;
        AxisTop = margins.Top;
        AxisBottom = margins.Bottom;
    }
    bool NightLine() const { return nightLine_; }
    void SetNightLine(bool on);
    // Whether the right margin shows its scale and caption (on at creation); setting it repaints the axes.
    bool RightAxis() const { return rightAxis_; }
    void SetRightAxis(bool on);
    // Where AxisPaint draws (not owned); none: AxisPaint draws on the axis box's picture at its next paint.
    Canvas* GetCanvas() const { return canvas_; }
    void SetCanvas(Canvas* canvas) { canvas_ = canvas; }

    // The geometry the axes are planned with, at `ppi`.
    AxisGeometry Geometry(int32_t ppi) const;
    // Draws the axes on Canvas (at its pixels per inch), or asks the axis box to repaint when there is none.
    void AxisPaint();

    // Background to the frame's size, the axis box 1 pixel smaller, the scroll box laid out, the graph
    // placed at (0, 0) 4 pixels smaller than the scroll box. Runs on every resize; a frame that is never
    // shown gets no resize events, so its owner calls it after sizing the frame.
    void BackgroundResize();
    // Both scroll positions to 0 and the scroll box between the margins.
    void LayoutScroller();
    TDateTime VisibleStartTime() const;
    TDateTime VisibleEndTime() const;

    bool InLeftAxis(QPoint point) const;
    bool InRightAxis(QPoint point) const;
    bool InBottomAxis(QPoint point) const;
    static bool PointInRect(QPoint point, const QRect& rect, bool widen);

    // Mouse over the axis box, in its pixels.
    void AxisMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void DragTimeAxis(Qt::MouseButtons buttons, int x);
    void DragPressureAxis(Qt::MouseButtons buttons, int y);
    void AxisDblClick();
    void ScrollerScrollHorz(QObject* sender, int pos);
    void ScrollerScrollVert(QObject* sender, int pos);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ResizeGraph(int width, int height);
    // One drag step along an axis: the graph length after the mouse reached `pos` (unchanged without the left
    // button, which ends the drag, or on the first move); `last` is that axis's remembered position.
    static int Dragged(Qt::MouseButtons buttons, int& last, int pos, int length, int cap);

    std::string title_;
    bool nightLine_ = false;
    bool rightAxis_ = true;
    Canvas* canvas_ = nullptr;
    // This frame's drag and scroll state: the last column and row of a drag (-1: none under way) and the
    // last scroll positions reported.
    int lastDragX_ = -1;
    int lastDragY_ = -1;
    int lastScrollX_ = 0;
    int lastScrollY_ = 0;
};

}  // namespace quelvin
