#pragma once
// Colour values of the settings (TColor: red in the low byte, then green, then blue) to and from Qt colours.

#include "core/settings/ConfigRecords.h"

#include <QColor>

namespace quelvin {

// A negative value (a system colour) has no meaning here; its low three bytes are taken
// like any other, so every value gives some opaque colour.
inline QColor ToQColor(TColor color) {
    const auto bits = static_cast<uint32_t>(color);
    return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                  static_cast<int>((bits >> 16) & 0xFFu));
}

// A Qt colour as a settings colour; the alpha channel is dropped.
inline TColor FromQColor(const QColor& color) {
    const QRgb rgb = color.rgb();
    return static_cast<TColor>(static_cast<uint32_t>(qRed(rgb)) | (static_cast<uint32_t>(qGreen(rgb)) << 8) |
                               (static_cast<uint32_t>(qBlue(rgb)) << 16));
}

}  // namespace quelvin
