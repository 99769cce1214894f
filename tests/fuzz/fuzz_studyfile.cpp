// A study file: any bytes opened as one and read through every query of its patient record and of its
// first tests. Reads only; what a damaged file may do is raise a quelvin::Exception.
//
// The input is opened as bytes in memory (TQuelvinProFile::OpenBytes): the parse and the CRC check of an
// open from a file, without the file system (a scratch file, its path, stat and read cost more than the
// parse under the sanitizers). The document never looks at a disk, so the queries all read the one parse.
// The walks over a test's readings read without exceptions (TryReadReading), which the target checks
// against the raising reader; it raises nothing here, where no checksum handler is assigned.

#include "FuzzSupport.h"

#include "core/studyfile/Calipers.h"
#include "core/studyfile/QuelvinProFile.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace quelvin;
using fuzzsupport::Fail;
using fuzzsupport::Try;

namespace {

constexpr int32_t kMaxTests = 3;         // tests read through besides the last of the count
constexpr int32_t kMaxReadingsEach = 4;  // first readings read one by one (the counters read them all)

void ReadNotes(TQuelvinProFile& file) {
    std::vector<std::string> list;
    std::string text;
    int32_t index = 0;
    Try([&] { file.GetTestBeginDate(); });
    Try([&] { file.GetTestEndDate(); });
    Try([&] { file.GetReferringPhysician(); });
    Try([&] { file.GetInterpretingPhysician(); });
    Try([&] { file.GetMedications(list); });
    Try([&] { file.GetComments(list); });
    Try([&] { file.GetClinicalInterp(list); });
    Try([&] { file.GetMedicationsText(); });
    Try([&] { file.GetCommentsText(); });
    Try([&] { file.GetClinicalInterpText(); });
    Try([&] { file.GetStudyReason(index, text); });
    for (int k = 1; k <= 5; ++k) {
        Try([&] {
            int32_t sys = 0, dia = 0, sys2 = 0, dia2 = 0;
            TDateTime date = 0;
            file.GetPreStudyReadings(k, sys, dia, sys2, dia2, date);
        });
    }
    Try([&] { file.GetDiagnostics(); });
    Try([&] { file.GetMerlo2Subtype(); });
    Try([&] { file.GetKestrelboxConfig(); });
    Try([&] { file.GetMerlo1Config(); });
    Try([&] { file.GetMerlo2Config(); });
    Try([&] { file.GetMonitorKind(); });
    Try([&] { file.GetAMUConfig(); });
    Try([&] { file.GetWakeTime(); });
    Try([&] { file.GetSleepTime(); });
    Try([&] {
        TCalipersList calipers;
        file.LoadCalipers(calipers);
        TCalipersRec rec;
        for (int i = 0; i < calipers.Count(); ++i) calipers.GetItem(i, rec);
    });
}

// The walks' reader: with no checksum handler assigned it raises nothing for anything the file holds. The
// answer initialises the caller's variable, never assigns one across a raise: a GCC build kept the reading
// of the number asked before in such a variable.
std::optional<TBPRec> TriedReading(TQuelvinProFile& file, int32_t n) {
    try {
        return file.TryReadReading(n);
    } catch (const Exception&) {
        Fail("TryReadReading raised");
    }
}

// ReadReading's reading, or none where it raises what a damaged file may raise.
std::optional<TBPRec> ReadOrNone(TQuelvinProFile& file, int32_t n) {
    try {
        return file.ReadReading(n);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// What the counters and extremes must agree with: the readings of the stored numbers that read, walked here
// one by one (with the reader that does not raise, checked against the raising one in ReadTest).
struct Walk {
    int32_t Stored = 0;    // reading keys within the count
    int32_t Readable = 0;  // of those, readings that read
    int32_t Valid = 0, ValidAwake = 0, Measurements = 0;
    std::optional<uint16_t> MaxSys, MinDia, MinHR;
};

Walk WalkReadings(TQuelvinProFile& file) {
    Walk walk;
    std::vector<int32_t> numbers;
    Try([&] { numbers = file.StoredReadingNumbers(); });
    walk.Stored = static_cast<int32_t>(numbers.size());
    std::optional<AwakeRule> period;
    Try([&] { period.emplace(file.GetPeriodStarts()); });
    for (const int32_t n : numbers) {
        const std::optional<TBPRec> read = TriedReading(file, n);
        if (!read) continue;
        const TBPRec& rec = *read;
        ++walk.Readable;
        if (rec.Status <= bpsNoBloodPressure) ++walk.Measurements;
        if (!IsValidReading(rec)) continue;
        ++walk.Valid;
        if (period && period->IsAwake(rec)) ++walk.ValidAwake;
        if (!walk.MaxSys || rec.Sys > *walk.MaxSys) walk.MaxSys = rec.Sys;
        if (!walk.MinDia || rec.Dia < *walk.MinDia) walk.MinDia = rec.Dia;
        if (!walk.MinHR || rec.HR < *walk.MinHR) walk.MinHR = rec.HR;
    }
    return walk;
}

// Counters never exceed the readings present, split into awake and asleep without loss, and the extremes
// are the ones of the valid readings. Each counter walks every reading of the test, so one input runs one
// group of them (`group`, from the input's bytes): a mutation that changes the group reaches the others.
void CheckCounters(TQuelvinProFile& file, int32_t count, unsigned group) {
    const Walk walk = WalkReadings(file);
    if (walk.Stored > std::max(count, 0)) Fail("more stored reading numbers than the count");

    switch (group % 3) {
        case 0: {
            std::optional<int32_t> counted[2][4];
            for (int invalid = 0; invalid < 2; ++invalid)
                for (int mask = 1; mask < 4; ++mask)
                    Try([&] {
                        counted[invalid][mask] =
                            file.CountReadings(invalid != 0, (mask & 1) != 0, (mask & 2) != 0);
                    });
            Try([&] {
                if (file.CountReadings(false, false, false) != 0) Fail("readings counted in no period");
            });
            for (int invalid = 0; invalid < 2; ++invalid) {
                if (!counted[invalid][1] || !counted[invalid][2] || !counted[invalid][3]) continue;
                if (*counted[invalid][1] + *counted[invalid][2] != *counted[invalid][3])
                    Fail("awake and asleep readings do not add up to the readings of both periods");
            }
            if (counted[0][3] && *counted[0][3] != walk.Valid)
                Fail("CountReadings: valid readings miscounted");
            if (counted[0][1] && *counted[0][1] != walk.ValidAwake)
                Fail("CountReadings: awake readings miscounted");
            if (counted[0][3] && counted[1][3] && *counted[0][3] + *counted[1][3] != walk.Readable)
                Fail("valid and invalid readings do not add up to the readings that read");
            break;
        }
        case 1: {
            std::optional<int32_t> measurements[4], valid[4];
            for (int kind = qkAll; kind <= qkFirstHour; ++kind) {
                Try([&] { measurements[kind] = file.CountMeasurements(kind); });
                Try([&] { valid[kind] = file.CountValidReadings(kind); });
                if (measurements[kind] && (*measurements[kind] < 0 || *measurements[kind] > walk.Readable))
                    Fail("more measurements than readings");
                if (valid[kind] && (*valid[kind] < 0 || *valid[kind] > walk.Valid))
                    Fail("more valid readings than there are");
                if (measurements[kind] && valid[kind] && *valid[kind] > *measurements[kind])
                    Fail("more valid readings than measurements");
            }
            if (measurements[qkAll] && *measurements[qkAll] != walk.Measurements)
                Fail("measurements miscounted");
            if (valid[qkAll] && *valid[qkAll] != walk.Valid)
                Fail("CountValidReadings: valid readings miscounted");
            if (valid[qkAwake] && valid[qkAsleep] && *valid[qkAwake] + *valid[qkAsleep] != walk.Valid)
                Fail("awake and asleep valid readings do not add up");
            if (file.CountMeasurements(-1) != 0 || file.CountValidReadings(4) != 0)
                Fail("an unknown kind counted");
            break;
        }
        default: {
            const auto extreme = [&](auto get, const std::optional<uint16_t>& expected, const char* what) {
                Try([&] {
                    if (get() != (expected ? *expected : 0)) Fail(what);
                });
            };
            extreme([&] { return file.GetMaxSys(); }, walk.MaxSys,
                    "GetMaxSys is not the highest valid systolic");
            extreme([&] { return file.GetMinDia(); }, walk.MinDia,
                    "GetMinDia is not the lowest valid diastolic");
            extreme([&] { return file.GetMinHR(); }, walk.MinHR,
                    "GetMinHR is not the lowest valid heart rate");
            break;
        }
    }
}

void ReadTest(TQuelvinProFile& file, unsigned group) {
    ReadNotes(file);
    int32_t count = 0;
    Try([&] { count = file.GetReadingCount(); });
    // Both sides of each end of the range, the first few and one from the middle; the counters read the rest.
    std::vector<int32_t> numbers = {-1, 0};
    for (int32_t n = 1; n <= std::min(count, kMaxReadingsEach); ++n) numbers.push_back(n);
    if (count > kMaxReadingsEach + 1) numbers.push_back(count / 2 + 1);
    if (count > kMaxReadingsEach) numbers.push_back(count);
    if (count < INT32_MAX) numbers.push_back(count + 1);
    for (const int32_t n : numbers) {
        // The walks' reader answers exactly where the raising one reads, with the same reading.
        const std::optional<TBPRec> tried = TriedReading(file, n);
        const std::optional<TBPRec> read = ReadOrNone(file, n);
        if (tried != read) Fail("TryReadReading and ReadReading disagree");
        // The status and the first hour answer from the reading ReadReading gives, or as for none.
        if (file.GetReadingStatus(n) != (read ? read->Status : 0))
            Fail("GetReadingStatus is not the status ReadReading reads");
        Try([&] { file.GetReadingComment(n); });
        Try([&] { file.GetReadingText(n); });
        if (read) {
            Try([&] { file.IsReadingAwake(n); });
            Try([&] { file.GetReadingTime(n); });
        } else {
            // For a reading that does not read, these raise what ReadReading raised above.
            bool raised = false;
            Try([&] {
                raised = true;
                file.GetReadingTime(n);
                raised = false;
            });
            if (!raised) Fail("GetReadingTime answers for a reading ReadReading refuses");
        }
        if (file.IsFirstHourReading(n) && !read)
            Fail("IsFirstHourReading takes a reading that does not read");
    }
    CheckCounters(file, count, group);
    Try([&] { file.GetFirstReadingTime(); });
    Try([&] { file.GetFirstHourEnd(); });
    Try([&] { file.GetTestSpan(); });
    Try([&] {
        uint16_t hours = 0, minutes = 0;
        file.GetStudyDuration(hours, minutes);
    });
}

// The input's bytes folded into a number that picks the counters' group of each test.
unsigned Fold(const uint8_t* data, std::size_t size) {
    unsigned h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::InstallFuzzEnvironment();

    TQuelvinProFile file;
    // A CRC that differs raises, and the study stays open.
    Try([&] { file.OpenBytes("fuzz.qvp", std::string(reinterpret_cast<const char*>(data), size)); });
    if (!file.IsOpen()) return 0;
    Try([&] { file.CalcFileCRC(); });

    std::vector<std::string> list;
    Try([&] { file.ReadStoredCRC(); });
    Try([&] { file.GetSignature(); });
    Try([&] { file.IsFormat2(); });
    Try([&] { file.GetThresholdStandard(); });
    Try([&] { file.GetPatientData(); });
    Try([&] { file.GetSparsePatientData(); });
    Try([&] { file.GetAddress(list); });
    Try([&] { file.GetAddressText(); });

    int32_t tests = 0;
    Try([&] { tests = file.GetTestCount(); });
    std::vector<int32_t> numbers;
    for (int32_t n = 1; n <= std::min(tests + 1, kMaxTests); ++n) numbers.push_back(n);
    if (tests > kMaxTests) numbers.push_back(tests);
    const unsigned fold = Fold(data, size);
    for (const int32_t n : numbers) {
        // The question never raises nor moves the current test, and every test within the count is there.
        const int32_t current = file.TestNumber();
        bool exists = false;
        try {
            exists = file.TestExists(n);
        } catch (const Exception&) {
            Fail("TestExists raised");
        }
        if (file.TestNumber() != current) Fail("TestExists moved the current test");
        if (n <= tests && !exists) Fail("a test within the count is not there");
        Try([&] { file.SetTestNumber(n); });
        ReadTest(file, fold + static_cast<unsigned>(n));
    }
    return 0;
}
