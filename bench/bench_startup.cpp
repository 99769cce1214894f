// Start-up as the user waits for it (offscreen): the main window built as the program builds it (language
// library applied, shown, its first paint), against the same with a study of N = 6,240 readings opened under
// its lease and shown (`TfrmMain::ShowStudy`, the paint of the page in front). Wall-clock medians of 7
// repetitions, the two kinds taking turns, after one unmeasured round of each; the library's loading and the
// settings are the process's, once. Prints both medians, the ratio and the peak resident set. `--tiny`: N =
// 624, one repetition. Ends with:
//   GOAL startup_with_study_vs_none_N6240: <value> (goal <= 1.3) met|missed
//   GOAL startup_peak_rss_mb: <value> (goal <= 100) met|missed
#include "clinic/study/StudyAccess.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/MainWindow.h"
#include "ui/QuelvinApplication.h"

#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MainWindowBench.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

constexpr int kReadings = 6240;
constexpr int kTinyReadings = 624;
constexpr int kRepetitions = 7;

// Seconds to the main window on the screen, with the study at `path` shown when it is not empty.
double StartUp(TResourceDLL& library, const std::string& path) {
    const double start = benchtiming::WallSeconds();
    std::unique_ptr<TfrmMain> window = benchsupport::ShowMainWindow(library);
    if (!path.empty()) {
        benchsupport::OpenUnderLease(path);
        window->ShowStudy(StudyFile());
    }
    QApplication::processEvents();
    const double seconds = benchtiming::WallSeconds() - start;
    TheStudyAccess().Close();
    window.reset();
    QApplication::processEvents();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    benchsupport::UseOffscreenPlatform();
    TQuelvinApplication app(argc, argv);
    testsupport::TempDir dir;
    const auto library = benchsupport::StartProgram(dir);
    if (!library) return 1;

    const int n = tiny ? kTinyReadings : kReadings;
    const std::string path = (dir.path() / "study.qvp").string();
    {
        TQuelvinProFile maker;
        maker.SetWriteGuard({});
        maker.Open(path);
        testsupport::SaveDownload(maker, path, n, [](int i) { return testsupport::VariedReading(i, 1, 1); });
    }

    std::vector<double> none, shown;
    try {
        for (int repetition = 0; repetition <= (tiny ? 1 : kRepetitions); ++repetition) {
            const double a = StartUp(*library, std::string());
            const double b = StartUp(*library, path);
            if (repetition == 0) continue;  // the first round warms the caches
            none.push_back(a);
            shown.push_back(b);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "start-up failed: %s\n", e.what());
        return 1;
    }
    const double noneMs = benchtiming::Median(none) * 1e3;
    const double shownMs = benchtiming::Median(shown) * 1e3;
    std::printf("start-up to the main window: none %.2f ms, with the study of %d readings %.2f ms\n", noneMs,
                n, shownMs);
    benchtiming::PrintPeakRss();
    const std::vector<benchsupport::Goal> goals{
        {"startup_with_study_vs_none_N" + std::to_string(n), shownMs / noneMs, 1.3},
        {"startup_peak_rss_mb", benchtiming::PeakRssMb(), 100}};
    benchsupport::PrintGoals(goals);
    return 0;
}
