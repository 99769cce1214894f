#pragma once
// The time graph's paint box: a widget that owns a TTimeGraph and keeps its picture in a white QImage of the
// widget's size. The owner's paint handler draws that picture only when it is stale (after a resize or the
// owner's Repaint); the time cursor and the selection draw on the picture through the graph's hooks, and a
// paint event then only copies it to the screen, so moving them never runs the handler.

#include "graphs/model/TimeGraph.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace quelvin {

class Canvas;

class TimeGraphView : public QWidget {
    Q_OBJECT
public:
    using PaintHandler = std::function<void(Canvas&)>;

    // The widget grows no larger (its maximum size); the graph, its picture and its selection map follow.
    static constexpr int MaxWidth = 16384;
    static constexpr int MaxHeight = 4096;

    explicit TimeGraphView(QWidget* parent = nullptr);
    ~TimeGraphView() override;

    TTimeGraph& Graph() { return graph_; }
    const TTimeGraph& Graph() const { return graph_; }

    void SetPaintHandler(PaintHandler handler) { handler_ = std::move(handler); }
    // The picture is drawn anew at the next paint event.
    void Repaint();
    // What the widget shows (null before the first paint event).
    const QImage& Picture() const { return picture_; }

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void ContextPopup(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FollowSize();
    void DrawPicture();
    void DrawOnPicture(const std::function<void(Canvas&)>& draw);
    void DrawCursor(int32_t column, uint8_t state);
    void InvertColumns(int32_t first, int32_t last);

    TTimeGraph graph_;
    QImage picture_;
    bool stale_ = true;
    PaintHandler handler_;
    Canvas* painting_ = nullptr;  // the handler's canvas while it runs
};

}  // namespace quelvin
