#pragma once
// What a command-file run may replace. Another program names the result file and the output file; whatever
// already stands under those names is replaced only when it shows itself to be a result file, or an earlier
// output of the same action. Anything else belongs to someone else and is left as it is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

// The largest command file that is read (1 MiB); a larger one is refused before it is read whole. An existing
// "Result File" larger than this is no result file either.
inline constexpr int64_t kMaxCommandFileBytes = 1048576;

// Why `bytes` are not the content of a result file, or "" when they are. A result file's lines are blank, ";"
// comments, the header "[Result]" (letter case and blanks around aside) and, below it, key lines
// ("key=value"). Any other section, a key line before the header, a NUL byte or a line of any other form (a
// byte-order mark too, which the ini engine reads as text) makes it something else.
std::string ResultFileProblem(std::string_view bytes);

enum class OutputKind {
    Pdf,        // a report written as PDF
    TextExport  // the delimited-text export
};

// How many of a file's first bytes IsEarlierOutput looks at.
inline constexpr std::size_t kOutputHeadBytes = 4096;

// Whether `head`, the first bytes of a file (all of a shorter one), show an earlier output of `kind`: a PDF
// begins with "%PDF-"; a text export is empty or begins with one of `headings` (the export's section
// headings as it writes them), bare or after a double quote. Empty headings count for nothing.
bool IsEarlierOutput(std::string_view head, OutputKind kind, const std::vector<std::string>& headings);

enum class ExistingOutput {
    Missing,  // nothing under the name: the output creates it
    Earlier,  // an earlier output of the same kind: it may be replaced
    Foreign   // anything else, also a folder or a file that cannot be read
};
ExistingOutput CheckExistingOutput(const std::string& path, OutputKind kind,
                                   const std::vector<std::string>& headings);

// `path` absolute and without "." and ".." steps, as the log names files (symbolic links are not followed).
std::string FullPath(const std::string& path);

}  // namespace quelvin
