#include "core/studyfile/TextCRC32.h"

#include "core/fs/WholeFile.h"
#include "core/text/Exceptions.h"
#include "core/text/Format.h"
#include "core/text/Lines.h"

#include <zlib.h>

namespace quelvin {

namespace {

constexpr std::string_view kSkipMark = "FileCRC=";

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

// Gathers the counted lines into one buffer, so that zlib sees long runs: called once per line of a few
// dozen bytes, its set-up dominated a save's CRC.
void TextCrc32Feeder::Feed(std::string_view line) {
    if (line.find(kSkipMark) != std::string_view::npos) return;
    line = line.substr(0, line.size() % 65536);  // never more than a chunk
    if (buffer_.size() + line.size() > kChunk) Flush();
    buffer_.append(line);
}

uint32_t TextCrc32Feeder::Finish() {
    Flush();
    return ~crc_;
}

void TextCrc32Feeder::Flush() {
    if (buffer_.empty()) return;
    crc_ = Crc32Update(crc_, buffer_.data(), buffer_.size());
    buffer_.clear();
}

uint32_t Crc32Update(uint32_t crc, const void* data, std::size_t length) {
    // zlib takes and gives the value after the final XOR, and answers 0 to a null buffer.
    if (length == 0) return crc;
    return ~static_cast<uint32_t>(::crc32_z(~crc, static_cast<const Bytef*>(data), length));
}

uint32_t Crc32(std::string_view bytes) {
    return ~Crc32Update(0xFFFFFFFFu, bytes.data(), bytes.size());
}

uint32_t CalcTextCRC32Bytes(std::string_view content) {
    TextCrc32Feeder feeder;
    for (const std::string_view line : Lines(content)) feeder.Feed(line);
    return feeder.Finish();
}

uint32_t CalcTextCRC32(const std::vector<std::string>& lines) {
    TextCrc32Feeder feeder;
    for (const auto& line : lines) feeder.Feed(line);
    return feeder.Finish();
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
