// Showing a study in the main window (offscreen): `TfrmMain::ShowStudy` of a second-generation test of N =
// 200, 800 and 1560 readings, then the statistics page (`ShowStatistics`, which recomputes since the showing
// marks the statistics stale) and the paint of the page in front; the median of 7 repetitions, each after one
// unmeasured showing. The study is opened under its lease, as the open command does. Prints N, the median,
// the time per reading and the ratio (time per reading at 1560) / (time per reading at 200): showing should
// grow like the readings (about 1; quadratic work would give about 7.8). Then counts the commits of one
// showing: none for a clean file, exactly one for a file whose valid readings without pressures are rewritten
// to status 2 (all statuses and the CRC in one batch). Exits non-zero when a showing raises or the rewrite is
// missing.
// `--tiny` shows N = 20, 80 and 156 twice each, as a smoke run. Ends with:
//   GOAL show_per_reading_ratio_1560_vs_200: <value> (goal <= 1.5) met|missed
//   GOAL commits_clean_file: <value> (goal <= 0) met|missed
//   GOAL commits_status_rewrite: <value> (goal <= 1) met|missed
#include "clinic/study/StudyAccess.h"
#include "core/ini/IniDocument.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "platform/Localizer.h"
#include "platform/ResourceLoader.h"
#include "ui/MainWindow.h"
#include "ui/QuelvinApplication.h"

#include "BenchSupport.h"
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
constexpr double kRatioGoal = 1.5;
constexpr std::array<int, 3> kFullCounts = {200, 800, 1560};
constexpr std::array<int, 3> kTinyCounts = {20, 80, 156};
constexpr int kMinutesPerDay = 24 * 60;
constexpr int kZeroEvery = 10;  // in the file with rewrites due: every tenth reading has no pressures

bool gFailed = false;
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
    gWindow->ShowStatistics();
    QApplication::processEvents();
}

bool Open(const std::string& path) {
    if (TheStudyAccess().OpenForEdit(path, 1) != StudyAccess::OpenResult::Opened) {
        std::fprintf(stderr, "%s is in use\n", path.c_str());
        return false;
    }
    return true;
}

void Show(benchmark::State& state, int n) {
    try {
        if (!Open(StudyOf(n))) throw std::runtime_error("no lease");
        ShowOnce();  // the warm-up, and a check that showing works
        for (auto _ : state) ShowOnce();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "showing failed: %s\n", e.what());
        gFailed = true;
        state.SkipWithError("showing failed");
    }
}

// The commits of the first showing of a study file.
uint64_t CommitsOfShowing(const std::string& path) {
    if (!Open(path)) throw std::runtime_error("no lease");
    IniDocument::ResetProcessCounters();
    ShowOnce();
    return IniDocument::ProcessCounters().Commits;
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TQuelvinApplication app(argc, argv);
    testsupport::TempDir dir;
    gDir = &dir;
    const auto library = LoadResourceDLL(std::string(QUELVIN_PROGRAM_DIR) + "/uitext.dll");
    if (!library) {
        std::fprintf(stderr, "no language library in %s\n", QUELVIN_PROGRAM_DIR);
        return 1;
    }
    ConfigFile().Open((dir.path() / "quelcfg32.ini").string());
    ConfigFile().SelectConfig("Default");
    TheStudyAccess().InstallGuards();
    auto window = std::make_unique<TfrmMain>();
    LocalizeForm(*library, window.get());
    window->resize(1280, 900);
    window->show();
    gWindow = window.get();

    const auto& counts = tiny ? kTinyCounts : kFullCounts;
    const std::pair<const char*, benchsupport::CountedBenchmark> benches[] = {{"show", Show}};
    const auto medians = benchsupport::RunCounted(argc, argv, benches, counts, "N", kRepetitions,
                                                  benchmark::kMillisecond, tiny);
    if (gFailed) return 1;

    std::printf("%6s %12s %18s\n", "N", "median ms", "us per reading");
    std::vector<double> perReading;
    for (const int n : counts) {
        const auto it = medians.find(benchsupport::CountedName("show", "N", n));
        if (it == medians.end()) return 1;
        perReading.push_back(it->second / n);
        std::printf("%6d %12.3f %18.3f\n", n, it->second * 1e3, perReading.back() * 1e6);
    }
    const double ratio = perReading.back() / perReading.front();
    std::printf("time per reading at %d / at %d = %.2f\n", counts.back(), counts.front(), ratio);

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

    const std::string ratioName =
        "show_per_reading_ratio_" + std::to_string(counts.back()) + "_vs_" + std::to_string(counts.front());
    const std::vector<benchsupport::Goal> goals{{ratioName, ratio, kRatioGoal},
                                                {"commits_clean_file", static_cast<double>(clean), 0},
                                                {"commits_status_rewrite", static_cast<double>(rewrite), 1}};
    benchsupport::PrintGoals(goals);
    return 0;
}
