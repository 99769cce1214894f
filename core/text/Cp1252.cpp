/*
 * Converts between Windows-1252 bytes and UTF-8: bytes below 0x80 are their own code points, and
 * the high half goes through the table. DecodeUtf8 reads one UTF-8 sequence at a time and always
 * moves on at least one byte, so both conversion loops end on any input. The lossy conversion
 * writes "?" for each failure and counts it; the strict one stops at the first. Letter case is
 * folded byte for byte.
 */
#include "core/text/Cp1252.h"

#include <cstdint>

namespace quelvin {
namespace {

// Code points of the bytes 0x80..0xFF.
constexpr char32_t HighHalf[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3,
    0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB,
    0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3,
    0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Writes one to three bytes; every code point passed comes from Cp1252CodePoint and lies below
// 0x10000. 0xE9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at `i` and advances past it; false (advancing one byte) for malformed input.
bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1Fu, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0Fu, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07u, min = 0x10000;
    } else {
        ++i;
        return false;
    }
    if (text.size() - i < length) {
        // Advancing one byte, not the whole sequence, retries the next byte as a lead: a trailing
        // E2 82 fails twice and yields two "?".
        ++i;
        return false;
    }
    // Each continuation byte must be 10xxxxxx and adds six bits: C3 A9 starts with 0x03 and gives
    // (0x03 << 6) | 0x29 = 0xE9.
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        // C0 80 decodes to 0, below min 0x80, so this overlong form is refused.
        ++i;
        return false;
    }
    i += length;
    return true;
}

// Cp1252ByteOf finds these five bytes for the control code points of the same number, since their
// table entries hold those values.
bool IsUndefinedByte(unsigned char b) {
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

}  // namespace

char32_t Cp1252CodePoint(unsigned char byte) {
    return byte < 0x80 ? char32_t{byte} : HighHalf[byte - 0x80];
}

std::optional<unsigned char> Cp1252ByteOf(char32_t codePoint) {
    // Below 0x80 and from 0xA0 to 0xFF the byte equals the code point, as the table's later
    // entries show; every other code point is looked for among the first 32 entries, where U+0080
    // is not found.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<unsigned char>(codePoint);
    for (unsigned b = 0; b < 32; ++b)
        if (HighHalf[b] == codePoint) return static_cast<unsigned char>(0x80 + b);
    return std::nullopt;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Room for the bytes as a lower bound: each high byte grows to two or three.
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        AppendUtf8(out, Cp1252CodePoint(b));
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8, std::size_t* lost) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t replaced = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        // One "?" per DecodeUtf8 step: a well-formed three-byte character the code page lacks
        // counts once in lost.
        const auto b = DecodeUtf8(utf8, i, cp) ? Cp1252ByteOf(cp) : std::nullopt;
        if (!b) {
            out += '?';
            ++replaced;
        } else {
            out += static_cast<char>(*b);
        }
    }
    if (lost) *lost = replaced;
    return out;
}

std::optional<std::string> Utf8ToCp1252Strict(std::string_view utf8, char32_t* badChar) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (!DecodeUtf8(utf8, i, cp)) {
            if (badChar) *badChar = 0xFFFD;
            return std::nullopt;
        }
        const auto b = Cp1252ByteOf(cp);
        // The lossy conversion keeps the five undefined bytes; here their code points are refused.
        if (!b || IsUndefinedByte(*b)) {
            if (badChar) *badChar = cp;
            return std::nullopt;
        }
        out += static_cast<char>(*b);
    }
    return out;
}

unsigned char Cp1252Lower(unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z') return static_cast<unsigned char>(byte + 0x20);
    // "Š", "Œ", "Ž" sit 0x10 below their small letters; "Ÿ" pairs with "ÿ".
    if (byte == 0x8A || byte == 0x8C || byte == 0x8E) return static_cast<unsigned char>(byte + 0x10);
    if (byte == 0x9F) return 0xFF;
    // "À" to "Þ" as in Latin-1, except the multiplication sign.
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<unsigned char>(byte + 0x20);
    return byte;
}

std::string Cp1252Lower(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) c = static_cast<char>(Cp1252Lower(static_cast<unsigned char>(c)));
    return out;
}

bool SameTextCp1252(std::string_view a, std::string_view b) {
    // Folding keeps each byte a single byte, so texts of unequal length never match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Cp1252Lower(static_cast<unsigned char>(a[i])) != Cp1252Lower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace quelvin
