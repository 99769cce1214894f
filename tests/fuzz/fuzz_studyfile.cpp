// A study file: any bytes opened as one and read through every query of its patient record and of its
// first tests. Reads only; what a damaged file may do is raise a quelvin::Exception.

#include "FuzzSupport.h"

#include "core/studyfile/Calipers.h"
#include "core/studyfile/QuelvinProFile.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace quelvin;
using fuzzsupport::Try;

namespace {

constexpr int32_t kMaxTests = 3;          // tests read through besides the last of the count
constexpr int32_t kMaxReadingsEach = 40;  // readings read one by one (the counters read them all)

void ReadTest(TQuelvinProFile& file) {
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

    int32_t count = 0;
    Try([&] { count = file.GetReadingCount(); });
    std::vector<int32_t> numbers;
    for (int32_t n = -1; n <= std::min(count, kMaxReadingsEach) + 1; ++n) numbers.push_back(n);
    if (count > kMaxReadingsEach + 1) numbers.push_back(count);
    for (const int32_t n : numbers) {
        Try([&] { file.ReadReading(n); });
        Try([&] { file.GetReadingStatus(n); });
        Try([&] { file.GetReadingComment(n); });
        Try([&] { file.GetReadingText(n); });
        Try([&] { file.IsReadingAwake(n); });
        Try([&] { file.GetReadingTime(n); });
        file.IsFirstHourReading(n);
    }
    for (int mask = 0; mask < 8; ++mask)
        Try([&] { file.CountReadings((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0); });
    for (int kind = -1; kind <= 4; ++kind) {
        Try([&] { file.CountMeasurements(kind); });
        Try([&] { file.CountValidReadings(kind); });
    }
    Try([&] { file.GetMaxSys(); });
    Try([&] { file.GetMinDia(); });
    Try([&] { file.GetMinHR(); });
    Try([&] { file.GetFirstReadingTime(); });
    Try([&] { file.GetFirstHourEnd(); });
    Try([&] { file.GetTestSpan(); });
    Try([&] {
        uint16_t hours = 0, minutes = 0;
        file.GetStudyDuration(hours, minutes);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::InstallFuzzEnvironment();
    const std::string path = fuzzsupport::WriteScratch("fuzz.qvp", data, size);

    TQuelvinProFile file;
    Try([&] { file.Open(path); });  // a CRC that differs raises, and the file stays open
    if (!file.IsOpen()) return 0;

    std::vector<std::string> list;
    Try([&] { file.ReadStoredCRC(); });
    file.CalcFileCRC();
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
    for (const int32_t n : numbers) {
        Try([&] { file.TestExists(n); });
        Try([&] { file.SetTestNumber(n); });
        ReadTest(file);
    }
    return 0;
}
