/*
 * Confines mouse events to one widget by a grab and glides the pointer to a point in timed steps.
 * The timer drives Step, which walks the path computed by Glide and stops the timer at its end.
 */
#include "platform/MouseFencer.h"

#include <QCursor>
#include <QTimer>
#include <QWidget>

namespace quelvin {

MouseFencer::MouseFencer(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setInterval(GlideStepMs);
    connect(timer_, &QTimer::timeout, this, &MouseFencer::Step);
}

MouseFencer::~MouseFencer() {
    Release();
}

void MouseFencer::Confine(QWidget* widget) {
    Release();
    if (widget == nullptr || !widget->isVisible()) return;
    widget->grabMouse();
    confined_ = widget;
}

void MouseFencer::Release() {
    // The grab is released only while this widget still holds it; a widget destroyed meanwhile
    // leaves confined_ null through QPointer.
    if (confined_ != nullptr && QWidget::mouseGrabber() == confined_) confined_->releaseMouse();
    confined_ = nullptr;
}

std::vector<QPoint> MouseFencer::GlidePath(QPoint from, QPoint to) {
    // Each step is a twentieth of the distance: from (0,0) to (100,-40) the steps are (5,-2) and
    // the last point is (100,-40).
    const int dx = (to.x() - from.x()) / GlideSteps;
    const int dy = (to.y() - from.y()) / GlideSteps;
    std::vector<QPoint> path;
    path.reserve(GlideSteps);
    QPoint at = from;
    for (int i = 0; i < GlideSteps; ++i) {
        at += QPoint(dx, dy);
        path.push_back(at);
    }
    return path;
}

void MouseFencer::Glide(QPoint target) {
    path_ = GlidePath(QCursor::pos(), target);
    next_ = 0;
    timer_->start();
}

bool MouseFencer::Gliding() const {
    return timer_->isActive();
}

void MouseFencer::Step() {
    if (next_ >= path_.size()) {
        timer_->stop();
        return;
    }
    QCursor::setPos(path_[next_++]);
    if (next_ >= path_.size()) timer_->stop();
}

}  // namespace quelvin
