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

#include "BenchSupport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

constexpr int kRepetitions = 9;
constexpr int kOtherReadings = 300;
constexpr int kCalipers = 10;
const int kSizes[] = {200, 800, 1560};
const int kTinySizes[] = {20, 40, 60};
int gRepetitions = kRepetitions;

TBPRec Reading(int i) {
    TBPRec r;
    r.Sys = static_cast<uint16_t>(105 + (i * 7) % 50);
    r.Dia = static_cast<uint16_t>(62 + (i * 5) % 30);
    r.HR = static_cast<uint16_t>(55 + (i * 3) % 40);
    r.MAP = ReadingMAP(r.Sys, r.Dia);
    const int minutes = 8 * 60 + (i - 1) * 20;
    r.Hour = static_cast<uint8_t>(minutes / 60 % 24);
    r.Minute = static_cast<uint8_t>(minutes % 60);
    r.Month = 6;
    r.Day = static_cast<uint8_t>(1 + minutes / 1440);
    r.Year = 5;
    r.Status = i % 11 == 0   ? bpsNoBloodPressure
               : i % 17 == 0 ? bpsEventMarker
               : i % 23 == 0 ? bpsExcluded
                             : bpsValid;
    return r;
}

TDateTime ReadingTime(int i) {
    const TBPRec r = Reading(i);
    return TQuelvinProFile::EncodeReadingTime(r.Year, r.Month, r.Day, r.Hour, r.Minute);
}

void WriteTest(TQuelvinProFile& file, int test, int readings, bool calipers) {
    file.SetTestNumber(test);
    TMerlo2ConfigRec config{};
    config[Merlo2ConfigOfs::AwakeHour] = 7;
    config[Merlo2ConfigOfs::AsleepHour] = 22;
    file.SetMerlo2Config(config);
    for (int i = 1; i <= readings; ++i) file.WriteReading(i, Reading(i));
    file.SetReadingCount(readings);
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
    for (int r = 0; r < gRepetitions; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + gRepetitions / 2, times.end());
    return times[static_cast<std::size_t>(gRepetitions / 2)];
}

volatile int64_t gSink = 0;  // keeps the work from being optimised away

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    const std::span<const int> sizes = tiny ? std::span<const int>(kTinySizes) : kSizes;
    if (tiny) gRepetitions = 1;
    std::string templ = (std::filesystem::temp_directory_path() / "quelvin-bench-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) return 1;
    const std::string folder = templ;

    TConfigFile settings;
    settings.Open(folder + "/quelcfg32.ini");

    std::printf("%6s %12s %12s %16s %18s %16s\n", "N", "pass ms", "work ms", "ratio work/pass",
                "lookups/reading", "parses in work");
    double firstRatio = 0, lastRatio = 0;
    for (const int n : sizes) {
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
        if (n == sizes[0]) firstRatio = ratio;
        lastRatio = ratio;
        std::printf("%6d %12.3f %12.3f %16.2f %18.2f %16llu\n", n, pass * 1e3, work * 1e3, ratio,
                    static_cast<double>(lookups) / n, static_cast<unsigned long long>(parses));
    }
    const benchsupport::Goal goals[] = {
        {"ratio at " + std::to_string(sizes[2]) + " / ratio at " + std::to_string(sizes[0]),
         lastRatio / firstRatio, 1.5}};
    benchsupport::PrintGoals(goals);
    std::filesystem::remove_all(folder);
    return 0;
}
