#pragma once
// Colour values of the settings (TColor: red in the low byte, then green, then blue) to and from Qt colours.

#include "core/settings/ConfigRecords.h"

#include <QColor>

namespace quelvin {

// A negative value (a system colour of the original) has no meaning here; its low three bytes are taken
// like any other, so every value gives some opaque colour.
inline QColor ToQColor(TColor color) {
    const auto bits = static_cast<uint32_t>(color);
    return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                  static_cast<int>((bits >> 16) & 0xFFu));
}

inline TColor FromQColor(const QColor& color) {
    return static_cast<TColor>(color.red() + 256 * color.green() + 65536 * color.blue());
}

}  // namespace quelvin
