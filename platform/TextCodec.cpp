/*
 * Converts between Windows-1252 bytes and QString through the core's code-page lookups, one byte
 * for each UTF-16 unit in both directions.
 */
#include "platform/TextCodec.h"

#include "core/text/Cp1252.h"

namespace quelvin {

QString FromCp1252(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes)
        out.append(QChar(static_cast<char16_t>(Cp1252CodePoint(static_cast<unsigned char>(c)))));
    return out;
}

std::string ToCp1252(const QString& text) {
    std::string out;
    // One byte per UTF-16 unit, so the reserved size is exact.
    out.reserve(static_cast<size_t>(text.size()));
    for (const QChar ch : text) {
        const auto byte = Cp1252ByteOf(ch.unicode());
        out.push_back(byte ? static_cast<char>(*byte) : '?');
    }
    return out;
}

}  // namespace quelvin
