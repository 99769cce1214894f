/*
 * Converts UTF-8 text to Windows-1252 one code point at a time. DecodeOne checks and decodes a
 * single UTF-8 sequence. EncodeCp1252 keeps code points below 0x80 and 0xA0-0xFF as their own byte
 * and looks the rest up in the 32-entry table for bytes 0x80-0x9F. Broken UTF-8 or an unmappable
 * code point ends the conversion with no partial result.
 */
#include "tools/rescomp/Cp1252Encode.h"

#include <array>

namespace rescomp {
namespace {

// Code points of bytes 0x80-0x9F; 0 where the code page leaves the byte undefined.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes the sequence at s[i] and advances i past it only on success. The lead byte's high bits
// give the number of continuation bytes, from 0 to 3.
bool DecodeOne(std::string_view s, size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    if (b0 < 0x80) {
        cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1Fu;
        extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0Fu;
        extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07u;
        extra = 3;
    } else {
        return false;
    }
    // The last continuation byte sits at i + extra. For example, a lead byte 0xE2 at the very end
    // of s fails here before anything past the end is read.
    if (i + static_cast<size_t>(extra) >= s.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // These are the smallest values each length may encode, so overlong forms fail: C0 80 decodes
    // to 0, which is below 0x80. Values above 0x10FFFF and UTF-16 surrogates are rejected as well.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(extra) + 1;
    return true;
}

}  // namespace

std::optional<std::string> EncodeCp1252(std::string_view utf8, char32_t* badChar) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (!DecodeOne(utf8, i, cp)) {
            if (badChar) *badChar = 0xFFFD;
            return std::nullopt;
        }
        // Code points 0x80-0x9F are not in this range, so they go on to the table search and fail
        // there, since every nonzero table entry is above 0xFF.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        bool found = false;
        for (size_t k = 0; k < kHigh.size(); ++k) {
            // Entry k stands for byte 0x80 + k, so 0x20AC at entry 0 becomes byte 0x80. Zero
            // entries never match.
            if (kHigh[k] != 0 && kHigh[k] == cp) {
                out.push_back(static_cast<char>(0x80 + k));
                found = true;
                break;
            }
        }
        if (!found) {
            if (badChar) *badChar = cp;
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace rescomp
