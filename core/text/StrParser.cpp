/*
 * Parse runs NextToken on a working copy until the copy is empty. Each call strips the leading
 * delimiters, takes the token and drops the one byte after it.
 */
#include "core/text/StrParser.h"

namespace quelvin {

TStrParser::TStrParser() : Delimiters(MakeCharSet("\t ")) {}

void TStrParser::Parse(const std::string& line) {
    Line = line;
    Tokens.clear();
    std::string rest = line;
    while (!rest.empty()) NextToken(rest);
}

void TStrParser::NextToken(std::string& line) {
    // The fallback is built from a three-byte view so that its leading NUL is kept rather than
    // ending the literal.
    const ByteSet& delimiters = Delimiters.none() ? MakeCharSet(std::string_view("\0\t ", 3)) : Delimiters;
    auto isDelimiter = [&](char c) { return delimiters.test(static_cast<unsigned char>(c)); };
    std::size_t start = 0;
    while (start < line.size() && isDelimiter(line[start])) ++start;
    std::size_t end = start;
    while (end < line.size() && !isDelimiter(line[end])) ++end;
    Tokens.push_back(line.substr(start, end - start));
    line.erase(0, end < line.size() ? end + 1 : end);
}

}  // namespace quelvin
