/*
 * A styled frame that draws its caption centred in its contents area, on top of the frame; setting
 * the caption schedules a repaint.
 */
#include "platform/Panel.h"

#include <QPainter>

namespace quelvin {

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
}

void TPanel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

}  // namespace quelvin
