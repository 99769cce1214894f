#pragma once
// The study file's whole-file CRC: the standard CRC-32 (reflected, polynomial 0xEDB88320, start and final
// XOR all ones) over the bytes of every line without its line end, leaving out each line that contains
// "FileCRC=" anywhere, so that writing the CRC does not change it. Lines split by the ini engine's splitter
// (core/text/Lines.h): at LF, a CR just before it belonging to the line end. Only the first (length mod
// 65536) bytes of a line count, as the format's readers have always fed lines.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

// Continues a CRC-32 over more bytes; `crc` is the running value before the final XOR (start: 0xFFFFFFFF).
uint32_t Crc32Update(uint32_t crc, const void* data, std::size_t length);
// The standard CRC-32 of a byte string ("123456789" gives 0xCBF43926).
uint32_t Crc32(std::string_view bytes);

// The file's CRC. Raises Exception "CalcTextCRC32 - IOResult = %d" with the C library's error number when the
// file cannot be read.
uint32_t CalcTextCRC32(const std::string& fileName);
// The CRC of a file's content held in memory.
uint32_t CalcTextCRC32Bytes(std::string_view content);
// The CRC of lines as they will be written (each without its line end).
uint32_t CalcTextCRC32(const std::vector<std::string>& lines);

// The same CRC fed one line at a time (each without its line end), for lines that are not gathered first.
class TextCrc32Feeder {
public:
    void Feed(std::string_view line);
    uint32_t Finish();

private:
    friend class TextCrc32OfText;
    static constexpr std::size_t kChunk = 64 * 1024;
    // A line known to hold no "FileCRC=". Inline and straight into the buffer: called for nearly every line
    // of a file the browser's scan reads, the calls and the string's own append cost more than the copy.
    void Take(std::string_view line) {
        const std::size_t size = line.size() % 65536;  // never more than a chunk
        if (size == 0) return;                         // nothing to copy, and a buffer not made yet is null
        if (used_ + size > capacity_) MakeRoom(size);
        std::memcpy(buffer_.get() + used_, line.data(), size);
        used_ += size;
    }
    // Room for `size` more bytes: the gathered ones handed to zlib when a chunk would be passed, the buffer
    // grown (up to a chunk) otherwise.
    void MakeRoom(std::size_t size);
    void Reserve(std::size_t capacity);
    void Flush();
    uint32_t crc_ = 0xFFFFFFFFu;
    std::unique_ptr<char[]> buffer_;  // capacity_ bytes, the first used_ of them gathered
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// The same CRC over the lines of one text, fed in order as views into it (each line of the text, none left
// out): the lines that hold "FileCRC=" are found by searching the text for it, so that a line without one,
// nearly every line, is not searched on its own.
class TextCrc32OfText {
public:
    explicit TextCrc32OfText(std::string_view text);
    void Feed(std::string_view line) {
        // The mark holds no line end, so an occurrence lies within one line: this one when it begins before
        // the line's end.
        const std::size_t end = static_cast<std::size_t>(line.data() - text_.data()) + line.size();
        if (mark_ < end)
            SkipMarked(end);
        else
            feeder_.Take(line);
    }
    uint32_t Finish() { return feeder_.Finish(); }

private:
    void SkipMarked(std::size_t lineEnd);
    std::string_view text_;
    std::size_t mark_;  // where the next "FileCRC=" begins in the text; npos when no more
    TextCrc32Feeder feeder_;
};

}  // namespace quelvin
