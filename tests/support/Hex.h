#pragma once
// Bytes written as hexadecimal digit pairs, the way the tests state expected bytes and read them back.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Upper-case digit pairs with nothing between them: {0x01, 0xAB} gives "01AB".
inline std::string ToHex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

inline std::string ToHex(std::string_view bytes) {
    return ToHex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Digit pairs in either case, spaces between pairs allowed ("3A 00 C6" or "3a00c6"); anything else throws,
// so that a typing error in an expected value fails the test instead of shortening it.
inline std::vector<uint8_t> HexBytes(std::string_view hex) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw std::invalid_argument("not a hex digit");
    };
    std::vector<uint8_t> out;
    std::size_t i = 0;
    while (i < hex.size()) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= hex.size()) throw std::invalid_argument("odd number of hex digits");
        out.push_back(static_cast<uint8_t>(digit(hex[i]) * 16 + digit(hex[i + 1])));
        i += 2;
    }
    return out;
}

// The same bytes as a byte string.
inline std::string FromHex(std::string_view hex) {
    const std::vector<uint8_t> bytes = HexBytes(hex);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace testsupport
