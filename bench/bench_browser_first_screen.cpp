// The patient-file browser's first screen (offscreen): from the call that starts the scan of a folder of N
// study files to the first rows shown in the grid (the dialog's FirstRowsShown), the time the user waits
// before the list begins. The scan runs on the dialog's worker; each repetition ends the scan by closing the
// dialog once the first rows are shown. Wall-clock medians of 7 repetitions after one untimed; the peak
// resident set is printed. Ends with its goal (the smoke run: N = 50):
//   GOAL browser_first_screen_ms_N10000: <value> (goal <= 100) met|missed
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/browser/DlgSelectPatient.h"
#include "ui/widgets/ModelGrid.h"

#include "BenchSupport.h"
#include "BenchTiming.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QEventLoop>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

constexpr int kFiles = 10000;
constexpr int kTinyFiles = 50;
constexpr int kRepetitions = 7;

// Seconds from the start of a scan to its first rows in the grid; negative when none came.
double FirstScreen(TdlgSelectPatient& dialog) {
    QEventLoop loop;
    double shown = -1;
    double start = 0;
    const auto connection = QObject::connect(&dialog, &TdlgSelectPatient::FirstRowsShown, &loop, [&] {
        shown = benchtiming::WallSeconds() - start;
        loop.quit();
    });
    const auto ended =
        QObject::connect(&dialog, &TdlgSelectPatient::ScanFinished, &loop, [&] { loop.quit(); });
    dialog.show();
    QApplication::processEvents();
    start = benchtiming::WallSeconds();
    dialog.ScanFolder();
    if (dialog.Scanning()) loop.exec();
    QObject::disconnect(connection);
    QObject::disconnect(ended);
    const int rows = dialog.Grid()->RowCount() - 1;
    // Closing stops the scan still running.
    dialog.done(2);
    return rows > 0 ? shown : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const testsupport::TempDir scratch;
    benchsupport::UseFolderScanTexts();
    ConfigFile().Open((scratch.path() / "quelcfg32.ini").string());
    ConfigFile().SelectConfig("Default");
    const int files = tiny ? kTinyFiles : kFiles;
    const std::string folder = (scratch.path() / "patients").string() + "/";
    benchsupport::MakeStudyFolder(folder, files);

    std::vector<double> seconds;
    {
        TdlgSelectPatient dialog;
        dialog.SetFolder(folder);
        for (int repetition = 0; repetition <= (tiny ? 1 : kRepetitions); ++repetition) {
            const double s = FirstScreen(dialog);
            if (s < 0) {
                std::fprintf(stderr, "no rows shown for the folder of %d files\n", files);
                return 1;
            }
            if (repetition > 0) seconds.push_back(s);  // the first warms the caches
        }
    }
    const double ms = benchtiming::Median(seconds) * 1e3;
    std::printf("N = %d: first rows shown after %.2f ms (median of %zu)\n", files, ms, seconds.size());
    benchtiming::PrintPeakRss();
    SetResourceTextSource({});
    ConfigFile().Open("");
    const benchsupport::Goal goals[] = {{"browser_first_screen_ms_N" + std::to_string(files), ms, 100}};
    benchsupport::PrintGoals(goals);
    return 0;
}
