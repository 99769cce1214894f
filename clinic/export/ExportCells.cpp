/*
 * Builds the export in one string. Every cell goes through Cell, which adds the optional quotes
 * and then either the delimiter or CR LF.
 */
#include "clinic/export/ExportCells.h"

#include <charconv>
#include <iterator>
#include <utility>

namespace quelvin {

ExportCells::ExportCells(char delimiter, bool quoteStrings, bool quoteNumbers, FormatSettings format)
    : delimiter_(delimiter),
      quoteStrings_(quoteStrings),
      quoteNumbers_(quoteNumbers),
      format_(std::move(format)) {
    // Quoted numbers keep the locale's separator, since the quotes hold the cell together; with
    // delimiter ',', separator ',' and no quotes, 1.50 is written instead of 1,50.
    if (!quoteNumbers_ && format_.DecimalSeparator == std::string_view(&delimiter_, 1))
        format_.DecimalSeparator = ".";
}

void ExportCells::Cell(std::string_view value, bool quoted, bool last) {
    if (quoted) bytes_ += '"';
    bytes_ += value;
    if (quoted) bytes_ += '"';
    if (last)
        bytes_ += "\r\n";
    else
        bytes_ += delimiter_;
}

void ExportCells::Text(std::string_view text, bool last) {
    Cell(text, quoteStrings_, last);
}

void ExportCells::Integer(int64_t value, bool last) {
    // 24 bytes hold any int64, whose longest form is 20 characters with its sign.
    char digits[24];
    const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), value);
    Cell(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)), quoteNumbers_, last);
}

void ExportCells::Decimal(double value, bool last) {
    Cell(Format("%f", {value}, format_), quoteNumbers_, last);
}

void ExportCells::EmptyLine() {
    bytes_ += "\r\n";
}

}  // namespace quelvin
