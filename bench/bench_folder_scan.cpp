// The patient-file browser's folder scan (FolderScanner, which also points PatientFileList() at the folder)
// over folders of N study files of two tests each, without widgets: every file listed, its lock probed,
// opened with its CRC checked and read. Prints the time per file for each N and the ratio of the largest
// N's to the smallest N's, which stays near 1 when the scan grows linearly. Ends with its goal (the smoke
// run: N = 5 and 10):
//   GOAL folder_scan_per_file_N1000_vs_N100: <value> (goal <= 1.5) met|missed
#include "clinic/browser/FolderScanner.h"
#include "clinic/study/StudyAccess.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"

#include "BenchSupport.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <span>
#include <string>

using namespace quelvin;

namespace {

const int kFileCounts[] = {100, 1000};
const int kTinyFileCounts[] = {5, 10};
constexpr int kRepetitions = 5;

std::string gFolder;

std::string FolderWith(int files) {
    return gFolder + "/n" + std::to_string(files) + "/";
}

// One study of two tests, copied under `files` names.
void MakeFolder(int files) {
    const std::string folder = FolderWith(files);
    std::filesystem::create_directories(folder);
    const std::string first = folder + "p0000.qvp";
    {
        TQuelvinProFile maker;
        maker.Open(first);
        TQuelvinProPatientData data;
        data.Name = "Doe, Jane";
        data.ID = "J-1";
        maker.SetPatientData(data);
        for (int test = 0; test < 2; ++test)
            testsupport::SaveDownload(maker, first, 48,
                                      [](int i) { return testsupport::VariedReading(i, 14, 30); });
    }
    for (int i = 1; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%04d.qvp", i);
        std::filesystem::copy_file(first, folder + name);
    }
}

void BM_Scan(benchmark::State& state, int files) {
    FolderScanner scanner(TheStudyAccess());
    const std::string folder = FolderWith(files);
    for (auto _ : state) {
        const auto rows = scanner.Scan(folder);
        if (static_cast<int>(rows.size()) != files) state.SkipWithError("not every file was listed");
        benchmark::DoNotOptimize(rows.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    const std::span<const int> counts = tiny ? std::span<const int>(kTinyFileCounts) : kFileCounts;
    const testsupport::TempDir scratch;
    gFolder = scratch.path().string();
    SetResourceTextSource([](int n) -> std::string {
        static const std::map<int, std::string> texts = {
            {176, "*.qvp;*.enc;*.qzw"}, {178, ".qvp"}, {179, ".enc"}, {180, ".qzw"},
            {183, ".imported"},         {185, "%d-%s"}};
        const auto found = texts.find(n);
        return found == texts.end() ? std::string() : found->second;
    });
    for (const int n : counts) MakeFolder(n);

    const std::pair<const char*, benchsupport::CountedBenchmark> benches[] = {{"folder_scan", &BM_Scan}};
    auto medians = benchsupport::RunCounted(argc, argv, benches, counts, "N", kRepetitions,
                                            benchmark::kMillisecond, tiny);

    std::printf("\n%6s %16s\n", "N", "ms per file");
    for (const int n : counts)
        std::printf("%6d %16.4f\n", n, medians[benchsupport::CountedName("folder_scan", "N", n)] * 1e3 / n);
    const int small = counts.front(), large = counts.back();
    const double perSmall = medians[benchsupport::CountedName("folder_scan", "N", small)] / small;
    const double perLarge = medians[benchsupport::CountedName("folder_scan", "N", large)] / large;
    SetResourceTextSource({});
    if (perSmall <= 0 || perLarge <= 0) {
        std::fprintf(stderr, "no measurement at N = %d or %d\n", small, large);
        return 1;
    }
    const benchsupport::Goal goals[] = {
        {"folder_scan_per_file_N" + std::to_string(large) + "_vs_N" + std::to_string(small),
         perLarge / perSmall, 1.5}};
    benchsupport::PrintGoals(goals);
    return 0;
}
