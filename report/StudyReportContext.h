#pragma once
// A report context without any window: one test of a study file with the settings, for unattended reports,
// tests and benchmarks. The study is opened read-only: a report never writes to it.

#include "core/settings/ConfigFile.h"
#include "core/stats/BPClassifier.h"
#include "core/stats/Statistics.h"
#include "core/studyfile/Calipers.h"
#include "core/studyfile/QuelvinProFile.h"
#include "report/ReportContext.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quelvin {

struct StudyReportOptions {
    // Another test of the same file to compare with (0: none) and the compare mode shown with it.
    int32_t ComparisonTest = 0;
    int CompareMode = cmBothStudies;
    // Where "report_logo.bmp" is looked for; empty: the program's folder.
    std::string ProgramFolder;
};

class StudyReportContext final : public ReportContext {
public:
    // Opens `studyPath` at `testNumber`. Sets the study objects' fallback awake and asleep starts from the
    // settings' night, as the program does at start. Raises what opening raises, and Exception when the file
    // or the test does not exist.
    StudyReportContext(const std::string& studyPath, int32_t testNumber, TConfigFile& settings,
                       StudyReportOptions options = {});

    TQuelvinProFile& Study() override { return study_; }
    TConfigFile& Settings() override { return settings_; }
    TQuelvinProFile* ComparisonStudy() override { return &comparison_; }
    // Calculated at the first call (then kept); a reading that cannot be read raises at every call.
    TStatistics& Statistics() override;
    TBPClassifier& Classifier() override;
    std::string GetMonitorModelText() override;
    int GetCompareMode() override { return compareMode_; }
    TAvgGraph GetAvgGraphLines() override;
    TStudyComparison HourlyTable(int mode) override;
    void FillReadingsGraph(TTimeGraph& graph) override;
    // The filled readings graph's span.
    ReportSpan VisibleSpan() override;
    const TCalipersList& Calipers() override { return calipers_; }
    // No settings dialog without a window: nothing changes.
    bool ConfigureReportFormats(TReportFormat*) override { return false; }
    int PixelsPerInch() override { return kPixelsPerInch; }
    std::string ProgramFolder() override { return programFolder_; }

private:
    static constexpr int kPixelsPerInch = 96;

    TConfigFile& settings_;
    TQuelvinProFile study_;
    TQuelvinProFile comparison_;
    TStatistics statistics_;
    bool statisticsReady_ = false;
    TBPClassifier classifier_;
    TCalipersList calipers_;
    int compareMode_ = cmHourlyAverages;
    std::string programFolder_;
};

}  // namespace quelvin
