#pragma once
// The sections of a report in the order they print, each chosen by the page flags of the report format,
// and the printers that write them.

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace quelvin {

class ReportWriter;
class TReportBuilder;
struct TReportFormat;

// A section by its item in the list of report pages (line item + 1 of "cbReportPages").
enum ReportSectionItem : int {
    rsSummary = 0,
    rsPatientInfo = 1,
    rsStatistics = 2,
    rsCalipers = 3,
    rsReadingsGraph = 4,  // with the excluded readings too when page flag 5 is set
    rsExcludedReadings = 5,
    rsHourlyAverages = 6,
    rsComparison = 7,
    rsHistograms = 8,
    rsMonitorConfig = 9,
};
inline constexpr int ReportSectionCount = 10;

// Writes one section, starting on the current page (its first call is the builder's StartSection); a
// section that runs past the section bottom starts further pages itself.
using SectionPrinter = std::function<void(TReportBuilder& builder, ReportWriter& writer)>;

// The printer of each section by item; a section without a printer is not printed.
using ReportSections = std::array<SectionPrinter, ReportSectionCount>;

// The items whose conditions hold, in print order: flag 1, 2, 3, 10, 4 (else 5), 6, 7 (only with a compare
// mode other than 0), 8, 9.
std::vector<int> SectionsToPrint(const TReportFormat& format, int compareMode);

// A printed section as the preview lists it: its name and the page it starts on.
struct ReportSectionEntry {
    std::string Name;
    int Page = 0;
    int Item = 0;
    bool operator==(const ReportSectionEntry&) const = default;
};

}  // namespace quelvin
