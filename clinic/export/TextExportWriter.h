#pragma once
// The delimited-text export of one test: up to six reading sections, then the monitor configuration, the
// statistics and the patient's demographic data, each when switched on. Headings are numbered texts of the
// language library, taken and written as code-page bytes.

#include "clinic/export/ExportCells.h"
#include "clinic/export/ExportOptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quelvin {

class TConfigFile;
class TQuelvinProFile;
class TStatistics;
struct TBPRec;

// The whole output for test `test` of the open study, in memory. Raises when the test cannot be read whole
// (a reading that cannot be read among those of the test, the configuration record, the statistics).
std::string WriteTextExport(TQuelvinProFile& study, TStatistics& statistics, TConfigFile& settings,
                            const EffectiveExportOptions& options, const FormatSettings& format,
                            int32_t test);

// The headings an export can begin with, as it writes them (code-page bytes from the language library): the
// titles of the six reading sections and the first heading of the configuration, statistics and
// demographics blocks. A command file's existing "Output File" is replaced only when it begins with one.
std::vector<std::string> TextExportOpeningHeadings();

// Texts 75 to 90.
void WriteReadingHeader(ExportCells& cells);
// The reading number, the fifteen numbers of the reading and its comment.
void WriteReadingRow(ExportCells& cells, int32_t number, const TBPRec& reading, const std::string& comment);
// Texts 138 to 144, the patient's seven values, and the empty cell that ends the block.
void WriteDemographics(ExportCells& cells, TQuelvinProFile& study);

}  // namespace quelvin
