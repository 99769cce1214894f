#pragma once
// `ExportRun`: exports listed tests of study files, one output file per test, as delimited text or as GDT
// records. Each output is built in memory and then written whole, so a practice system polling the folder
// never sees half a test; every failure is collected, logged, and the run goes on with the next test.

#include "clinic/export/ExportOptions.h"
#include "core/settings/ConfigRecords.h"
#include "core/stats/Statistics.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quelvin {

class TActionFile;
class TConfigFile;

// A study file and the one test to export from it, or 0 for every test of the file.
struct ExportItem {
    std::string Path;
    int32_t Test = 0;
};

// The output (or, when the file itself failed, the study file) and why.
struct ExportFailure {
    std::string Name;
    std::string Message;
};

// Told the position (the index of the file being exported, from 0) and the maximum (the number of files),
// and the maximum once more at the end.
using ExportProgress = std::function<void(int position, int maximum)>;

// folder + the study file's name without extension + the test as "%3.3d" + `extension`, or the first free
// name by the pattern of text 185 when that exists.
std::string ExportFileName(const std::string& folder, const std::string& studyPath, int32_t test,
                           const std::string& extension);

// Text 151, a line break and the failed names one per line.
std::string FailureReport(const std::vector<ExportFailure>& failures);

// What a command-file run raises when an export failed: the first failure's name, then its reason (a Format
// pattern), as the PDF's failure names file and reason. The calling program reads it, so it is English and
// never translated.
inline constexpr const char* ExportFailedText = "Export failed: %s: %s";

// Why a listed study file failed when there is no regular file by its name (missing, a folder, a FIFO).
inline constexpr const char* FileNotFoundText = "File not found";

class ExportRun {
public:
    // `actionFile`: the command file of the run, or none. Its export keys override the stored options and
    // its "Output File" takes the text export; an output it refuses is a failure.
    ExportRun(TConfigFile& settings, const TActionFile* actionFile);

    // Reads the stored export options and the GDT header defaults and works out the effective options.
    void LoadOptions();
    const EffectiveExportOptions& Options() const { return options_; }
    // Separators and names for decimal cells and dates.
    void SetFormatSettings(const FormatSettings& format) { format_ = format; }

    // Exports every test of the list in order into `folder` and returns the failures, each logged.
    std::vector<ExportFailure> ExportAll(const std::vector<ExportItem>& list, bool gdt,
                                         const std::string& folder, const ExportProgress& progress = {});

    // The outputs written by the last ExportAll, in order.
    const std::vector<std::string>& Written() const { return written_; }

private:
    IniSnapshot OpenStudy(const std::string& path);
    bool NamedByCommandFile(bool gdt) const;
    std::string OutputName(const std::string& folder, const std::string& studyPath, int32_t test,
                           bool gdt) const;
    void RefuseOutput(const std::string& output) const;
    // `output` receives the name written, or the one that failed.
    void ExportTest(std::string& output, const std::string& folder, const std::string& studyPath,
                    int32_t test, bool gdt);

    TConfigFile& settings_;
    const TActionFile* actionFile_;
    EffectiveExportOptions options_;
    GdtExportParams gdtParams_;
    FormatSettings format_;
    TQuelvinProFile study_;
    TStatistics statistics_;
    std::vector<std::string> written_;
};

}  // namespace quelvin
