// Appending a download as a new test with each monitor generation's saver (second generation 300 readings,
// first generation 600, older model 255), into study files of T tests of 300 readings, against writing the
// resulting file once. Warm: the study is open in the program (its document loaded) when the save opens it
// again; cold: the save opens it first. Prints, for each saver and T, the commits, the bytes written, the
// file size, the medians and the ratios; the cold ratio and the rows of other T are shown for information.
// Ends with the goals at T = 50 (the smoke run: its largest T), for each saver <s>:
//   GOAL commits_per_save_<s>_T50: <value> (goal <= 1) met|missed
//   GOAL save_vs_write_once_<s>_T50: <value> (goal <= 3) met|missed
#include "core/ini/AtomicFile.h"
#include "core/ini/IniDocument.h"
#include "core/ini/IniFile.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"
#include "monitor/kestrelbox/Kestrelbox.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "monitor/savers/SaveKestrelboxDownload.h"
#include "monitor/savers/SaveMerlo1Download.h"
#include "monitor/savers/SaveMerlo2Download.h"
#include "tools/kbsim/KestrelboxDevice.h"
#include "tools/m1sim/M1Device.h"
#include "tools/m1sim/M1Scenarios.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/VirtualClock.h"

#include "BenchSupport.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

constexpr int kReadings = 300;
constexpr int kRepetitions = 5;
const int kTestCounts[] = {0, 10, 50, 200};
const int kTinyTestCounts[] = {0, 2};
constexpr int kGoalTests = 50;

// Readings 15 minutes apart from 08:00 on 06/15/05.
TBPRec Reading(int i) {
    TBPRec r = testsupport::VariedReading(i, 15, 15);
    r.Code = i % 7 == 0 ? 88 : 0;  // every seventh reading carries a monitor code, and so a comment
    r.Status = r.Code != 0 ? 1 : 0;
    return r;
}

// The second-generation download: 300 readings 15 minutes apart from 08:00 on 06/15/05, every seventh
// carrying a monitor code (and so a comment).
void SaveMerlo2(TQuelvinProFile& study, const std::string& path) {
    static const auto download = [] {
        std::pair<TM2UploadRecord, std::vector<TM2DllBPRec>> d{};
        d.first.Timestamps[0] = TM2DateTime{0, 8, 0, 0, 6, 15, 2005, 1};
        d.first.ReadingCount = kReadings;
        for (int i = 1; i <= kReadings; ++i) {
            const TBPRec r = Reading(i);
            d.second.push_back(TM2DllBPRec{static_cast<uint8_t>(r.Sys), static_cast<uint8_t>(r.Dia),
                                           static_cast<uint8_t>(r.MAP), static_cast<uint8_t>(r.HR), r.Hour,
                                           r.Minute, r.Code, 0, 1});
        }
        return d;
    }();
    Merlo2SaveInputs inputs;
    inputs.Device = 3;
    inputs.Now = [] { return EncodeDate(2005, 6, 16); };
    SaveMerlo2Download(study, path, download.first, download.second, inputs);
}

constexpr int kMerlo1Readings = 600;
constexpr int kKestrelboxReadings = 255;

// The first generation: a first stream of 600 readings 15 minutes apart from 1 June 2025 00:00 after its
// date marker, an empty second stream; the simulator's record encoder fills the image.
void SaveMerlo1(TQuelvinProFile& study, const std::string& path) {
    static TMerlo1Object* const link = [] {
        m1sim::M1Device device;
        constexpr int kFirst = 8;
        constexpr int kSecond = kFirst + (kMerlo1Readings + 1) / 3 + 1;
        device.Memory()[0][0] = 0;
        device.Memory()[0][1] = kFirst;
        device.Memory()[0][2] = 0;
        device.Memory()[0][3] = kSecond;
        m1sim::PutRecord(device, kFirst, 0, m1sim::MarkerRecord(2025, 6, 0, 0));
        for (int i = 1; i <= kMerlo1Readings; ++i) {
            const int minutes = (i - 1) * 15;
            m1sim::PutRecord(device, kFirst + i / 3, i % 3,
                             m1sim::ReadingRecord(1 + minutes / 1440, minutes / 60 % 24, minutes % 60,
                                                  110 + i % 40, 70 + i % 20, 60 + i % 30));
        }
        auto* object = new TMerlo1Object();  // kept for the run
        object->SetPresentTime([] { return EncodeDate(2025, 6, 10); });
        for (int b = 0; b < kM1BlockCount; ++b)
            object->Image().Block(b).Data = device.Memory()[static_cast<size_t>(b)];
        return object;
    }();
    SaveMerlo1Download(study, path, *link);
}

// The older model: 255 readings from the simulator, downloaded in-process in virtual time.
void SaveKestrelbox(TQuelvinProFile& study, const std::string& path) {
    static TKestrelbox* const link = [] {
        static simcore::VirtualClock clock;
        static kbsim::KestrelboxDevice device;
        device.SetReadings(kbsim::GeneratedReadings(kKestrelboxReadings));
        auto* object = new TKestrelbox();  // kept for the run
        object->Link().SetClock(&clock);
        object->Link().SetOpener([](int, uint32_t, std::string&) -> std::unique_ptr<Transport> {
            return std::make_unique<simcore::FakeTransport>(clock, &device);
        });
        object->SetPort(1);
        if (object->Download() != TKestrelbox::kComplete) {
            std::fprintf(stderr, "the older model's download failed\n");
            std::exit(1);
        }
        object->SetPort(0);
        return object;
    }();
    SaveKestrelboxDownload(study, path, *link);
}

using SaveFn = void (*)(TQuelvinProFile&, const std::string&);
struct Saver {
    const char* name;
    SaveFn save;
};
const Saver kSavers[] = {{"merlo2", &SaveMerlo2}, {"merlo1", &SaveMerlo1}, {"kestrelbox", &SaveKestrelbox}};
constexpr int kSaverCount = static_cast<int>(std::size(kSavers));

// A study file of `tests` tests of 300 readings with comments, made in one commit.
std::string BuildBase(const std::string& path, int tests) {
    std::filesystem::remove(path);
    TQuelvinProFile file;
    file.Open(path);
    {
        auto batch = file.Batch();
        TQuelvinProPatientData patient;
        patient.Name = "Bench Patient";
        file.SetPatientData(patient);
        for (int t = 1; t <= tests; ++t) {
            file.SetTestNumber(t);
            file.SetMerlo2Config(TMerlo2ConfigRec{});
            for (int i = 1; i <= kReadings; ++i) {
                file.WriteReading(i, Reading(i));
                file.SetReadingComment(i, "reading " + std::to_string(i) + " of an earlier study");
            }
            file.SetReadingCount(kReadings);
        }
        file.SetFormat2Signature();
        file.WriteFileCRC(0);
    }
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

struct Scenario {
    std::string path;
    std::string base;
    std::string result[kSaverCount];
    IniDocument::Counters counters[kSaverCount];
};

std::string gFolder;
std::map<int, Scenario> gScenarios;

Scenario& ScenarioFor(int tests) {
    auto it = gScenarios.find(tests);
    if (it != gScenarios.end()) return it->second;
    Scenario s;
    s.path = gFolder + "/study" + std::to_string(tests) + ".qvp";
    s.base = BuildBase(s.path, tests);
    return gScenarios.emplace(tests, std::move(s)).first->second;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

template <int S>
void BM_SaveWarm(benchmark::State& state, int tests) {
    Scenario& s = ScenarioFor(tests);
    for (auto _ : state) {
        WriteFileAtomically(s.path, s.base);
        TQuelvinProFile program;  // the study open in the program: its document is parsed
        program.Open(s.path);     // the save's own open keeps this parsed document
        program.GetReadingCount();
        IniDocument::ResetProcessCounters();
        const auto start = std::chrono::steady_clock::now();
        kSavers[S].save(program, s.path);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        s.counters[S] = IniDocument::ProcessCounters();
    }
    ReadWholeFile(s.path, s.result[S]);
}

template <int S>
void BM_SaveCold(benchmark::State& state, int tests) {
    Scenario& s = ScenarioFor(tests);
    for (auto _ : state) {
        WriteFileAtomically(s.path, s.base);
        const auto start = std::chrono::steady_clock::now();
        TQuelvinProFile saver;
        kSavers[S].save(saver, s.path);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
    }
}

// One commit of the saved document: a same-length change of one value makes the engine write it whole.
template <int S>
void BM_WriteOnce(benchmark::State& state, int tests) {
    Scenario& s = ScenarioFor(tests);
    int round = 0;
    for (auto _ : state) {
        WriteFileAtomically(s.path, s.result[S]);
        TIniFile ini(s.path);
        ini.ReadString("QUELVIN PRO", "FileCRC", "");
        const std::string value = ++round % 2 ? "00000001" : "00000002";
        const auto start = std::chrono::steady_clock::now();
        ini.WriteString("QUELVIN PRO", "FileCRC", value);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
    }
}

// The benchmarks of saver S: its warm save first, so that the write-once run finds the saved file.
template <int S>
void AddSaver(std::vector<std::pair<const char*, benchsupport::CountedBenchmark>>& benches,
              std::vector<std::string>& names) {
    for (const char* what : {"save_warm_", "write_once_", "save_cold_"})
        names.push_back(std::string(what) + kSavers[S].name);
    benches.push_back({nullptr, &BM_SaveWarm<S>});
    benches.push_back({nullptr, &BM_WriteOnce<S>});
    benches.push_back({nullptr, &BM_SaveCold<S>});
}

std::string Name(const char* what, int tests) {
    return benchsupport::CountedName(what, "T", tests);
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    const std::span<const int> counts = tiny ? std::span<const int>(kTinyTestCounts) : kTestCounts;
    const testsupport::TempDir scratch;
    gFolder = scratch.path().string();
    SetResourceTextSource(
        [](int n) { return n == 153 ? std::string("mm/dd/yyyy") : "text " + std::to_string(n); });

    std::vector<std::pair<const char*, benchsupport::CountedBenchmark>> benches;
    std::vector<std::string> names;  // reserved first: the pairs point into it
    names.reserve(3 * kSaverCount);
    AddSaver<0>(benches, names);
    AddSaver<1>(benches, names);
    AddSaver<2>(benches, names);
    static_assert(kSaverCount == 3, "each saver adds its benchmarks above");
    for (std::size_t i = 0; i < benches.size(); ++i) benches[i].first = names[i].c_str();
    auto medians = benchsupport::RunCounted(argc, argv, benches, counts, "T", kRepetitions,
                                            benchmark::kMillisecond, tiny, /*manualTime=*/true);

    std::vector<benchsupport::Goal> goals;
    // The goals hold at 50 tests; the smoke run prints them for its largest count.
    const int goalTests = tiny ? counts.back() : kGoalTests;
    for (int k = 0; k < kSaverCount; ++k) {
        const std::string saver = kSavers[k].name;
        std::printf("\n%s\n%6s %8s %14s %12s %12s %15s %22s %12s %11s\n", saver.c_str(), "T", "commits",
                    "bytes written", "file size", "save ms", "write-once ms", "ratio save/write-once",
                    "cold ms", "cold ratio");
        for (const int t : counts) {
            const auto it = gScenarios.find(t);
            if (it == gScenarios.end()) continue;
            const double save = medians[Name(("save_warm_" + saver).c_str(), t)];
            const double once = medians[Name(("write_once_" + saver).c_str(), t)];
            const double cold = medians[Name(("save_cold_" + saver).c_str(), t)];
            if (once <= 0) continue;
            std::printf("%6d %8llu %14llu %12zu %12.3f %15.3f %22.2f %12.3f %11.2f\n", t,
                        static_cast<unsigned long long>(it->second.counters[k].Commits),
                        static_cast<unsigned long long>(it->second.counters[k].BytesWritten),
                        it->second.result[k].size(), save * 1e3, once * 1e3, save / once, cold * 1e3,
                        cold / once);
        }
        {
            const int t = goalTests;
            const auto it = gScenarios.find(t);
            const double once = medians[Name(("write_once_" + saver).c_str(), t)];
            if (it == gScenarios.end() || once <= 0) {
                std::fprintf(stderr, "no measurement of %s at T = %d\n", saver.c_str(), t);
                return 1;
            }
            const std::string at = "_" + saver + "_T" + std::to_string(t);
            goals.push_back(
                {"commits_per_save" + at, static_cast<double>(it->second.counters[k].Commits), 1});
            goals.push_back(
                {"save_vs_write_once" + at, medians[Name(("save_warm_" + saver).c_str(), t)] / once, 3.0});
        }
    }
    benchsupport::PrintGoals(goals);
    return 0;
}
