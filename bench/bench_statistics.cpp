// The statistics work for one test of N readings against its floor, one parse of the study file plus one
// pass in memory over its decoded readings (ReadingFloor.h), for N = 1560 (the most a clinical test holds),
// 3120, 6240 and 12480 (readings every 20 minutes, some invalid, some event markers) in a study with two
// other tests and ten calipers; the sizes take turns in each of 15 repetitions. Prints the medians of the
// work, the floor and the plain pass through the study file (ReadReading per reading, for comparison), the
// work per reading, the ratio work/floor, the study-file lookups per reading and the file parses made during
// the work, then the marginal cost per reading between successive sizes. The work is the first run after a
// change of the study (the decoded readings let go first, so that it decodes every reading once); the run
// after it, which finds the readings decoded, is printed as "kept". Goals: the work at most 3 times
// its floor at every N, at most 20 lookups per reading, and the last marginal cost at most 1.3 times the
// first (linear growth, whatever the fixed cost).
// `--tiny` runs N = 20, 80 and 156 once each, as a smoke run. Ends with:
//   GOAL statistics_vs_floor_worst: <value> (goal <= 3) met|missed
//   GOAL lookups_per_reading: <value> (goal <= 20) met|missed
//   GOAL statistics_marginal_6240_12480_vs_1560_3120: <value> (goal <= 1.3) met|missed
#include "core/ini/IniDocument.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/HourlyAverages.h"
#include "core/stats/Statistics.h"
#include "core/studyfile/Calipers.h"
#include "core/studyfile/MonitorConfigRecords.h"
#include "core/studyfile/QuelvinProFile.h"

#include "BenchSupport.h"
#include "ReadingFloor.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

constexpr int kCalipers = 10;
constexpr double kLookupsGoal = 20;
constexpr double kFloorGoal = 3;

struct Run {
    int repetitions;
    int otherReadings;  // in each of the two other tests
    std::vector<int> sizes;
};
const Run kFull{15, 300, {1560, 3120, 6240, 12480}};
const Run kTiny{1, 30, {20, 80, 156}};

// Readings 20 minutes apart from 08:00 on 06/01/05, some invalid, some event markers.
TBPRec Reading(int i) {
    TBPRec r = benchsupport::SpreadReading(i - 1, 20,
                                           i % 11 == 0   ? bpsNoBloodPressure
                                           : i % 17 == 0 ? bpsEventMarker
                                           : i % 23 == 0 ? bpsExcluded
                                                         : bpsValid);
    r.Sys = static_cast<uint16_t>(105 + (i * 7) % 50);
    r.Dia = static_cast<uint16_t>(62 + (i * 5) % 30);
    r.HR = static_cast<uint16_t>(55 + (i * 3) % 40);
    r.MAP = ReadingMAP(r.Sys, r.Dia);
    return r;
}

TDateTime ReadingTime(int i) {
    return testsupport::TimeOf(Reading(i));
}

void WriteTest(TQuelvinProFile& file, int test, int readings, bool calipers) {
    file.SetTestNumber(test);
    file.SetMerlo2Config(testsupport::Merlo2Config(7, 22));
    std::vector<TBPRec> written;
    for (int i = 1; i <= readings; ++i) written.push_back(Reading(i));
    testsupport::WriteReadings(file, written);
    file.SetTestBeginDate(ReadingTime(1));
    file.SetTestEndDate(ReadingTime(readings));
    if (!calipers) return;
    TCalipersList list;
    for (int c = 0; c < kCalipers; ++c) {
        TCalipersRec rec;
        rec.Name = "Caliper " + std::to_string(c + 1);
        rec.StartTime = ReadingTime(1 + c * readings / kCalipers);
        rec.StopTime = ReadingTime((c + 1) * readings / kCalipers);
        rec.Enabled = true;
        list.Add(rec);
    }
    file.SaveCalipers(list);
}

// Test 2 is measured; tests 1 and 3 are other studies of the same patient.
void BuildStudy(const std::string& path, int readings, int otherReadings) {
    TQuelvinProFile file;
    file.Open(path);
    auto batch = file.Batch();
    TQuelvinProPatientData patient;
    patient.Name = "Bench Patient";
    file.SetPatientData(patient);
    WriteTest(file, 1, otherReadings, false);
    WriteTest(file, 2, readings, true);
    WriteTest(file, 3, otherReadings, false);
    file.SetFormat2Signature();
    file.WriteFileCRC(0);
}

using benchsupport::Median;
using benchsupport::SecondsOf;

// One measured study: test 2 open, its calipers' windows, and the times and counts taken.
struct Measured {
    int n = 0;
    std::unique_ptr<TQuelvinProFile> study;
    std::unique_ptr<benchsupport::ParseFloor> parse;
    std::vector<TBPRec> decoded;
    std::vector<TTimeWindow> windows;
    std::vector<double> pass, floor, work, kept;
    uint64_t lookups = 0, parses = 0;  // of the last work
};

volatile int64_t gSink = 0;  // keeps the work from being optimised away

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s [--tiny]\n", argv[0]);
        return 2;
    }
    const Run& run = tiny ? kTiny : kFull;

    const testsupport::TempDir scratch;
    const std::string folder = scratch.path().string();
    std::vector<Measured> studies;  // closed before the folder is removed

    TConfigFile settings;
    settings.Open(folder + "/quelcfg32.ini");

    for (const int n : run.sizes) {
        const std::string path = folder + "/study" + std::to_string(n) + ".qvp";
        BuildStudy(path, n, run.otherReadings);
        Measured& m = studies.emplace_back();
        m.n = n;
        m.study = std::make_unique<TQuelvinProFile>();
        m.study->Open(path);
        m.study->SetTestNumber(2);
        m.parse = std::make_unique<benchsupport::ParseFloor>(path);
        m.decoded = benchsupport::DecodedReadings(*m.study);
        TCalipersList calipers;
        m.study->LoadCalipers(calipers);
        for (int c = 0; c < calipers.Count(); ++c) {
            TCalipersRec rec;
            calipers.GetItem(c, rec);
            m.windows.push_back({rec.StartTime, rec.StopTime});
        }
    }

    // The sizes take turns within each repetition, so that a change in the machine's load falls on all alike.
    for (int r = 0; r < run.repetitions; ++r)
        for (Measured& m : studies) {
            TQuelvinProFile& study = *m.study;
            const int32_t count = study.GetReadingCount();
            m.pass.push_back(SecondsOf([&] {
                for (int32_t i = 1; i <= count; ++i) gSink = gSink + study.ReadReading(i).Sys;
            }));
            m.floor.push_back(SecondsOf([&] {
                m.parse->ParseOnce();
                gSink = gSink + benchsupport::PassOver(m.decoded);
            }));
            const auto statistics = [&] {
                // As the program's statistics and caliper pages take them: one look at each file per run.
                const IniSnapshot studyLook = study.Snapshot();
                const IniSnapshot settingsLook = settings.Snapshot();
                TStatistics stats(&study, &settings);
                stats.ComputeSummary();
                stats.ComputeLoads();
                THistogramData histograms;
                stats.GetHistograms(5, histograms);
                THourlyAverages hourly(study);
                THourlyBin bin;
                for (uint16_t h = 0; h < 24; ++h) hourly.GetAverage(h, 0, 60, bin);
                for (const TTimeWindow& window : m.windows) {
                    std::array<TStatValues, StatVariableCount> values;
                    stats.GetWindowSummary(window, values);
                    std::array<TLoadRec, 2> loads;
                    stats.GetWindowLoads(window, loads);
                    int32_t readings = 0, valid = 0, percent = 0;
                    stats.GetWindowSuccess(window, &study, readings, valid, percent);
                    long double aasi = 0;
                    stats.GetAASI(window, aasi);
                    gSink = gSink + valid + static_cast<int64_t>(aasi * 1000);
                }
                gSink = gSink + histograms.Total + bin.Count;
            };
            const uint64_t lookupsBefore = IniDocument::ProcessCounters().Lookups;
            const uint64_t parsesBefore = IniDocument::ProcessCounters().Parses;
            m.work.push_back(SecondsOf([&] {
                // The first run after a change of the study: every reading decoded once.
                study.ForgetDecodedReadings();
                statistics();
            }));
            m.lookups = IniDocument::ProcessCounters().Lookups - lookupsBefore;
            m.parses += IniDocument::ProcessCounters().Parses - parsesBefore;
            m.kept.push_back(SecondsOf(statistics));  // the readings decoded by the run before
        }

    std::printf("%6s %12s %12s %12s %12s %16s %16s %18s %16s\n", "N", "floor ms", "pass ms", "work ms",
                "kept ms", "work us/reading", "ratio work/floor", "lookups/reading", "parses in work");
    double worstFloorRatio = 0, mostLookups = 0;
    uint64_t allParses = 0;
    std::map<int, double> workMedians;
    for (const Measured& m : studies) {
        const double floor = Median(m.floor);
        const double work = Median(m.work);
        const double lookupsPerReading = static_cast<double>(m.lookups) / m.n;
        workMedians[m.n] = work;
        worstFloorRatio = std::max(worstFloorRatio, work / floor);
        mostLookups = std::max(mostLookups, lookupsPerReading);
        allParses += m.parses;
        std::printf("%6d %12.3f %12.3f %12.3f %12.3f %16.3f %16.2f %18.2f %16llu\n", m.n, floor * 1e3,
                    Median(m.pass) * 1e3, work * 1e3, Median(m.kept) * 1e3, work / m.n * 1e6, work / floor,
                    lookupsPerReading, static_cast<unsigned long long>(m.parses));
    }
    std::printf("parses during the work: %llu (expected 0)\n", static_cast<unsigned long long>(allParses));
    const benchsupport::Goal growth =
        benchsupport::MarginalGrowth("statistics", "reading", run.sizes, workMedians);
    studies.clear();
    const benchsupport::Goal goals[] = {{"statistics_vs_floor_worst", worstFloorRatio, kFloorGoal},
                                        {"lookups_per_reading", mostLookups, kLookupsGoal},
                                        growth};
    benchsupport::PrintGoals(goals);
    return 0;
}
