#pragma once
// The language library's source: parsed, checked and converted to the byte formats the program reads.
// The syntax is described in resources/lang/README.md.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rescomp {

// A refusal, tied to the source line that caused it; what() reads "file:line: message".
class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), Line(line) {}
    int Line;
};

struct CompiledString {
    uint32_t Number = 0;
    std::string Bytes;  // Windows-1252
};

struct CompiledData {
    uint32_t Kind = 0;  // QrtKind
    std::string Name;   // upper case
    std::string Bytes;
};

struct CompiledResources {
    std::vector<CompiledString> Strings;  // sorted by number
    std::vector<CompiledData> Data;       // sorted by kind, then name
    std::vector<std::string> Inputs;      // picture files read, for build dependencies
};

// Parses a whole source text. Picture files are read relative to `baseDir`. Raises SourceError.
CompiledResources ParseResourceSource(std::string_view text, const std::string& sourceName,
                                      const std::string& baseDir);

// Reads and parses a source file; pictures are relative to its folder.
CompiledResources ParseResourceFile(const std::string& path);

}  // namespace rescomp
