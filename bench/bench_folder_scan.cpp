// The patient-file browser's folder scan (FolderScanner, which also points PatientFileList() at the folder)
// over folders of N study files of two tests each, without widgets: every file listed and read once, its row
// and CRC check taken from those bytes, whether another program holds it from the listing; against its floor,
// the folder's listing plus one read of each file.
// N = 1250 (a clinic's folder), 2500, 5000 and 10000, taking turns in each of 5 repetitions. Prints the time
// per file, the ratio to the floor and the marginal cost per file between successive sizes. Goals: the scan
// at most twice its floor at every N, and the last marginal cost at most 1.3 times the first.
// `--tiny` runs N = 5, 10 and 20 once each, as a smoke run. `--scans K` only makes a folder of 1000 files and
// scans it K times, for counting system calls: `strace -c -f` of K = 3 less that of K = 1, divided by 2000,
// is the calls per file of one scan. Otherwise it ends with:
//   GOAL folder_scan_vs_floor_worst: <value> (goal <= 2) met|missed
//   GOAL folder_scan_marginal_5000_10000_vs_1250_2500: <value> (goal <= 1.3) met|missed
#include "clinic/browser/FolderScanner.h"
#include "clinic/study/StudyAccess.h"
#include "core/ini/AtomicFile.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"

#include "BenchSupport.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

using namespace quelvin;

namespace {

const int kFileCounts[] = {1250, 2500, 5000, 10000};
const int kTinyFileCounts[] = {5, 10, 20};
constexpr double kFloorGoal = 2;
constexpr int kRepetitions = 5;

std::string gFolder;

std::string FolderWith(int files) {
    return gFolder + "/n" + std::to_string(files) + "/";
}

void Scan(int files) {
    static FolderScanner scanner(TheStudyAccess());
    const auto rows = scanner.Scan(FolderWith(files));
    if (static_cast<int>(rows.size()) != files) {
        std::fprintf(stderr, "not every file was listed\n");
        std::exit(1);
    }
    benchmark::DoNotOptimize(rows.data());
}

// The floor: the folder listed, each file read once whole.
void Floor(int files) {
    std::size_t bytes = 0;
    std::string content;
    for (const auto& entry : std::filesystem::directory_iterator(FolderWith(files))) {
        ReadWholeFile(entry.path().string(), content);
        bytes += content.size();
    }
    benchmark::DoNotOptimize(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    const int scans = argc == 3 && std::string(argv[1]) == "--scans" ? std::atoi(argv[2]) : -1;
    const std::span<const int> counts = tiny ? std::span<const int>(kTinyFileCounts) : kFileCounts;
    const testsupport::TempDir scratch;
    gFolder = scratch.path().string();
    benchsupport::UseFolderScanTexts();
    if (scans >= 0) {
        constexpr int kCountedFiles = 1000;
        benchsupport::MakeStudyFolder(FolderWith(kCountedFiles), kCountedFiles);
        for (int i = 0; i < scans; ++i) Scan(kCountedFiles);
        SetResourceTextSource({});
        return 0;
    }
    for (const int n : counts) benchsupport::MakeStudyFolder(FolderWith(n), n);

    const benchsupport::SizedCase cases[] = {{"floor", Floor}, {"folder_scan", Scan}};
    const auto medians = benchsupport::RunInterleaved(cases, counts, tiny ? 1 : kRepetitions);
    SetResourceTextSource({});

    std::printf("\n%6s %16s %16s %14s\n", "N", "floor ms/file", "scan ms/file", "scan/floor");
    double worst = 0;
    for (const int n : counts) {
        const double floor = medians.at("floor").at(n), scan = medians.at("folder_scan").at(n);
        worst = std::max(worst, scan / floor);
        std::printf("%6d %16.4f %16.4f %14.2f\n", n, floor * 1e3 / n, scan * 1e3 / n, scan / floor);
    }
    const benchsupport::Goal goals[] = {
        {"folder_scan_vs_floor_worst", worst, kFloorGoal},
        benchsupport::MarginalGrowth("folder_scan", "file", counts, medians.at("folder_scan"))};
    benchsupport::PrintGoals(goals);
    return 0;
}
