// Appending a download as a new test with each monitor generation's saver (second generation 300 readings,
// first generation 600, older model 255), into study files of T tests of 300 readings, against the floor:
// writing the resulting file's bytes once to a new file with plain POSIX calls and making it durable as the
// save's commit does (open, write, fsync of the file, fsync of its folder; no ini engine, no temporary name,
// no rename). Warm: the study is open in the
// program (its document loaded) when the save opens it again; cold: the save opens it first. Every time is
// the process's CPU time (CLOCK_PROCESS_CPUTIME_ID), so the disk's fsync latency, which swings tenfold from
// one round to the next, cannot flip a goal; each figure is the median of 15 repetitions, and every
// repetition measures every T and saver in turn (interleaved). The fsyncs are counted for real: this program
// defines fsync itself (the executable's definition is the one every call in the process binds to) and passes
// each call on to the kernel. Prints, for each saver and T, the commits, fsyncs, bytes written, file size,
// the medians and the ratios. Ends with, for each saver <s> and T of 50 and 200 (the smoke run: its largest
// T):
//   GOAL commits_per_save_<s>_T<t>: <value> (goal <= 1) met|missed
//   GOAL fsyncs_per_commit_<s>_T<t>: <value> (goal <= 2) met|missed   (fewer than 2 fails the run)
//   GOAL save_vs_write_once_<s>_T<t>: <value> (goal <= 2) met|missed         (warm, CPU time)
//   GOAL save_cold_vs_write_once_<s>_T<t>: <value> (goal <= 2) met|missed    (cold, CPU time)
#include "core/ini/AtomicFile.h"
#include "core/ini/IniDocument.h"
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
#include "BenchTiming.h"
#include "DurableWrite.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace quelvin;

namespace {

constexpr int kReadings = 300;
constexpr int kRepetitions = 15;
const int kTestCounts[] = {0, 10, 50, 200};
const int kTinyTestCounts[] = {0, 2};
const int kGoalTests[] = {50, 200};
constexpr double kSaveGoal = 2.0;

std::atomic<uint64_t> gFsyncs{0};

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
    uint64_t saveFsyncs[kSaverCount] = {};
    uint64_t onceFsyncs[kSaverCount] = {};
    std::vector<double> warm[kSaverCount], once[kSaverCount], cold[kSaverCount];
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

// The save into the study the program holds open: its open keeps the parsed document.
void SaveWarm(Scenario& s, int k) {
    WriteFileAtomically(s.path, s.base);
    TQuelvinProFile program;
    program.Open(s.path);
    program.GetReadingCount();
    IniDocument::ResetProcessCounters();
    const uint64_t fsyncs = gFsyncs;
    const double start = benchtiming::CpuSeconds();
    kSavers[k].save(program, s.path);
    s.warm[k].push_back(benchtiming::CpuSeconds() - start);
    s.saveFsyncs[k] = gFsyncs - fsyncs;
    s.counters[k] = IniDocument::ProcessCounters();
    ReadWholeFile(s.path, s.result[k]);
}

void SaveCold(Scenario& s, int k) {
    WriteFileAtomically(s.path, s.base);
    const double start = benchtiming::CpuSeconds();
    {
        TQuelvinProFile saver;
        kSavers[k].save(saver, s.path);
    }
    s.cold[k].push_back(benchtiming::CpuSeconds() - start);
}

// The floor: the saved file's bytes written once to a new file in the study's folder and made durable as the
// save's commit makes its file durable, the file flushed and then its folder (the save flushes the folder
// after its rename). The file is removed untimed.
void WriteOnce(Scenario& s, int k) {
    const std::string name = std::filesystem::path(s.path).filename().string() + ".once";
    const std::string path = gFolder + "/" + name;
    ::unlink(path.c_str());
    const uint64_t fsyncs = gFsyncs;
    const double start = benchtiming::CpuSeconds();
    benchsupport::WriteFlushed(gFolder, name, s.result[k]);
    s.once[k].push_back(benchtiming::CpuSeconds() - start);
    s.onceFsyncs[k] = gFsyncs - fsyncs;
    ::unlink(path.c_str());
}

}  // namespace

// Every fsync of the process comes here (the program's own definition binds before the C library's) and is
// counted on its way to the kernel.
extern "C" int fsync(int fd) {
    ++gFsyncs;
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    const std::span<const int> counts = tiny ? std::span<const int>(kTinyTestCounts) : kTestCounts;
    const std::vector<int> goalCounts = tiny ? std::vector<int>{counts.back()}
                                             : std::vector<int>(std::begin(kGoalTests), std::end(kGoalTests));
    const testsupport::TempDir scratch;
    gFolder = scratch.path().string();
    SetResourceTextSource(
        [](int n) { return n == 153 ? std::string("mm/dd/yyyy") : "text " + std::to_string(n); });

    for (const int t : counts) ScenarioFor(t);
    const int repetitions = tiny ? 1 : kRepetitions;
    // One untimed round first, so that no size pays the process's one-time costs; then every repetition
    // measures every size and saver in turn.
    for (int rep = -1; rep < repetitions; ++rep) {
        for (const int t : counts) {
            Scenario& s = gScenarios.at(t);
            for (int k = 0; k < kSaverCount; ++k) {
                SaveWarm(s, k);
                WriteOnce(s, k);
                SaveCold(s, k);
                if (rep < 0) s.warm[k].clear(), s.once[k].clear(), s.cold[k].clear();
            }
        }
    }

    bool ok = true;
    std::vector<benchsupport::Goal> goals;
    for (int k = 0; k < kSaverCount; ++k) {
        const std::string saver = kSavers[k].name;
        std::printf("\n%s (CPU time, medians of %d)\n%6s %8s %7s %14s %12s %12s %15s %12s %12s %11s\n",
                    saver.c_str(), repetitions, "T", "commits", "fsyncs", "bytes written", "file size",
                    "save ms", "write-once ms", "ratio", "cold ms", "cold ratio");
        for (const int t : counts) {
            const Scenario& s = gScenarios.at(t);
            const double save = benchtiming::Median(s.warm[k]);
            const double once = benchtiming::Median(s.once[k]);
            const double cold = benchtiming::Median(s.cold[k]);
            std::printf("%6d %8llu %7llu %14llu %12zu %12.3f %15.3f %12.2f %12.3f %11.2f\n", t,
                        static_cast<unsigned long long>(s.counters[k].Commits),
                        static_cast<unsigned long long>(s.saveFsyncs[k]),
                        static_cast<unsigned long long>(s.counters[k].BytesWritten), s.result[k].size(),
                        save * 1e3, once * 1e3, once > 0 ? save / once : 0, cold * 1e3,
                        once > 0 ? cold / once : 0);
        }
        for (const int t : goalCounts) {
            const Scenario& s = gScenarios.at(t);
            const double once = benchtiming::Median(s.once[k]);
            if (once <= 0) {
                std::fprintf(stderr, "no measurement of %s at T = %d\n", saver.c_str(), t);
                return 1;
            }
            const std::string at = "_" + saver + "_T" + std::to_string(t);
            const double commits = static_cast<double>(s.counters[k].Commits);
            goals.push_back({"commits_per_save" + at, commits, 1});
            // A commit with fewer than two fsyncs (the file's and the folder's) is not durable: a failure,
            // not a met goal.
            const double fsyncsPerCommit = commits > 0 ? static_cast<double>(s.saveFsyncs[k]) / commits
                                                       : static_cast<double>(s.onceFsyncs[k]);
            if (fsyncsPerCommit < 2 || s.onceFsyncs[k] != 2) {
                std::printf("%s T=%d: %.1f fsyncs per commit of the save, %llu of the write-once: FAILED\n",
                            saver.c_str(), t, fsyncsPerCommit,
                            static_cast<unsigned long long>(s.onceFsyncs[k]));
                ok = false;
            }
            goals.push_back({"fsyncs_per_commit" + at, fsyncsPerCommit, 2});
            goals.push_back({"save_vs_write_once" + at, benchtiming::Median(s.warm[k]) / once, kSaveGoal});
            goals.push_back(
                {"save_cold_vs_write_once" + at, benchtiming::Median(s.cold[k]) / once, kSaveGoal});
        }
    }
    // The parsed study's memory per byte of its file, for information: the heap the parse of the largest
    // file holds while the study stays open.
    {
        const Scenario& s = gScenarios.at(counts.back());
        WriteFileAtomically(s.path, s.result[0]);
        const size_t before = mallinfo2().uordblks;
        TQuelvinProFile study;
        study.Open(s.path);
        study.GetReadingCount();
        const size_t held = mallinfo2().uordblks - before;
        std::printf(
            "parsed study in memory: %.1f bytes per byte of file (%zu bytes held for a file of %zu)\n",
            static_cast<double>(held) / static_cast<double>(s.result[0].size()), held, s.result[0].size());
    }
    benchtiming::PrintPeakRss();
    benchsupport::PrintGoals(goals);
    return ok ? 0 : 1;
}
