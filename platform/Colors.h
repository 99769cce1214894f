#pragma once
// Colour values of the settings and the old components (R + 256 * G + 65536 * B) to and from Qt colours.

#include <QColor>

#include "core/settings/ConfigRecords.h"

namespace quelvin {

// The low three bytes; a system colour (negative value) is not resolved here.
inline QColor ToQColor(TColor color) {
    const auto value = static_cast<uint32_t>(color);
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

inline TColor FromQColor(const QColor& color) {
    return static_cast<TColor>(color.red() + 256 * color.green() + 65536 * color.blue());
}

}  // namespace quelvin
