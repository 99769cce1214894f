// Showing a study in the main window (offscreen): `TfrmMain::ShowStudy` of a second-generation test of N =
// 1560 (the most a clinical test holds), 3120, 6240 and 12480 readings, then the statistics page
// (`StatisticsView::Show`, which recomputes since the showing marks the statistics stale) and the paint of
// the page in front; against its floor, one parse of the study file plus one pass in memory over the test's
// decoded readings (ReadingFloor.h). The sizes take turns in each of 7 repetitions, each (case, N) after one
// unmeasured run; the study is opened under its lease, as the open command does, untimed before each
// showing's sample, its decoded readings let go (each showing decodes them afresh). Prints N, the medians,
// the time per reading, the ratio to the floor and the marginal cost per reading between successive sizes.
// Then counts the commits of one showing: none for a clean file,
// exactly one for a file whose valid readings without pressures are rewritten to status 2 (all statuses
// and the CRC in one batch). Exits non-zero when a showing raises or the rewrite is missing.
// `--tiny` shows N = 20, 80 and 156 once each, as a smoke run. Ends with:
//   GOAL show_vs_floor_worst: <value> (goal <= 3) met|missed
//   GOAL show_marginal_6240_12480_vs_1560_3120: <value> (goal <= 1.3) met|missed
//   GOAL commits_clean_file: <value> (goal <= 0) met|missed
//   GOAL commits_status_rewrite: <value> (goal <= 1) met|missed
#include "clinic/study/StudyAccess.h"
#include "core/ini/IniDocument.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/MainWindow.h"
#include "ui/QuelvinApplication.h"
#include "ui/main/StatisticsView.h"

#include "BenchSupport.h"
#include "MainWindowBench.h"
#include "ReadingFloor.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

constexpr int kRepetitions = 7;
constexpr double kFloorGoal = 3;
const std::vector<int> kFullCounts = {1560, 3120, 6240, 12480};
const std::vector<int> kTinyCounts = {20, 80, 156};
constexpr int kMinutesPerDay = 24 * 60;
constexpr int kZeroEvery = 10;  // in the file with rewrites due: every tenth reading has no pressures

testsupport::TempDir* gDir = nullptr;
TfrmMain* gWindow = nullptr;

// N readings spread over a day (one minute apart when there are more than a day's minutes), their values
// varying; with `zeros`, every tenth a valid reading without pressures.
std::string MakeStudy(const std::string& name, int n, bool zeros) {
    const std::string path = (gDir->path() / (name + std::to_string(n) + ".qvp")).string();
    const int step = std::max(1, kMinutesPerDay / n);
    TQuelvinProFile maker;
    maker.SetWriteGuard({});
    maker.Open(path);
    testsupport::SaveDownload(maker, path, n, [&](int i) {
        TBPRec r = testsupport::VariedReading(i, 1, step);
        if (zeros && i % kZeroEvery == 0) r.Sys = r.Dia = 0;  // no pressure at all
        return r;
    });
    return path;
}

const std::string& StudyOf(int n) {
    static std::map<int, std::string> paths;
    auto& path = paths[n];
    if (path.empty()) path = MakeStudy("timed", n, false);
    return path;
}

// One showing as the user waits for it: the study, the statistics page, the paint of what is in front.
void ShowOnce() {
    gWindow->ShowStudy(StudyFile());
    gWindow->StatisticsPage().Show();
    QApplication::processEvents();
}

std::string gShown;  // the study open under its lease
std::map<int, std::unique_ptr<benchsupport::ParseFloor>> gParses;
std::map<int, std::vector<TBPRec>> gDecoded;

void OpenStudyOf(int n) {
    // Every showing decodes the readings afresh, as the first showing of a study does.
    StudyFile().ForgetDecodedReadings();
    ComparisonStudyFile().ForgetDecodedReadings();
    if (gShown == StudyOf(n)) return;
    benchsupport::OpenUnderLease(StudyOf(n));
    gShown = StudyOf(n);
}

void Floor(int n) {
    if (!gParses[n]) {
        gParses[n] = std::make_unique<benchsupport::ParseFloor>(StudyOf(n));
        TQuelvinProFile file;
        file.Open(StudyOf(n));
        file.SetTestNumber(1);
        gDecoded[n] = benchsupport::DecodedReadings(file);
    }
    gParses[n]->ParseOnce();
    volatile int64_t sink = benchsupport::PassOver(gDecoded[n]);
    (void)sink;
}

// The commits of the first showing of a study file.
uint64_t CommitsOfShowing(const std::string& path) {
    benchsupport::OpenUnderLease(path);
    IniDocument::ResetProcessCounters();
    ShowOnce();
    return IniDocument::ProcessCounters().Commits;
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    benchsupport::UseOffscreenPlatform();
    TQuelvinApplication app(argc, argv);
    testsupport::TempDir dir;
    gDir = &dir;
    const auto library = benchsupport::StartProgram(dir);
    if (!library) return 1;
    std::unique_ptr<TfrmMain> window = benchsupport::ShowMainWindow(*library);
    gWindow = window.get();

    const std::vector<int>& counts = tiny ? kTinyCounts : kFullCounts;
    for (const int n : counts) Floor(n);  // every study written before any timing
    const benchsupport::SizedCase cases[] = {{"floor", Floor},
                                             {"show", [](int) { ShowOnce(); }, OpenStudyOf}};
    benchsupport::SizedMedians medians;
    try {
        medians = benchsupport::RunInterleaved(cases, counts, tiny ? 1 : kRepetitions);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "showing failed: %s\n", e.what());
        return 1;
    }
    gShown.clear();

    std::printf("%6s %12s %12s %18s %12s\n", "N", "floor ms", "show ms", "us per reading", "show/floor");
    double worst = 0;
    for (const int n : counts) {
        const double floor = medians.at("floor").at(n), show = medians.at("show").at(n);
        worst = std::max(worst, show / floor);
        std::printf("%6d %12.3f %12.3f %18.3f %12.2f\n", n, floor * 1e3, show * 1e3, show / n * 1e6,
                    show / floor);
    }
    const benchsupport::Goal growth =
        benchsupport::MarginalGrowth("show", "reading", counts, medians.at("show"));

    uint64_t clean = 0, rewrite = 0;
    const int n = counts.front();
    try {
        clean = CommitsOfShowing(MakeStudy("clean", n, false));
        const std::string zeros = MakeStudy("rewrite", n, true);
        rewrite = CommitsOfShowing(zeros);
        for (int i = kZeroEvery; i <= n; i += kZeroEvery)
            if (StudyFile().GetReadingStatus(i) != bpsNoBloodPressure) {
                std::fprintf(stderr, "reading %d was not rewritten\n", i);
                return 1;
            }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "showing failed: %s\n", e.what());
        return 1;
    }
    std::printf("commits of one showing: clean file %llu, status-2 rewrites due %llu\n",
                static_cast<unsigned long long>(clean), static_cast<unsigned long long>(rewrite));
    if (rewrite == 0) return 1;
    TheStudyAccess().Close();
    window.reset();

    gParses.clear();
    const std::vector<benchsupport::Goal> goals{{"show_vs_floor_worst", worst, kFloorGoal},
                                                growth,
                                                {"commits_clean_file", static_cast<double>(clean), 0},
                                                {"commits_status_rewrite", static_cast<double>(rewrite), 1}};
    benchsupport::PrintGoals(goals);
    return 0;
}
