/*
 * Parses line-oriented resource source into CompiledResources. The result holds texts numbered 1
 * to 65535 encoded as Windows-1252, named data blocks ("list", "table", "layout", "raw"), and PNG
 * pictures ("bitmap", "icon"). A single-use Parser does the work: Run splits the lines, Line
 * dispatches each one, a pending text collects "+" continuation lines until the next statement,
 * and a block collects bytes until "end". Every error throws SourceError carrying the file and a
 * line number. Because the results are kept in std::map, strings come out sorted by number and
 * data sorted by kind and then by uppercase name.
 */
#include "tools/rescomp/ResourceSource.h"

#include "core/runtime/ResourceTable.h"
#include "core/runtime/ResourceTableCheck.h"
#include "core/text/Cp1252.h"
#include "core/text/SameText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

namespace rescomp {
namespace {

// The rest of an open file. Through the stream buffer, not istreambuf_iterator, of which GCC 12 warns a
// null dereference that cannot happen.
std::string ReadRest(std::ifstream& in) {
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// This 16 MiB cap is checked in AddData for every data resource, pictures included.
constexpr size_t kMaxDataBytes = 16u * 1024u * 1024u;

std::string Hex(char32_t cp) {
    char buf[16];
    // For example, 0x41 gives "U+0041". Values above 0xFFFF print with more digits.
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// Writes the low byte first, so 0x1234 becomes the bytes 34 12.
void PutLe16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// Splits off the first blank-separated word; `rest` is what follows exactly one blank after it.
std::string_view Word(std::string_view& line) {
    // Only one blank is consumed, so for "a  b" the word is "a" and the rest is " b". The loops
    // that read tables and raw bytes skip the empty words this produces.
    const size_t end = line.find(' ');
    std::string_view word = line.substr(0, end);
    line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
    return word;
}

// std::from_chars rejects a leading '+', so it is skipped here by hand. Trailing characters
// ("12x") and out-of-range values both give nothing.
std::optional<long long> ToInteger(std::string_view s) {
    long long v = 0;
    if (s.empty()) return std::nullopt;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+') ++first;
    const auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last) return std::nullopt;
    return v;
}

class Parser {
public:
    Parser(std::string sourceName, std::string baseDir)
        : file_(std::move(sourceName)), base_(std::move(baseDir)) {}

    CompiledResources Run(std::string_view text) {
        size_t pos = 0;
        // Using <= together with the break means the last line is processed whether or not the
        // text ends with a newline, and an empty text is still seen as one empty line.
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            // Strips CR so files with CRLF line endings parse the same as LF files.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNo_;
            Line(line);
            if (end == text.size()) break;
            pos = end + 1;
        }
        // An unclosed block is reported at the line that opened it. A text still open at the end
        // of the file is flushed afterwards.
        if (block_ != Block::None) Fail(blockLine_, "block \"" + blockName_ + "\" has no \"end\"");
        FlushText();
        CompiledResources out;
        for (auto& [number, bytes] : strings_) out.Strings.push_back({number, std::move(bytes)});
        for (auto& [key, bytes] : data_) out.Data.push_back({key.first, key.second, std::move(bytes)});
        out.Inputs = std::move(inputs_);
        return out;
    }

private:
    enum class Block { None, List, Table, Layout, Raw };

    [[noreturn]] void Fail(int line, const std::string& message) const {
        throw SourceError(file_, line, message);
    }
    [[noreturn]] void Fail(const std::string& message) const { Fail(lineNo_, message); }

    // Replaces the escapes <CR>, <LF>, <CRLF>, <TAB>, <SP> and <LT>; every other character stays as written.
    std::string Unescape(std::string_view s) const {
        static const std::pair<std::string_view, std::string_view> kEscapes[] = {
            {"<CRLF>", "\r\n"}, {"<CR>", "\r"}, {"<LF>", "\n"},
            {"<TAB>", "\t"},    {"<SP>", " "},  {"<LT>", "<"}};
        std::string out;
        for (size_t i = 0; i < s.size();) {
            bool done = false;
            if (s[i] == '<') {
                for (const auto& [code, value] : kEscapes) {
                    if (s.substr(i, code.size()) == code) {
                        out += value;
                        i += code.size();
                        done = true;
                        break;
                    }
                }
            }
            if (!done) out.push_back(s[i++]);
        }
        return out;
    }

    std::string Encode(std::string_view raw) const { return Encode(raw, lineNo_); }

    std::string Encode(std::string_view raw, int line) const {
        // Escapes are replaced before the conversion, so <CR>, <LF> and <TAB> produce the only
        // control bytes allowed. Any other byte below 0x20 in the encoded text fails.
        const std::string text = Unescape(raw);
        char32_t bad = 0;
        auto bytes = quelvin::Utf8ToCp1252Strict(text, &bad);
        if (!bytes) Fail(line, "character " + Hex(bad) + " has no Windows-1252 byte");
        for (char c : *bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 && c != '\t' && c != '\r' && c != '\n')
                Fail(line, "control character " + Hex(b) + " is not allowed in a text");
        }
        return *bytes;
    }

    std::string CheckName(std::string_view name) const {
        if (name.empty()) Fail("a name is missing");
        if (name.size() > quelvin::kMaxResourceName)
            Fail("name longer than " + std::to_string(quelvin::kMaxResourceName) + " characters");
        for (char c : name) {
            const bool ok =
                (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            if (!ok) Fail("name \"" + std::string(name) + "\" may hold only letters, digits and \"_\"");
        }
        // The name is returned in uppercase, so "logo" and "LOGO" become the same key and collide
        // as duplicates.
        return quelvin::AsciiUpper(name);
    }

    void AddData(uint32_t kind, const std::string& upper, std::string bytes, int line) {
        if (bytes.size() > kMaxDataBytes) Fail(line, "resource \"" + upper + "\" is too large");
        const auto key = std::make_pair(kind, upper);
        // The key includes the kind, so a bitmap and a data block may share a name, but two
        // resources of the same kind may not.
        if (data_.count(key)) Fail(line, "name \"" + upper + "\" is defined twice (names ignore case)");
        data_.emplace(key, std::move(bytes));
    }

    void FlushText() {
        if (!textOpen_) return;
        textOpen_ = false;
        // Errors from a text are reported at its "text" line, even when the bad part came from a
        // continuation line.
        std::string bytes = Encode(textRaw_, textLine_);
        // The limit applies to the encoded bytes, not to the source characters.
        if (bytes.size() > QRT_MAX_TEXT_BYTES)
            Fail(textLine_, "text " + std::to_string(textNumber_) + " has " + std::to_string(bytes.size()) +
                                " bytes; at most " + std::to_string(QRT_MAX_TEXT_BYTES) + " are allowed");
        strings_.emplace(textNumber_, std::move(bytes));
    }

    void Line(std::string_view line) {
        std::string_view trimmed = line;
        while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t'))
            trimmed.remove_prefix(1);
        // A continuation must have '+' in the very first column. It is tested before the blank and
        // comment checks, so blank lines and comments between a text and its "+" lines neither end
        // the text nor break it. One space after '+' is dropped and the rest is appended with no
        // separator: "text 1 ab" followed by "+ cd" gives "abcd".
        if (textOpen_ && !line.empty() && line.front() == '+') {
            std::string_view rest = line.substr(1);
            if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            textRaw_ += rest;
            return;
        }
        if (trimmed.empty() || trimmed.front() == '#') return;
        if (block_ != Block::None) {
            BlockLine(trimmed);
            return;
        }
        // Any other statement ends the pending text, so a text is complete before a block or
        // picture starts.
        FlushText();
        std::string_view rest = trimmed;
        const std::string_view keyword = Word(rest);
        if (keyword == "text") {
            const std::string_view numberText = Word(rest);
            const auto number = ToInteger(numberText);
            // Checking the range first makes the narrowing cast below exact.
            if (!number || *number < 1 || *number > 65535) Fail("text number must be 1 to 65535");
            const auto n = static_cast<uint32_t>(*number);
            // A duplicate is reported at its own line, even though the text is stored only later,
            // in FlushText.
            if (strings_.count(n)) Fail("text " + std::to_string(n) + " is defined twice");
            textOpen_ = true;
            textNumber_ = n;
            textLine_ = lineNo_;
            // Everything after exactly one blank is the text, so extra leading blanks stay part of
            // it. The text may also be empty.
            textRaw_ = std::string(rest);
            return;
        }
        if (keyword == "list" || keyword == "table" || keyword == "layout" || keyword == "raw") {
            const std::string_view name = Word(rest);
            if (!rest.empty()) Fail("unexpected text after the name");
            blockName_ = CheckName(name);
            blockLine_ = lineNo_;
            blockBytes_.clear();
            tableCount_ = 0;
            block_ = keyword == "list"     ? Block::List
                     : keyword == "table"  ? Block::Table
                     : keyword == "layout" ? Block::Layout
                                           : Block::Raw;
            // This early check reports a duplicate at the opening line. AddData checks again when
            // the block ends.
            if (data_.count({QRT_KIND_DATA, blockName_}))
                Fail("name \"" + blockName_ + "\" is defined twice (names ignore case)");
            return;
        }
        if (keyword == "bitmap" || keyword == "icon") {
            const std::string name = CheckName(Word(rest));
            // The file name is the whole rest of the line, so it may contain spaces. It is
            // resolved relative to base_ in ReadPng.
            const std::string_view fileName = rest;
            if (fileName.empty()) Fail("a picture file name is missing");
            const uint32_t kind = keyword == "bitmap" ? QRT_KIND_BITMAP : QRT_KIND_ICON;
            AddData(kind, name, ReadPng(std::string(fileName)), lineNo_);
            return;
        }
        Fail("unknown line \"" + std::string(keyword) + "\"");
    }

    void BlockLine(std::string_view trimmed) {
        if (trimmed == "end") {
            std::string bytes = std::move(blockBytes_);
            if (block_ == Block::Table) {
                std::string counted;
                // A table's data starts with its value count as 16 bits. The count fits because it
                // is capped at 65535 below.
                PutLe16(counted, static_cast<uint16_t>(tableCount_));
                bytes = counted + bytes;
            } else if (block_ == Block::Layout) {
                // The extra NUL after the last item's terminator marks the end of the layout.
                // Items cannot produce this on their own, because LayoutItem rejects an empty
                // text.
                bytes.push_back('\0');
            }
            block_ = Block::None;
            AddData(QRT_KIND_DATA, blockName_, std::move(bytes), blockLine_);
            return;
        }
        if (trimmed.front() != '|') Fail("a line in a block starts with \"|\" (or is \"end\")");
        std::string_view item = trimmed.substr(1);
        if (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        switch (block_) {
            case Block::List:
                blockBytes_ += Encode(item);
                blockBytes_.push_back('\0');
                break;
            case Block::Table:
                while (!item.empty()) {
                    const std::string_view word = Word(item);
                    if (word.empty()) continue;
                    const auto v = ToInteger(word);
                    // Both signed and unsigned 16-bit values are accepted and stored as two's
                    // complement, so -1 and 65535 both become FF FF.
                    if (!v || *v < -32768 || *v > 65535)
                        Fail("table value \"" + std::string(word) + "\" is outside 16 bits");
                    if (tableCount_ == 65535) Fail("a table holds at most 65535 values");
                    PutLe16(blockBytes_, static_cast<uint16_t>(*v & 0xFFFF));
                    ++tableCount_;
                }
                break;
            case Block::Layout:
                LayoutItem(item);
                break;
            case Block::Raw:
                while (!item.empty()) {
                    const std::string_view word = Word(item);
                    if (word.empty()) continue;
                    unsigned v = 0;
                    const auto r = std::from_chars(word.data(), word.data() + word.size(), v, 16);
                    // The length check requires exactly two digits. std::from_chars in base 16
                    // takes no "0x" prefix and no sign, so "0A" gives 0x0A while "A", "0x0A" and
                    // "+A" all fail.
                    if (word.size() != 2 || r.ec != std::errc() || r.ptr != word.data() + word.size())
                        Fail("raw bytes are two hexadecimal digits each");
                    blockBytes_.push_back(static_cast<char>(v));
                }
                break;
            // Unreachable, since BlockLine is only called while a block is open.
            case Block::None:
                break;
        }
    }

    // "X Y STYLE ALIGN TEXT": X and Y signed 16-bit, style 0-3 (bold, italic), alignment 0-2.
    void LayoutItem(std::string_view item) {
        long long fields[4] = {};
        static const char* const kNames[] = {"X", "Y", "style", "alignment"};
        static const long long kMin[] = {-32768, -32768, 0, 0};
        static const long long kMax[] = {32767, 32767, 3, 2};
        for (int k = 0; k < 4; ++k) {
            // Fields split on single blanks, so a doubled blank yields an empty word and fails as
            // "missing". The text is whatever follows the fourth field.
            const std::string_view word = Word(item);
            const auto v = ToInteger(word);
            if (!v) Fail(std::string("layout ") + kNames[k] + " is missing or not a number");
            if (*v < kMin[k] || *v > kMax[k])
                Fail(std::string("layout ") + kNames[k] + " " + std::to_string(*v) + " is out of range " +
                     std::to_string(kMin[k]) + " to " + std::to_string(kMax[k]));
            fields[k] = *v;
        }
        const std::string text = Encode(item);
        if (text.empty()) Fail("a layout item needs a text (an empty text ends the layout)");
        // Each record is the text, a NUL, X and Y as little-endian 16-bit values, then style and
        // alignment each followed by a zero byte. For example, "10 -2 1 0 Hi" gives 'H' 'i' 00 0A
        // 00 FE FF 01 00 00 00.
        blockBytes_ += text;
        blockBytes_.push_back('\0');
        PutLe16(blockBytes_, static_cast<uint16_t>(fields[0] & 0xFFFF));
        PutLe16(blockBytes_, static_cast<uint16_t>(fields[1] & 0xFFFF));
        blockBytes_.push_back(static_cast<char>(fields[2]));
        blockBytes_.push_back('\0');
        blockBytes_.push_back(static_cast<char>(fields[3]));
        blockBytes_.push_back('\0');
    }

    std::string ReadPng(const std::string& fileName) {
        const std::filesystem::path path = std::filesystem::path(base_) / fileName;
        std::ifstream in(path, std::ios::binary);
        if (!in) Fail("cannot read picture \"" + path.string() + "\"");
        std::string bytes = ReadRest(in);
        static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // The size test keeps the "IHDR" compare at offset 12 inside the file, and the bytes must
        // start with the 8-byte PNG signature.
        const bool png =
            bytes.size() > 24 &&
            std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin(),
                       [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }) &&
            bytes.compare(12, 4, "IHDR") == 0;
        if (!png) Fail("picture \"" + fileName + "\" is not a PNG file");
        // Only pictures that were read and passed the check are recorded in Inputs.
        inputs_.push_back(path.string());
        return bytes;
    }

    std::string file_;
    std::string base_;
    int lineNo_ = 0;
    // Texts by number. The map gives the sorted output order and the duplicate test.
    std::map<uint32_t, std::string> strings_;
    // Data keyed by kind and uppercase name.
    std::map<std::pair<uint32_t, std::string>, std::string> data_;
    std::vector<std::string> inputs_;
    bool textOpen_ = false;
    uint32_t textNumber_ = 0;
    int textLine_ = 0;
    std::string textRaw_;
    Block block_ = Block::None;
    std::string blockName_;
    int blockLine_ = 0;
    std::string blockBytes_;
    // Number of 16-bit values collected for the open table block.
    unsigned tableCount_ = 0;
};

}  // namespace

CompiledResources ParseResourceSource(std::string_view text, const std::string& sourceName,
                                      const std::string& baseDir) {
    // Each call uses a new Parser, so no state carries over from one source to the next.
    return Parser(sourceName, baseDir).Run(text);
}

CompiledResources ParseResourceFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError(path, 0, "cannot read the source file");
    const std::string text = ReadRest(in);
    const std::string base = std::filesystem::path(path).parent_path().string();
    return ParseResourceSource(text, path, base.empty() ? "." : base);
}

}  // namespace rescomp
