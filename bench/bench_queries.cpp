// Study queries over one test of N readings, the study open as in the program, against their floor: one
// parse of the study file plus one pass in memory over the test's decoded readings (ReadingFloor.h). N =
// 1560 (the most a clinical test holds), 3120, 6240 and 12480, taking turns in each of 7 repetitions. The
// loops over every reading (read_all, awake_each) run under one read snapshot, as an operation of the
// program does. Each query is the first after a change of the study (its decoded readings let go first, so
// that it decodes every reading once); count_readings_kept, a count after another walk, is printed for
// comparison and judged by no goal. Prints, per N, each query's median against the floor and the marginal
// cost per reading between successive sizes. Goals: every query at most 3 times its floor at every N, and for
// each query the last marginal cost at most 1.3 times the first (linear growth).
// `--tiny` runs N = 10, 20 and 40 once each, as a smoke run. Ends with:
//   GOAL queries_vs_floor_worst: <value> (goal <= 3) met|missed
//   GOAL <query>_marginal_6240_12480_vs_1560_3120: <value> (goal <= 1.3) met|missed   (one per query)
#include "core/studyfile/QuelvinProFile.h"
#include "core/studyfile/QuelvinProFileQueries.h"

#include "BenchSupport.h"
#include "ReadingFloor.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

const int kReadingCounts[] = {1560, 3120, 6240, 12480};
const int kTinyReadingCounts[] = {10, 20, 40};
constexpr double kFloorGoal = 3;
constexpr int kRepetitions = 7;

std::string gFolder;
std::map<int, std::unique_ptr<TQuelvinProFile>> gFiles;
std::map<int, std::unique_ptr<benchsupport::ParseFloor>> gParses;
std::map<int, std::vector<TBPRec>> gDecoded;

TQuelvinProFile& FileWith(int readings) {
    auto& slot = gFiles[readings];
    if (slot) return *slot;
    slot = std::make_unique<TQuelvinProFile>();
    TQuelvinProFile& file = *slot;
    file.Open(gFolder + "/study" + std::to_string(readings) + ".qvp");
    auto batch = file.Batch();
    file.SelectNewTest();
    file.SetKestrelboxConfig(testsupport::KestrelboxConfig(6, 0, 23, 0));
    std::vector<TBPRec> list;
    for (int i = 1; i <= readings; ++i) {  // a reading every 5 minutes from 08:05 on
        const TBPRec r = benchsupport::SpreadReading(i, 5, i % 9 == 0 ? bpsExcluded : bpsValid);
        list.push_back(r);
    }
    testsupport::WriteReadings(file, list);
    file.SetTestBeginDate(testsupport::TimeOf(list.front()));
    file.SetTestEndDate(testsupport::TimeOf(list.back()));
    file.WriteFileCRC();
    return file;
}

void Floor(int n) {
    if (!gParses[n]) {
        TQuelvinProFile& file = FileWith(n);
        gParses[n] = std::make_unique<benchsupport::ParseFloor>(file.FileName());
        gDecoded[n] = benchsupport::DecodedReadings(file);
    }
    gParses[n]->ParseOnce();
    benchmark::DoNotOptimize(benchsupport::PassOver(gDecoded[n]));
}

// Each query is timed as the first after a change of the study: the decoded readings are let go first, so
// that it decodes every reading once. count_readings_kept is the query after another one, for comparison.
TQuelvinProFile& Afresh(int n) {
    TQuelvinProFile& file = FileWith(n);
    file.ForgetDecodedReadings();
    return file;
}

// Readings asked one by one: looked up and decoded each, unless a walk decoded them.
void ReadAll(int n) {
    TQuelvinProFile& file = Afresh(n);
    const IniSnapshot look = file.Snapshot();
    for (int i = 1; i <= n; ++i) benchmark::DoNotOptimize(file.ReadReading(i));
}

void CountAll(int n) {
    benchmark::DoNotOptimize(Afresh(n).CountReadings(false, true, true));
}

void CountAllKept(int n) {
    benchmark::DoNotOptimize(FileWith(n).CountReadings(false, true, true));
}

void CountFirstHour(int n) {
    benchmark::DoNotOptimize(Afresh(n).CountValidReadings(qkFirstHour));
}

// What the statistics do: one period test per reading.
void AwakeEach(int n) {
    TQuelvinProFile& file = Afresh(n);
    const IniSnapshot look = file.Snapshot();
    for (int i = 1; i <= n; ++i) benchmark::DoNotOptimize(file.IsReadingAwake(i));
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    const std::span<const int> counts = tiny ? std::span<const int>(kTinyReadingCounts) : kReadingCounts;
    const testsupport::TempDir scratch;
    gFolder = scratch.path().string();
    for (const int n : counts) Floor(n);  // every study written before any timing

    const benchsupport::SizedCase cases[] = {{"floor", Floor},
                                             {"read_all", ReadAll},
                                             {"count_readings", CountAll},
                                             {"count_readings_kept", CountAllKept},
                                             {"count_first_hour", CountFirstHour},
                                             {"awake_each", AwakeEach}};
    const auto medians = benchsupport::RunInterleaved(cases, counts, tiny ? 1 : kRepetitions);

    std::printf("%6s %-18s %12s %12s %16s\n", "N", "query", "median us", "ratio/floor", "us per reading");
    double worst = 0;
    for (const int n : counts) {
        const double floor = medians.at("floor").at(n);
        for (const auto& c : cases) {
            const double t = medians.at(c.name).at(n);
            std::printf("%6d %-18s %12.1f %12.2f %16.3f\n", n, c.name.c_str(), t * 1e6, t / floor,
                        t / n * 1e6);
            if (c.name != "floor" && c.name != "read_all" && c.name != "count_readings_kept")
                worst = std::max(worst, t / floor);
        }
    }
    std::vector<benchsupport::Goal> goals{{"queries_vs_floor_worst", worst, kFloorGoal}};
    for (const auto& c : cases)
        if (c.name != "floor" && c.name != "count_readings_kept")
            goals.push_back(benchsupport::MarginalGrowth(c.name, "reading", counts, medians.at(c.name)));
    gParses.clear();
    gFiles.clear();
    benchsupport::PrintGoals(goals);
    return 0;
}
