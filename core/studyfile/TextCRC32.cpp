#include "core/studyfile/TextCRC32.h"

#include "core/text/Exceptions.h"
#include "core/text/Format.h"
#include "core/text/Lines.h"
#include "core/text/WholeFile.h"

#include <zlib.h>

namespace quelvin {

namespace {

constexpr std::string_view kSkipMark = "FileCRC=";

uint32_t FeedLine(uint32_t crc, std::string_view line) {
    if (line.find(kSkipMark) != std::string_view::npos) return crc;
    return Crc32Update(crc, line.data(), line.size() % 65536);
}

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* data, std::size_t length) {
    // zlib takes and gives the value after the final XOR, and answers 0 to a null buffer.
    if (length == 0) return crc;
    return ~static_cast<uint32_t>(::crc32_z(~crc, static_cast<const Bytef*>(data), length));
}

uint32_t Crc32(std::string_view bytes) {
    return ~Crc32Update(0xFFFFFFFFu, bytes.data(), bytes.size());
}

uint32_t CalcTextCRC32Bytes(std::string_view content) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const std::string_view line : Lines(content)) crc = FeedLine(crc, line);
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
