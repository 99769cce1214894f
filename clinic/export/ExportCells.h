#pragma once
// `ExportCells`: the cells of a delimited-text export written into a byte buffer. Each cell is followed by
// the delimiter, the last cell of a line by CR LF instead; text and number cells are enclosed in double
// quotes when their switch is on.

#include "core/text/Format.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quelvin {

class ExportCells {
public:
    // `format` gives the decimal separator of decimal cells (the user's locale, filled by the dialog).
    ExportCells(char delimiter, bool quoteStrings, bool quoteNumbers, FormatSettings format = {});

    void Text(std::string_view text, bool last = false);
    void Integer(int64_t value, bool last = false);
    // Two decimals. A separator equal to the delimiter would split an unquoted cell in two: "." then.
    void Decimal(double value, bool last = false);
    // CR LF alone, never enclosed.
    void EmptyLine();

    // Room for `bytes` in all, so that a long export does not copy its megabytes into fresh pages at each
    // doubling of the buffer (half of a 12,480-reading export's time before).
    void Reserve(std::size_t bytes) { bytes_.reserve(bytes); }
    const std::string& Bytes() const { return bytes_; }
    std::string TakeBytes() { return std::move(bytes_); }
    char Delimiter() const { return delimiter_; }
    bool QuoteStrings() const { return quoteStrings_; }

private:
    void Cell(std::string_view value, bool quoted, bool last);

    char delimiter_;
    bool quoteStrings_;
    bool quoteNumbers_;
    FormatSettings format_;
    std::string bytes_;
};

}  // namespace quelvin
