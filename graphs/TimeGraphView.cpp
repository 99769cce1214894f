#include "graphs/TimeGraphView.h"

#include "core/runtime/Log.h"
#include "platform/canvas/Canvas.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <exception>
#include <string>

namespace quelvin {

TimeGraphView::TimeGraphView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The widget itself stops growing at the cap, so a layout or a drag that widens it stops there too.
    setMaximumSize(MaxWidth, MaxHeight);
    graph_.SetCursorHook([this](int32_t column, uint8_t state) { DrawCursor(column, state); });
    graph_.SetInvertHook([this](int32_t first, int32_t last) { InvertColumns(first, last); });
    FollowSize();
}

TimeGraphView::~TimeGraphView() = default;

void TimeGraphView::Repaint() {
    stale_ = true;
    update();
}

// Width and Height follow the widget, capped; a new size means a new white picture.
void TimeGraphView::FollowSize() {
    const int w = std::clamp(width(), 0, MaxWidth);
    const int h = std::clamp(height(), 0, MaxHeight);
    graph_.Width = w;
    graph_.Height = h;
    if (picture_.width() == w && picture_.height() == h) return;
    picture_ = w > 0 && h > 0 ? QImage(w, h, QImage::Format_RGB32) : QImage();
    picture_.fill(Qt::white);
    stale_ = true;
}

void TimeGraphView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FollowSize();
}

// Owners ignore painting errors: no exception leaves the paint event; one log line, and the picture keeps
// what was drawn before the failure.
void TimeGraphView::DrawPicture() {
    stale_ = false;
    if (picture_.isNull()) return;
    picture_.fill(Qt::white);
    if (!handler_) return;
    QPainter painter(&picture_);
    Canvas canvas(painter);
    painting_ = &canvas;
    try {
        handler_(canvas);
    } catch (const std::exception& e) {
        LogInfo(std::string("Graph painting failed: ") + e.what());
    } catch (...) {
        LogInfo("Graph painting failed");
    }
    painting_ = nullptr;
}

void TimeGraphView::paintEvent(QPaintEvent* event) {
    FollowSize();
    if (stale_) DrawPicture();
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (!picture_.isNull()) painter.drawImage(0, 0, picture_);
}

// Inside the handler a second painter on the picture would fail: the hooks draw through the handler's canvas
// then, with its pen put back afterwards.
void TimeGraphView::DrawOnPicture(const std::function<void(Canvas&)>& draw) {
    if (painting_ != nullptr) {
        const CanvasPen pen = painting_->Pen();
        const QPoint pos = painting_->PenPos();
        draw(*painting_);
        painting_->SetPen(pen);
        painting_->MoveTo(pos.x(), pos.y());
        return;
    }
    if (picture_.isNull()) return;
    {
        Canvas canvas(picture_);
        draw(canvas);
    }
    update();
}

// State 0 inverts the whole column; state 1 every other pixel of it, from row 0, so the line over a reading
// that is not valid shows dotted. Either, drawn twice, restores the picture.
void TimeGraphView::DrawCursor(int32_t column, uint8_t state) {
    DrawOnPicture([column, state](Canvas& canvas) {
        if (state == 0) {
            canvas.InvertRect(column, 0, column + 1, canvas.Height());
            return;
        }
        canvas.SetPen({0xFFFFFF, PenStyle::Dot, 1, PenMode::Xor});
        canvas.MoveTo(column, 0);
        canvas.LineTo(column, canvas.Height());
    });
}

void TimeGraphView::InvertColumns(int32_t first, int32_t last) {
    DrawOnPicture([first, last](Canvas& canvas) {
        canvas.InvertRect(first, 0, static_cast<int>(std::min<int64_t>(int64_t{last} + 1, INT32_MAX)),
                          canvas.Height());
    });
}

void TimeGraphView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TimeGraphView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void TimeGraphView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TimeGraphView::contextMenuEvent(QContextMenuEvent* event) {
    emit ContextPopup(event->pos().x(), event->pos().y());
}

}  // namespace quelvin
