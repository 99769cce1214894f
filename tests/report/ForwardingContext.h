/*
 * Every override passes its call straight to the wrapped context and returns that answer
 * unchanged. A test class derived from it replaces one method and keeps all the others as the
 * inner context gives them.
 */
#pragma once
// A report context that answers as another one; a test overrides only the answers it changes or watches.

#include "report/ReportContext.h"

#include <string>

namespace quelvin {

class ForwardingReportContext : public ReportContext {
public:
    // Only a reference is kept, so the inner context must outlive this one.
    explicit ForwardingReportContext(ReportContext& inner) : inner_(inner) {}
    TQuelvinProFile& Study() override { return inner_.Study(); }
    TConfigFile& Settings() override { return inner_.Settings(); }
    // The inner pointer is returned as it is, null included.
    TQuelvinProFile* ComparisonStudy() override { return inner_.ComparisonStudy(); }
    TStatistics& Statistics() override { return inner_.Statistics(); }
    TBPClassifier& Classifier() override { return inner_.Classifier(); }
    std::string GetMonitorModelText() override { return inner_.GetMonitorModelText(); }
    int GetCompareMode() override { return inner_.GetCompareMode(); }
    TAvgGraph GetAvgGraphLines() override { return inner_.GetAvgGraphLines(); }
    TStudyComparison HourlyTable(int mode) override { return inner_.HourlyTable(mode); }
    void FillReadingsGraph(TTimeGraph& graph) override { inner_.FillReadingsGraph(graph); }
    ReportSpan VisibleSpan() override { return inner_.VisibleSpan(); }
    const TCalipersList& Calipers() override { return inner_.Calipers(); }
    // The inner context gets the same pointer, and its result is returned unchanged.
    bool ConfigureReportFormats(TReportFormat* changed) override {
        return inner_.ConfigureReportFormats(changed);
    }
    int PixelsPerInch() override { return inner_.PixelsPerInch(); }
    std::string ProgramFolder() override { return inner_.ProgramFolder(); }

private:
    // A reference member makes the class non-copy-assignable, and it always answers for the same
    // inner context.
    ReportContext& inner_;
};

}  // namespace quelvin
