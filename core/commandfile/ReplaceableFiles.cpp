/*
 * Decides whether what stands under a name a command-file run is about to write is its own.
 * ResultFileProblem checks a result file's text line by line, and CheckExistingOutput reads an
 * output file's first bytes and hands them to IsEarlierOutput. FullPath gives the absolute form
 * used to name files. Blanks trimmed here are spaces and tabs only.
 */
#include "core/commandfile/ReplaceableFiles.h"

#include "core/text/Lines.h"
#include "core/text/SameText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace quelvin {

namespace {

namespace fs = std::filesystem;

std::string_view TrimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string ResultFileProblem(std::string_view bytes) {
    bool inResult = false;
    for (const std::string_view line : Lines(bytes)) {
        // A single NUL byte anywhere rejects the whole file.
        if (line.find('\0') != std::string_view::npos) return "a line that is not ini";
        const std::string_view text = TrimBlanks(line);
        if (text.empty() || text.front() == ';') continue;
        if (text.front() == '[') {
            // A lone "[" fails here, since its last character is "[" too; "[]" passes this test
            // but then fails the name check.
            if (text.back() != ']') return "a line that is not ini";
            if (!SameTextNoCase(TrimBlanks(text.substr(1, text.size() - 2)), "Result"))
                return "a section other than \"Result\"";
            inResult = true;
            continue;
        }
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos || TrimBlanks(text.substr(0, equals)).empty())
            return "a line that is not ini";
        // A file beginning "Code=0" is refused at that first line, even when "[Result]" follows
        // later.
        if (!inResult) return "a key outside section \"Result\"";
    }
    // Empty bytes, or only blanks and comments, give "" and count as a result file.
    return {};
}

bool IsEarlierOutput(std::string_view head, OutputKind kind, const std::vector<std::string>& headings) {
    if (kind == OutputKind::Pdf) return head.starts_with("%PDF-");
    if (head.empty()) return true;
    // At most one leading quote is dropped, so both "Heading" and "\"Heading" match the heading
    // Heading.
    if (head.front() == '"') head.remove_prefix(1);
    return std::any_of(headings.begin(), headings.end(), [head](const std::string& heading) {
        return !heading.empty() && head.starts_with(heading);
    });
}

ExistingOutput CheckExistingOutput(const std::string& path, OutputKind kind,
                                   const std::vector<std::string>& headings) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Tested before `error`, since a missing path can come back with an error set as well as the
    // type not_found; in this order it stays Missing rather than Foreign.
    if (status.type() == fs::file_type::not_found) return ExistingOutput::Missing;
    if (error || status.type() != fs::file_type::regular) return ExistingOutput::Foreign;
    // The head alone: an output file may be large, and its first bytes tell what it is.
    std::ifstream in(path, std::ios::binary);
    std::string head(kOutputHeadBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the head sets eof along with fail, which is accepted; any other read
    // failure makes the file Foreign.
    if (in.bad() || (!in && !in.eof())) return ExistingOutput::Foreign;
    // Keeps only the bytes read: a 300-byte file gives a 300-byte head.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return IsEarlierOutput(head, kind, headings) ? ExistingOutput::Earlier : ExistingOutput::Foreign;
}

std::string FullPath(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(path), error);
    // When absolute fails, the path as given is normalised instead: "a/./b/../c" becomes "a/c".
    return (error ? fs::path(path) : absolute).lexically_normal().string();
}

}  // namespace quelvin
