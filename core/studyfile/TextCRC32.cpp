#include "core/studyfile/TextCRC32.h"

#include "core/text/Exceptions.h"
#include "core/text/Format.h"
#include "core/text/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

namespace quelvin {

namespace {

// Slicing-by-8 tables: table 0 is the classic byte table, table k advances a byte k positions further.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeTables() {
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr CrcTables kTables = MakeTables();

constexpr std::string_view kSkipMark = "FileCRC=";

uint32_t FeedLine(uint32_t crc, std::string_view line) {
    if (line.find(kSkipMark) != std::string_view::npos) return crc;
    return Crc32Update(crc, line.data(), line.size() % 65536);
}

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* data, std::size_t length) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (length >= 8) {
        uint32_t low = 0;
        uint32_t high = 0;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + 4, 4);
        if constexpr (std::endian::native == std::endian::big) {
            low = __builtin_bswap32(low);
            high = __builtin_bswap32(high);
        }
        low ^= crc;
        crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
              kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
              kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
        p += 8;
        length -= 8;
    }
    while (length-- > 0) crc = (crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFF];
    return crc;
}

uint32_t Crc32(std::string_view bytes) {
    return ~Crc32Update(0xFFFFFFFFu, bytes.data(), bytes.size());
}

uint32_t CalcTextCRC32Bytes(std::string_view content) {
    uint32_t crc = 0xFFFFFFFFu;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        std::size_t next = end == std::string_view::npos ? content.size() : end + 1;
        std::size_t stop = end == std::string_view::npos ? content.size() : end;
        if (end != std::string_view::npos && stop > start && content[stop - 1] == '\r') --stop;
        crc = FeedLine(crc, content.substr(start, stop - start));
        start = next;
    }
    return ~crc;
}

uint32_t CalcTextCRC32(const std::vector<std::string>& lines) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const auto& line : lines) crc = FeedLine(crc, line);
    return ~crc;
}

uint32_t CalcTextCRC32(const std::string& fileName) {
    auto fail = [](int error) -> uint32_t {
        throw Exception(Format("CalcTextCRC32 - IOResult = %d", {error}));
    };
    std::string content;
    if (const int error = ReadWholeFileAt(fileName, content); error != 0) return fail(error);
    return CalcTextCRC32Bytes(content);
}

}  // namespace quelvin
