#pragma once
// A picture the size of the widget that the owner draws on through a canvas and the widget shows. A resize
// makes a new picture: the old one in its top left corner, the rest in the widget's background colour, its
// pixels per inch those of the screen.

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/canvas/Canvas.h"

namespace quelvin {

class TImageBox : public QWidget {
    Q_OBJECT
public:
    explicit TImageBox(QWidget* parent = nullptr);
    ~TImageBox() override;

    // The picture, made at the widget's size on first use.
    const QImage& Picture();
    // A canvas on the picture. A resize replaces it: CanvasReplaced runs with the new one while the old one
    // still exists, and the old one goes afterwards.
    Canvas& PictureCanvas();
    std::function<void(Canvas& replacement)> CanvasReplaced;
    // After a resize has made the new picture (not before the first one exists).
    std::function<void()> PictureResized;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void MakePicture();

    // Held by pointer: a canvas's painter keeps the address of its picture.
    std::unique_ptr<QImage> picture_;
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace quelvin
