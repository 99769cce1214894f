// The import of an older product's file as a new test of a study file (TQuelvinProFile::ImportOldFile).
#include "core/studyfile/QuelvinProFile.h"

#include "core/studyfile/QuelvinFile.h"

#include <algorithm>
#include <span>

namespace quelvin {

namespace {

using F = TQuelvinFile;

// The first `length` characters of `text` at `at`; the bytes after a shorter text stay NUL.
void PutText(std::span<uint8_t> record, std::size_t at, std::size_t length, const std::string& text) {
    // At most `length` bytes are copied and no terminator is written. The tail stays NUL only
    // because each caller starts from a zeroed record.
    const std::size_t n = std::min(length, text.size());
    std::copy_n(text.begin(), n, record.begin() + static_cast<std::ptrdiff_t>(at));
}

// The value is cut to 16 bits, so 70000 becomes 4464.
uint16_t Word(int value) {
    return static_cast<uint16_t>(value);
}

TMerlo1ConfigRec Merlo1Record(const TQuelvinFile& old) {
    using M = Merlo1ConfigOfs;
    TMerlo1ConfigRec m{};
    PutText(m, M::PatientId, M::PatientIdLength, old.PatientID);
    PutText(m, M::PatientName, M::PatientNameLength, old.PatientName);
    // CycleNo fills the low byte and TparOn the high byte, so 40 and 1 give 296.
    PutRecordWord(m, M::ReadingCount, Word(old.GetField(F::CycleNo) + 256 * old.GetField(F::TparOn)));
    PutRecordWord(m, M::FirmwareVersion, Word(old.GetField(F::AmuSwVer) + 256 * old.GetField(F::Sys1SwVer)));
    PutRecordWord(m, M::SwitchWord, old.GetField(F::DisplayOn) != 0 ? 1 : 0);
    PutRecordWord(m, M::MaxPressure, Word(old.GetField(F::MaxPrs) + 50));
    // ToHr 7 and ToMin 0 give 700, the hour * 100 + minute form that PeriodStartsOf decodes for
    // Merlo1.
    PutRecordWord(m, M::AwakeStart, Word(old.GetField(F::ToHr) * 100 + old.GetField(F::ToMin)));
    PutRecordWord(m, M::AsleepStart, Word(old.GetField(F::FromHr) * 100 + old.GetField(F::FromMin)));
    // The old file numbers periods from 1 and the record offsets start at 0, so period q goes to
    // entry q - 1.
    for (int q = 1; q <= static_cast<int>(M::PeriodCount); ++q) {
        const std::size_t at = M::Periods + M::PeriodSize * static_cast<std::size_t>(q - 1);
        m[at] = old.GetField(F::TimperStartField(q));
        m[at + 1] = old.GetField(F::TimperIntervalField(q));
        m[at + 2] = old.GetField(F::NumRetryField(q));
    }
    return m;
}

TKestrelboxConfigRec KestrelboxRecord(const TQuelvinFile& old) {
    using K = KestrelboxConfigOfs;
    TKestrelboxConfigRec k{};
    // Old fields 1 to 6 are copied byte for byte into six consecutive bytes starting at AmuSwVer.
    for (int i = 1; i <= 6; ++i) k[K::AmuSwVer + static_cast<std::size_t>(i - 1)] = old.GetField(i);
    k[K::SiteId] = old.GetField(F::SiteId);
    // The monitor's own header keeps the ID at bytes 26-37; the import puts it there too.
    PutText(k, K::PatientId, 12, old.PatientID);
    // Fields ReportOn through 35 go to consecutive bytes from ReportOn, so the two layouts must
    // keep the same order there.
    for (int i = F::ReportOn; i <= 35; ++i)
        k[K::ReportOn + static_cast<std::size_t>(i - F::ReportOn)] = old.GetField(i);
    k[K::NumPeriods] = old.GetField(F::NumPeriods);
    for (int n = 1; n <= static_cast<int>(K::PeriodPairCount); ++n) {
        const std::size_t at = K::PeriodPairs + 2 * static_cast<std::size_t>(n - 1);
        k[at] = old.GetField(F::TimperStartField(n));
        k[at + 1] = old.GetField(F::TimperIntervalField(n));
        k[K::NumRetry + static_cast<std::size_t>(n - 1)] = old.GetField(F::NumRetryField(n));
    }
    for (int i = F::StYear; i <= F::AmuType; ++i)
        k[K::StYear + static_cast<std::size_t>(i - F::StYear)] = old.GetField(i);
    return k;
}

TBPRec Reading(const TOldFileBPRec& r, uint8_t year) {
    TBPRec b;
    b.Flags = r.Flags;
    b.Sys = r.Sys;
    b.Dia = r.Dia;
    b.HR = r.HR;
    b.MAP = ReadingMAP(r.Sys, r.Dia);
    b.Hour = r.Hour;
    b.Minute = r.Minute;
    b.Month = r.Month;
    b.Day = r.Day;
    b.Year = year;
    b.ErrorBits = r.ErrorBits;
    b.Condition = r.Condition;
    b.Code = r.Code;
    // A zero systolic or diastolic value wins over the condition. Otherwise both low condition
    // bits set marks the reading as excluded.
    if (r.Sys == 0 || r.Dia == 0)
        b.Status = bpsNoBloodPressure;
    else if ((r.Condition & 3) == 3)
        b.Status = bpsExcluded;
    else
        b.Status = bpsValid;
    return b;
}

}  // namespace

void TQuelvinProFile::ImportOldFile() {
    TQuelvinFile& reader = OldFileReader();
    reader.Load();
    // A file without readings raises before anything is written to the study file.
    if (reader.GetRecordCount() <= 0) throw ENoDataError();
    ImportOldFileData(reader);
}

void TQuelvinProFile::ImportOldFileData(const TQuelvinFile& old) {
    IniBatch batch = Batch();

    // The old patient data is used only when the study has no patient name; a named patient is
    // kept as it is.
    if (GetPatientData().Name.empty()) {
        // Also drops an ID, address or thresholds the file may hold without a name.
        ErasePatientData();
        TQuelvinProPatientData patient;
        patient.Name = old.PatientName;
        patient.ID = old.PatientID;
        patient.Phone = old.Telephone;
        SetPatientData(patient);
    }

    // The new test must be selected first: the configuration, readings and dates below all go to
    // the current test's section.
    SelectNewTest();

    // AmuType 3 gives a Merlo1 record; every other type is imported as Kestrelbox.
    if (old.GetField(F::AmuType) == 3)
        SetMerlo1Config(Merlo1Record(old));
    else
        SetKestrelboxConfig(KestrelboxRecord(old));

    const int count = old.GetRecordCount();
    const uint8_t startYear = old.GetField(F::StYear);
    uint8_t year = startYear;
    uint8_t previousMonth = 0;
    for (int i = 1; i <= count; ++i) {
        const TOldFileBPRec& r = old.GetRecord(i);
        // A month lower than the previous one starts a new year, and the year wraps at 100. For
        // example, December then January moves 99 to 0.
        if (r.Month < previousMonth) year = static_cast<uint8_t>((year + 1) % 100);
        previousMonth = r.Month;
        WriteReading(i, Reading(r, year));
        if (!r.Comment.empty()) SetReadingComment(i, r.Comment);
    }
    // The count is written after the readings and read back next.
    SetReadingCount(count);

    if (GetReadingCount() != 0) {
        const TOldFileBPRec& first = old.GetRecord(1);
        const TOldFileBPRec& last = old.GetRecord(count);
        // Only the first and last months are compared: a December start and a January end give
        // startYear + 1. A test spanning more than one turn of the year is not counted beyond
        // that.
        const int endYear = last.Month < first.Month ? (startYear + 1) % 100 : startYear;
        SetTestBeginDate(
            TQuelvinProFile::EncodeReadingTime(startYear, first.Month, first.Day, first.Hour, first.Minute));
        SetTestEndDate(
            TQuelvinProFile::EncodeReadingTime(endYear, last.Month, last.Day, last.Hour, last.Minute));
    }
}

}  // namespace quelvin
