#include "core/studyfile/TextCRC32.h"

#include "core/fs/WholeFile.h"
#include "core/text/Exceptions.h"
#include "core/text/Format.h"
#include "core/text/Lines.h"

#include <zlib.h>

#include <algorithm>

namespace quelvin {

namespace {

constexpr std::string_view kSkipMark = "FileCRC=";

// Whether `line` holds kSkipMark, found from its "=" signs: a search for the mark's first letter stopped at
// every "F" of the readings' hexadecimal records, and was most of the CRC's cost.
bool HoldsSkipMark(std::string_view line) {
    constexpr std::size_t kBefore = kSkipMark.size() - 1;
    for (std::size_t at = line.find('='); at != std::string_view::npos; at = line.find('=', at + 1))
        if (at >= kBefore && line.substr(at - kBefore, kBefore) == kSkipMark.substr(0, kBefore)) return true;
    return false;
}

}  // namespace

// Gathers the counted lines into one buffer, so that zlib sees long runs: called once per line of a few
// dozen bytes, its set-up dominated a save's CRC.
void TextCrc32Feeder::Feed(std::string_view line) {
    if (HoldsSkipMark(line)) return;
    Take(line);
}

uint32_t TextCrc32Feeder::Finish() {
    Flush();
    return ~crc_;
}

void TextCrc32Feeder::Flush() {
    crc_ = Crc32Update(crc_, buffer_.get(), used_);
    used_ = 0;
}

void TextCrc32Feeder::MakeRoom(std::size_t size) {
    if (used_ + size > kChunk) Flush();
    if (used_ + size > capacity_) Reserve(std::min(kChunk, std::max(used_ + size, 2 * capacity_)));
}

void TextCrc32Feeder::Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (used_ > 0) std::memcpy(grown.get(), buffer_.get(), used_);
    buffer_ = std::move(grown);
    capacity_ = capacity;
}

// The text's own size is enough room: its counted bytes are fewer.
TextCrc32OfText::TextCrc32OfText(std::string_view text) : text_(text), mark_(text.find(kSkipMark)) {
    feeder_.Reserve(std::min(text.size(), TextCrc32Feeder::kChunk));
}

void TextCrc32OfText::SkipMarked(std::size_t lineEnd) {
    mark_ = text_.find(kSkipMark, lineEnd);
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
    TextCrc32OfText feeder(content);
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
