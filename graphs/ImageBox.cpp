/*
 * Keeps an RGB32 picture the size of the widget and a canvas on it, both made on first request.
 * Each later resize that changes the size builds a new picture with the old one copied into its
 * corner. It then swaps in a new canvas and tells the owner through CanvasReplaced, then
 * PictureResized. Painting fills the background and draws the picture at the origin.
 */
#include "graphs/ImageBox.h"

#include <QPainter>

namespace quelvin {

TImageBox::TImageBox(QWidget* parent) : QWidget(parent) {
    // paintEvent fills its whole rectangle itself, so Qt need not erase the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TImageBox::~TImageBox() = default;

const QImage& TImageBox::Picture() {
    if (!canvas_) MakePicture();
    return *picture_;
}

Canvas& TImageBox::PictureCanvas() {
    if (!canvas_) MakePicture();
    return *canvas_;
}

void TImageBox::MakePicture() {
    auto picture = std::make_unique<QImage>();
    // A widget of zero width or height keeps a null image, and a canvas is still made on it.
    if (width() > 0 && height() > 0) {
        *picture = QImage(size(), QImage::Format_RGB32);
        picture->fill(palette().color(backgroundRole()));
        SetPixelsPerInch(*picture, logicalDpiY());
        if (picture_ && !picture_->isNull()) {
            QPainter copy(picture.get());
            copy.drawImage(0, 0, *picture_);
        }
    }
    auto canvas = std::make_unique<Canvas>(*picture);
    picture_.swap(picture);
    canvas_.swap(canvas);
    // The old canvas and its picture live until the owner has moved to the new canvas.
    if (canvas && CanvasReplaced) CanvasReplaced(*canvas_);
    canvas.reset();
    picture.reset();
    update();
}

void TImageBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    if (picture_ && !picture_->isNull()) painter.drawImage(0, 0, *picture_);
}

void TImageBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Until Picture or PictureCanvas has made a canvas, a resize makes nothing and the picture
    // waits for first use.
    if (canvas_ && picture_->size() != size()) {
        MakePicture();
        if (PictureResized) PictureResized();
    }
}

}  // namespace quelvin
