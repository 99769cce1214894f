#pragma once
// The GDT record of one test: short lines of length, field identifier and content for practice management
// systems, carrying the patient's identification, the test's begin and, when asked, six summary lines.
// Contents are code-page bytes as the study file holds them and are never converted.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

class TConfigFile;
class TQuelvinProFile;
class TStatistics;
struct GdtExportParams;

// The longest content a line takes: its length is written with three digits and counts nine bytes more.
inline constexpr std::size_t MaxGDTContent = 990;

// "%3.3d%4.4d%s" of the line's length in bytes, the identifier and the content followed by CR LF. CR and
// LF are trimmed from both ends of the content first, and a longer content is cut to MaxGDTContent bytes.
std::string MakeGDTLine(int field, std::string_view content);
void AddGDTLine(std::vector<std::string>& lines, int field, std::string_view content);

// Fields 3100 (name addition), 3101 (surname) and 3102 (first name) of a patient name.
struct GDTName {
    std::string Addition;
    std::string Surname;
    std::string FirstName;
};
GDTName SplitGDTName(std::string_view name);

// The record of test `test` of the open study, in memory; field 8100 holds the record's size in bytes.
// Raises when the test cannot be read, and when the summary is asked of a test without measurements.
std::string WriteGDTExport(TQuelvinProFile& study, TStatistics& statistics, TConfigFile& settings,
                           const GdtExportParams& params, bool summary, int32_t test);

}  // namespace quelvin
