// The statistics work for one test of N readings against one plain pass over its readings, for N = 200, 800
// and 1560 (readings every 20 minutes, some invalid, some event markers) in a study with two other tests and
// ten calipers. Prints both medians, their ratio, the study-file lookups per reading and the file parses made
// during the work. The work should grow like the pass: the ratio at 1560 at most 1.5 times the ratio at 200,
// the same lookups per reading at every N and no parse after opening.
#include "core/studyfile/Calipers.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/HourlyAverages.h"
#include "core/ini/IniDocument.h"
#include "core/studyfile/MonitorConfigRecords.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/stats/Statistics.h"

#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

constexpr int kRepetitions = 9;
constexpr int kOtherReadings = 300;
constexpr int kCalipers = 10;
const int kSizes[] = {200, 800, 1560};

// Readings 20 minutes apart from 08:00 on 06/01/05, some invalid, some event markers.
TBPRec Reading(int i) {
    return testsupport::ReadingAfterEight(1, (i - 1) * 20, static_cast<uint16_t>(105 + (i * 7) % 50),
                                          static_cast<uint16_t>(62 + (i * 5) % 30),
                                          static_cast<uint16_t>(55 + (i * 3) % 40),
                                          i % 11 == 0   ? bpsNoBloodPressure
                                          : i % 17 == 0 ? bpsEventMarker
                                          : i % 23 == 0 ? bpsExcluded
                                                        : bpsValid);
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
void BuildStudy(const std::string& path, int readings) {
    TQuelvinProFile file;
    file.Open(path);
    auto batch = file.Batch();
    TQuelvinProPatientData patient;
    patient.Name = "Bench Patient";
    file.SetPatientData(patient);
    WriteTest(file, 1, kOtherReadings, false);
    WriteTest(file, 2, readings, true);
    WriteTest(file, 3, kOtherReadings, false);
    file.SetFormat2Signature();
    file.WriteFileCRC(0);
}

template <typename Work>
double MedianSeconds(Work&& work) {
    std::vector<double> times;
    for (int r = 0; r < kRepetitions; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + kRepetitions / 2, times.end());
    return times[kRepetitions / 2];
}

volatile int64_t gSink = 0;  // keeps the work from being optimised away

}  // namespace

int main() {
    const testsupport::TempDir scratch;
    const std::string folder = scratch.path().string();

    TConfigFile settings;
    settings.Open(folder + "/quelcfg32.ini");

    std::printf("%6s %12s %12s %16s %18s %16s\n", "N", "pass ms", "work ms", "ratio work/pass",
                "lookups/reading", "parses in work");
    double firstRatio = 0, lastRatio = 0;
    for (const int n : kSizes) {
        const std::string path = folder + "/study" + std::to_string(n) + ".qvp";
        BuildStudy(path, n);
        TQuelvinProFile study;
        study.Open(path);
        study.SetTestNumber(2);
        TCalipersList calipers;
        study.LoadCalipers(calipers);
        std::vector<TTimeWindow> windows;
        for (int c = 0; c < calipers.Count(); ++c) {
            TCalipersRec rec;
            calipers.GetItem(c, rec);
            windows.push_back({rec.StartTime, rec.StopTime});
        }
        const int32_t count = study.GetReadingCount();

        const double pass = MedianSeconds([&] {
            for (int32_t i = 1; i <= count; ++i) gSink = gSink + study.ReadReading(i).Sys;
        });

        uint64_t lookups = 0, parses = 0;
        const double work = MedianSeconds([&] {
            const uint64_t lookupsBefore = IniDocument::ProcessCounters().Lookups;
            const uint64_t parsesBefore = IniDocument::ProcessCounters().Parses;
            TStatistics stats(&study, &settings);
            stats.ComputeSummary();
            stats.ComputeLoads();
            THistogramData histograms;
            stats.GetHistograms(5, histograms);
            THourlyAverages hourly(study);
            THourlyBin bin;
            for (uint16_t h = 0; h < 24; ++h) hourly.GetAverage(h, 0, 60, bin);
            for (const TTimeWindow& window : windows) {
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
            lookups = IniDocument::ProcessCounters().Lookups - lookupsBefore;
            parses = IniDocument::ProcessCounters().Parses - parsesBefore;
        });

        const double ratio = work / pass;
        if (n == kSizes[0]) firstRatio = ratio;
        lastRatio = ratio;
        std::printf("%6d %12.3f %12.3f %16.2f %18.2f %16llu\n", n, pass * 1e3, work * 1e3, ratio,
                    static_cast<double>(lookups) / n, static_cast<unsigned long long>(parses));
    }
    std::printf("ratio at %d / ratio at %d: %.2f (goal: at most 1.5)\n", kSizes[2], kSizes[0],
                lastRatio / firstRatio);
    return 0;
}
