#pragma once
// Pixels of a painted QImage as settings colours (red in the low byte), worked out from the pixel's own
// channels rather than through the code under test, and the white an image starts as.

#include <QImage>

#include <cstdint>

namespace testsupport {

inline constexpr int32_t kWhite = 0xFFFFFF;

inline int32_t ColorAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return qRed(p) + 256 * qGreen(p) + 65536 * qBlue(p);
}

// A white Format_RGB32 picture, as the paint box and the report start from.
inline QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace testsupport
