#pragma once
// The study file's whole-file CRC: the standard CRC-32 (reflected, polynomial 0xEDB88320, start and final
// XOR all ones) over the bytes of every line without its line end, leaving out each line that contains
// "FileCRC=" anywhere, so that writing the CRC does not change it. Lines split by the ini engine's splitter
// (core/text/Lines.h): at LF, a CR just before it belonging to the line end. Only the first (length mod
// 65536) bytes of a line count, as the format's readers have always fed lines.

#include <array>
#include <cstdint>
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
// The CRC of bytes that never change once made (a document's bytes as read or committed): remembered for the
// last few such byte strings, so that opening a study whose bytes the process has checked already does not
// go over them again. The same value as CalcTextCRC32Bytes(*bytes).
uint32_t CalcTextCRC32Bytes(const std::shared_ptr<const std::string>& bytes);
// The CRC of lines as they will be written (each without its line end).
uint32_t CalcTextCRC32(const std::vector<std::string>& lines);

// The same CRC fed one line at a time (each without its line end), for lines that are not gathered first.
class TextCrc32Feeder {
public:
    void Feed(std::string_view line);
    uint32_t Finish();

private:
    void Flush();
    uint32_t crc_ = 0xFFFFFFFFu;
    // Lines gathered for zlib, held in the object: a buffer grown from the heap by doubling was a good part
    // of the check in the sanitizer builds, which fill and fault in each new block.
    std::size_t used_ = 0;
    std::array<char, 16 * 1024> buffer_;
};

}  // namespace quelvin
