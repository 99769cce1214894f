#pragma once
// Everything a report reads of the program beyond what is printed from the study file itself: the test's
// statistics, its interpretation, its graphs and calipers, the comparison and the screen's resolution. The
// main window answers from what it shows; `StudyReportContext` answers headless from a study file, so a
// report can be made without a window and never changes one.

#include "core/text/DateTime.h"
#include "graphs/model/StudyComparison.h"
#include "graphs/model/TimeGraph.h"

#include <string>

namespace quelvin {

class TBPClassifier;
class TCalipersList;
class TConfigFile;
class TQuelvinProFile;
class TStatistics;
struct TReportFormat;

// A time span of the readings graph.
struct ReportSpan {
    TDateTime Start = 0;
    TDateTime End = 0;
};

class ReportContext {
public:
    virtual ~ReportContext() = default;

    // The study whose current test is printed, and the settings of the run.
    virtual TQuelvinProFile& Study() = 0;
    virtual TConfigFile& Settings() = 0;
    // The comparison test's study object, or none.
    virtual TQuelvinProFile* ComparisonStudy() = 0;
    // The current test's statistics, up to date; raises what reading the test raises.
    virtual TStatistics& Statistics() = 0;
    // The interpretive classifier set up for the current test and answering from Statistics().
    virtual TBPClassifier& Classifier() = 0;
    virtual std::string GetMonitorModelText() = 0;
    // cmHourlyAverages, cmBothStudies or cmDifference.
    virtual int GetCompareMode() = 0;
    virtual TAvgGraph GetAvgGraphLines() = 0;
    // The hourly-average page in `mode`, from the hour of the test's begin.
    virtual TStudyComparison HourlyTable(int mode) = 0;
    // Loads the current test into `graph` (new range, new times, thresholds).
    virtual void FillReadingsGraph(TTimeGraph& graph) = 0;
    // The span of the readings graph as the user sees it.
    virtual ReportSpan VisibleSpan() = 0;
    virtual const TCalipersList& Calipers() = 0;
    // Lets the user change the report formats; true when they were changed, and then `changed` (when
    // given) holds the format named by "Report Format".
    virtual bool ConfigureReportFormats(TReportFormat* changed) = 0;
    // The screen's pixels per inch, at which graphs are drawn before they are placed on paper.
    virtual int PixelsPerInch() = 0;
    // The program's folder with a trailing "/", where "report_logo.bmp" lies.
    virtual std::string ProgramFolder() = 0;
};

}  // namespace quelvin
