#include "ui/thresholds/ThresholdClock.h"

#include "monitor/DialGeometry.h"

#include <QPainter>

namespace quelvin {

TThresholdClock::TThresholdClock(QWidget* parent) : QWidget(parent) {}

void TThresholdClock::SetTimes(TDateTime awake, TDateTime asleep) {
    awake_ = awake;
    asleep_ = asleep;
    update();
}

void TThresholdClock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Sharp edges, so the black reaches the outline as the old canvas drew it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int w = width(), h = height();
    if (w < 2 || h < 2) return;
    // The ellipse fills the box; its centre and radii are W div 2 and H div 2.
    TDialGeometry dial;
    dial.Right = w;
    dial.Bottom = h;
    const QRect box(0, 0, w - 1, h - 1);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawEllipse(box);
    const TDialPie pie = DialPieAngles(dial, asleep_, awake_);
    painter.setBrush(Qt::black);
    painter.drawPie(box, pie.StartAngle, pie.SpanAngle);
}

}  // namespace quelvin
