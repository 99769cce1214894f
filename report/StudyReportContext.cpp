/*
 * Builds a report context from a study file on disk, without any window. The constructor checks
 * the file, copies the settings' sleep times into the study objects' fallback period starts, opens
 * the test and the comparison test with every write refused, then loads calipers and classifier
 * texts. Statistics are calculated at the first request and kept; Classifier and HourlyTable go
 * through Statistics first, so they see calculated values. The other members read display choices
 * from the settings or fill a graph from the study.
 */
#include "report/StudyReportContext.h"

#include "core/fs/ProgramFolder.h"
#include "core/runtime/ResourceDLL.h"
#include "core/stats/ClassifierSetup.h"
#include "core/studyfile/MonitorModelText.h"
#include "core/text/Exceptions.h"
#include "core/text/Format.h"
#include "graphs/model/StudyGraph.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quelvin {

namespace {

// A report reads; any write to the study is refused before it changes the file.
bool RefuseWrites(const std::string&) {
    // Answers false to every request, so any write the file attempts is refused.
    return false;
}

// The guard is set before Open, so the refusal already holds while the file opens; the test is
// selected only after it is found, and a missing one raises with its number and the path.
void OpenTest(TQuelvinProFile& file, const std::string& path, int32_t testNumber) {
    file.SetWriteGuard(RefuseWrites);
    file.Open(path);
    if (!file.TestExists(testNumber)) throw Exception(Format("Test %d not found in %s", {testNumber, path}));
    file.SetTestNumber(testNumber);
}

}  // namespace

// An empty ProgramFolder option falls back to the executable's folder.
StudyReportContext::StudyReportContext(const std::string& studyPath, int32_t testNumber,
                                       TConfigFile& settings, StudyReportOptions options)
    : settings_(settings),
      programFolder_(options.ProgramFolder.empty() ? GetExeDir() : std::move(options.ProgramFolder)) {
    // The error_code overload keeps is_regular_file from throwing, so an unreadable path counts as
    // not found and raises Exception.
    std::error_code error;
    if (!std::filesystem::is_regular_file(studyPath, error))
        throw Exception(Format("Study file not found: %s", {studyPath}));

    // The program takes its study objects' fallback starts from the settings' night when it starts; a
    // report without the program must place readings in the same periods.
    TDateTime awakeFrom = 0;
    TDateTime asleepFrom = 0;
    // The fallback starts are set on the class rather than on one object, so they reach study and
    // comparison alike, and they are set before either one is opened.
    settings_.GetSleepTimes(awakeFrom, asleepFrom);
    TQuelvinProFile::SetFallbackPeriodStarts({awakeFrom, asleepFrom});

    OpenTest(study_, studyPath, testNumber);
    // Without a comparison test, the comparison object opens the study's own test, so
    // ComparisonStudy points to an opened file either way and compare mode stays at hourly
    // averages.
    if (options.ComparisonTest > 0) {
        OpenTest(comparison_, studyPath, options.ComparisonTest);
        compareMode_ = options.CompareMode;
    } else {
        OpenTest(comparison_, studyPath, testNumber);
    }
    study_.LoadCalipers(calipers_);

    // Classifier texts are loaded only when a resource object is present.
    if (ResourceObject != nullptr) LoadClassifierTexts(classifier_, *ResourceObject);
    AnswerFromStatistics(classifier_, statistics_);
}

TStatistics& StudyReportContext::Statistics() {
    // The flag is set only after all three steps succeed, so a failure leaves it false and the
    // next call calculates again.
    if (!statisticsReady_) {
        statistics_.Calculate(&study_, &settings_);
        statistics_.ComputeSummary();
        statistics_.ComputeLoads();
        statisticsReady_ = true;
    }
    return statistics_;
}

TBPClassifier& StudyReportContext::Classifier() {
    // Called first so that the statistics are calculated before the classifier's fields are
    // refreshed; start times, guideline and white-coat flag are re-read on every call, so a
    // settings change shows at the next call.
    Statistics();
    classifier_.AwakeStart = study_.GetWakeTime();
    classifier_.AsleepStart = study_.GetSleepTime();
    // The guideline drop-down shows the setting (a negative one as 0); an index it has no entry for leaves
    // the guideline as it was.
    classifier_.Guideline = GuidelineOfIndex(std::max(0, static_cast<int>(settings_.GetBPInterpGuideline())),
                                             classifier_.Guideline);
    classifier_.WhiteCoatEnabled = settings_.GetEnableWhiteCoatAnalysis();
    return classifier_;
}

std::string StudyReportContext::GetMonitorModelText() {
    return MonitorModelText(study_);
}

TAvgGraph StudyReportContext::GetAvgGraphLines() {
    TAvgGraph lines;
    // Each hourly-average curve is paired with its settings flag; only the flagged kinds are
    // included.
    const struct {
        bool shown;
        TAvgGraphKind kind;
    } curves[] = {{settings_.GetHourlyAvgSys(), agSys}, {settings_.GetHourlyAvgDia(), agDia},
                  {settings_.GetHourlyAvgHrt(), agHrt}, {settings_.GetHourlyAvgMap(), agMAP},
                  {settings_.GetHourlyAvgPp(), agPP},   {settings_.GetHourlyAvgPrp(), agPRP}};
    for (const auto& curve : curves)
        if (curve.shown) lines.Include(curve.kind);
    return lines;
}

TStudyComparison StudyReportContext::HourlyTable(int mode) {
    // Going through Statistics() ensures calculated statistics are passed whatever was called
    // before.
    return BuildStudyComparison(study_, comparison_, Statistics(), settings_, mode, -1);
}

void StudyReportContext::FillReadingsGraph(TTimeGraph& graph) {
    FillStudyGraph(graph, study_, settings_, true, true);
}

ReportSpan StudyReportContext::VisibleSpan() {
    // A local graph is filled the same way as the readings graph and only its start and end are
    // kept, so the span matches what FillReadingsGraph shows.
    TTimeGraph graph;
    FillReadingsGraph(graph);
    return {graph.StartTime, graph.EndTime};
}

}  // namespace quelvin
