/*
 * Two 6-bit text codings that share one encoder and one decoder. EncodeGroups packs bytes into
 * 6-bit groups over either alphabet, and BitCollector unpacks 6-bit values back into bytes. The
 * Base64 pair adds "=" padding and skips unknown characters. The 6-bit pair uses no padding and
 * reads an unknown character as 0. The reverse tables are built at compile time.
 */
#include "core/crypto/Base64.h"

#include <array>
#include <cstdint>
#include <utility>

namespace quelvin {

namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kXXAlphabet = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Value of each character in an alphabet, -1 for characters outside it.
constexpr std::array<int8_t, 256> ReverseOf(std::string_view alphabet) {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr auto kBase64Values = ReverseOf(kBase64Alphabet);
constexpr auto kXXValues = ReverseOf(kXXAlphabet);

// Six bits per character, most significant first; a final partial group is filled with zero bits.
std::string EncodeGroups(std::string_view bytes, std::string_view alphabet) {
    std::string out;
    // Four characters for each three bytes, rounded up: 5 bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    uint32_t bits = 0;
    int count = 0;
    for (const char c : bytes) {
        bits = (bits << 8) | static_cast<unsigned char>(c);
        count += 8;
        // One byte brings count to 8 and writes its top 6 bits, leaving 2; the final step shifts
        // those 2 bits left by 4 into a second character.
        while (count >= 6) {
            count -= 6;
            out += alphabet[(bits >> count) & 0x3F];
        }
        // Keeps only the count bits not yet written, so older bits never reach a later index.
        bits &= (1u << count) - 1;
    }
    if (count > 0) out += alphabet[(bits << (6 - count)) & 0x3F];
    return out;
}

class BitCollector {
public:
    explicit BitCollector(std::size_t characters) { out_.reserve(characters * 3 / 4 + 1); }
    void Add(unsigned value) {
        // At most 7 + 6 = 13 bits are pending, so 16 bits are enough to hold them.
        bits_ = ((bits_ << 6) | value) & 0xFFFF;
        count_ += 6;
        // Two characters give 12 bits, one byte and 4 bits left over; a lone final character's 6
        // bits give no byte.
        if (count_ >= 8) {
            count_ -= 8;
            out_ += static_cast<char>((bits_ >> count_) & 0xFF);
        }
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
    uint32_t bits_ = 0;
    int count_ = 0;
};

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string out = EncodeGroups(bytes, kBase64Alphabet);
    while (out.size() % 4 != 0) out += '=';
    return out;
}

std::string DecodeBase64(std::string_view text) {
    BitCollector collector(text.size());
    for (const char c : text) {
        // Everything after the first "=" is ignored, even further valid characters.
        if (c == '=') break;
        const int8_t value = kBase64Values[static_cast<unsigned char>(c)];
        if (value >= 0) collector.Add(static_cast<unsigned>(value));
    }
    return collector.Take();
}

std::string Encode6Bit(std::string_view bytes) {
    return EncodeGroups(bytes, kXXAlphabet);
}

std::string Decode6Bit(std::string_view text) {
    BitCollector collector(text.size());
    for (const char c : text) {
        const int8_t value = kXXValues[static_cast<unsigned char>(c)];
        // Unknown characters still take a 6-bit slot, so the byte count follows the text length.
        collector.Add(value >= 0 ? static_cast<unsigned>(value) : 0u);
    }
    return collector.Take();
}

}  // namespace quelvin
