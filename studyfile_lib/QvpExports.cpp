// The library's exports over the two study-file slots. Each one takes the library lock, checks its pointers
// before it changes anything (the current test included), makes a non-zero test current, and turns every
// failure into its result. Writing exports run their writes and the file CRC as one batch, so a failure
// leaves the file as it was.
#include "studyfile_lib/include/qvp_dll_proj.h"

#include "studyfile_lib/CloneStudy.h"
#include "studyfile_lib/ConvertOldFile.h"
#include "studyfile_lib/LibSetup.h"
#include "studyfile_lib/QvpSlots.h"
#include "studyfile_lib/TextFields.h"
#include "studyfile_lib/TextOut.h"

#include "core/studyfile/MonitorConfigRecords.h"
#include "core/studyfile/QuelvinProFileQueries.h"
#include "core/studyfile/StudyFileFormat.h"
#include "core/text/CharSet.h"
#include "core/text/DateTime.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <string>

namespace quelvin::qvp {
namespace {

// Input texts are read up to their NUL and never past this many bytes; a null pointer reads as empty.
constexpr std::size_t kMaxInput = 10000;

// A text without a NUL is cut at kMaxInput bytes, so a 12000-byte unterminated input becomes its
// first 10000 bytes; a null pointer gives an empty string rather than a failure.
std::string InputText(const char* text) {
    return text == nullptr ? std::string() : std::string(text, ::strnlen(text, kMaxInput));
}

// Runs an export's body under the library lock; any failure gives `failure` and a line in the optional log.
template <class Result, class Body>
Result Guarded(const char* name, Result failure, Body&& body) noexcept {
    try {
        // The lock is taken before StartLibrary and before either slot is looked at, so library
        // setup and every slot access of one call happen under the lock; the body runs last.
        std::lock_guard lock(LibraryMutex());
        StartLibrary();
        // One look at each open file for the whole call, whatever the call reads (a file the call opens
        // looks for itself).
        const IniSnapshot first = SlotFile(0).Snapshot();
        const IniSnapshot second = SlotFile(1).Snapshot();
        return body();
    } catch (const std::exception& e) {
        // Whatever the lock, the setup or the body throws ends up here, which is what keeps the
        // noexcept exports from letting an exception out; anything the body already wrote to
        // caller memory stays written.
        LogFailure(name, e.what());
    } catch (...) {
        LogFailure(name, "unknown failure");
    }
    return failure;
}

// Test 0 keeps the current test. The call changes the current test before it makes any later
// check, so a call that fails afterwards still leaves this test current.
void SelectTest(QuelvinProLibFile& file, uint16_t test) {
    if (test != 0) file.SetTestNumber(test);
}

uint16_t Clamp16(int64_t value) {
    // Keeps counts inside the 16-bit result: a negative value gives 0 and anything above 65535
    // gives 65535.
    return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<uint16_t>::max()));
}

void CopyField(QuelvinProLibFile& file, int32_t field, char* buffer, uint16_t n = 0) {
    // The cap comes from FieldCap, so each field is cut at the size its export documents; n stays
    // 0 because only reading comments use it.
    if (buffer != nullptr) CopyOut(buffer, FieldCap(field), FieldText(file, field, n));
}

// The note getters: a null buffer asks for the length.
uint16_t NoteText(const char* name, uint16_t slot, int32_t field, char* buffer) {
    return Guarded(name, uint16_t{0}, [&]() -> uint16_t {
        // The text is read in both modes, so a file that cannot be read gives 0 whether the caller
        // asked for the length or for the copy.
        const std::string text = FieldText(SlotFile(slot), field, 0);
        // The length is cut to QVP_NOTE_CAP - 1, so a 70000-byte note reports 65534, which is
        // exactly the number of bytes the copy writes.
        if (buffer == nullptr) return ReportedLength(text, QVP_NOTE_CAP);
        CopyOut(buffer, QVP_NOTE_CAP, text);
        return 1;
    });
}

// The patient record with the name and ID replaced (a null pointer keeps the stored value), written with the
// file CRC in one batch.
void WritePatientName(QuelvinProLibFile& file, const char* name, const char* id) {
    // The batch lives until the function returns, so the patient record and the CRC are saved
    // together.
    IniBatch batch = file.Batch();
    // Reads the whole stored record and changes only name and ID, so every other patient field is
    // written back as it was.
    TQuelvinProPatientData data = file.GetPatientData();
    if (name != nullptr) data.Name = InputText(name);
    if (id != nullptr) data.ID = InputText(id);
    file.SetPatientData(data);
    file.WriteFileCRC();
}

void PutDateTime(TDateTime value, uint16_t* out) {
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    // Seconds and milliseconds are decoded but not passed on.
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    // Five values per date in the order month, day, year, hour, minute; GetStudyTimes puts the
    // begin at out[0..4] and the end at out[5..9].
    out[0] = month;
    out[1] = day;
    out[2] = year;
    out[3] = hour;
    out[4] = minute;
}

}  // namespace
}  // namespace quelvin::qvp

using namespace quelvin::qvp;
using quelvin::IniBatch;
using quelvin::TQuelvinProPatientData;

extern "C" {

QVP_API uint16_t GetDLLVersion(void) QVP_NOEXCEPT {
    // Returns the header's constant without taking the lock or touching a slot.
    return QVP_DLL_VERSION;
}

QVP_API uint16_t OpenQVPFile(uint16_t slot, const char* path) QVP_NOEXCEPT {
    return Guarded("OpenQVPFile", uint16_t{QVP_OPEN_FAILED}, [&]() -> uint16_t {
        QuelvinProLibFile& file = SlotFile(slot);
        file.Open(InputText(path));
        // Gives the test count of the file just opened; a failing open throws, and Guarded then
        // returns QVP_OPEN_FAILED.
        return Clamp16(file.GetTestCount());
    });
}

QVP_API uint16_t OpenQZWFile(uint16_t slot, const char* old_path) QVP_NOEXCEPT {
    return Guarded("OpenQZWFile", uint16_t{QVP_OPEN_FAILED}, [&]() -> uint16_t {
        // Any failure during the conversion becomes QVP_OPEN_FAILED through Guarded. Success
        // returns 1, not a test count.
        ConvertOldFile(SlotFile(slot), InputText(old_path));
        return 1;
    });
}

QVP_API uint16_t GetStudyCount(uint16_t slot, uint16_t* test) QVP_NOEXCEPT {
    return Guarded("GetStudyCount", uint16_t{0}, [&]() -> uint16_t {
        QuelvinProLibFile& file = SlotFile(slot);
        // The count is read before the current test is written; a null test pointer only skips
        // that output.
        const uint16_t count = Clamp16(file.GetTestCount());
        if (test != nullptr) *test = Clamp16(file.TestNumber());
        return count;
    });
}

QVP_API uint16_t NewTest(uint16_t slot) QVP_NOEXCEPT {
    return Guarded("NewTest", uint16_t{0}, [&]() -> uint16_t {
        QuelvinProLibFile& file = SlotFile(slot);
        // A closed slot returns 0 before any batch is started, so nothing is created.
        if (!file.IsOpen()) return 0;
        {
            // The inner block ends the batch before the count is read, so the count is taken only
            // after the new test and the CRC have been written.
            IniBatch batch = file.Batch();
            file.SelectNewTest();
            file.WriteFileCRC();
        }
        return Clamp16(file.GetTestCount());
    });
}

QVP_API uint16_t GetPatientName(uint16_t slot, char* name, char* id) QVP_NOEXCEPT {
    return Guarded("GetPatientName", uint16_t{0}, [&]() -> uint16_t {
        QuelvinProLibFile& file = SlotFile(slot);
        // CopyField skips each null output, so a caller may ask for the name alone or the ID
        // alone.
        CopyField(file, QVP_FIELD_NAME, name);
        CopyField(file, QVP_FIELD_ID, id);
        return 1;
    });
}

QVP_API uint16_t SetPatientName(uint16_t slot, const char* name, const char* id) QVP_NOEXCEPT {
    return Guarded("SetPatientName", uint16_t{0}, [&]() -> uint16_t {
        QuelvinProLibFile& file = SlotFile(slot);
        if (!file.IsOpen()) return 0;
        WritePatientName(file, name, id);
        return 1;
    });
}

QVP_API uint16_t GetPatientDemographics(uint16_t slot, char* address, char* phone, char* race, char* gender,
                                        char* birthday, char* height, char* weight) QVP_NOEXCEPT {
    return Guarded("GetPatientDemographics", uint16_t{0}, [&]() -> uint16_t {
        QuelvinProLibFile& file = SlotFile(slot);
        CopyField(file, QVP_FIELD_ADDRESS, address);
        CopyField(file, QVP_FIELD_PHONE, phone);
        CopyField(file, QVP_FIELD_RACE, race);
        CopyField(file, QVP_FIELD_GENDER, gender);
        CopyField(file, QVP_FIELD_BIRTHDAY, birthday);
        CopyField(file, QVP_FIELD_HEIGHT, height);
        CopyField(file, QVP_FIELD_WEIGHT, weight);
        return 1;
    });
}

QVP_API uint16_t GetThresholds(uint16_t slot, int16_t* awake_sys, int16_t* awake_dia, int16_t* asleep_sys,
                               int16_t* asleep_dia) QVP_NOEXCEPT {
    return Guarded("GetThresholds", uint16_t{0}, [&]() -> uint16_t {
        // All four outputs are checked before any write, so one null pointer leaves the other
        // three untouched.
        if (!awake_sys || !awake_dia || !asleep_sys || !asleep_dia) return 0;
        QuelvinProLibFile& file = SlotFile(slot);
        int16_t values[4] = {0, 0, 0, 0};
        // Without an ini object all four outputs receive 0 and the result is still 1.
        if (quelvin::TNewINIFile* ini = file.GetIniFile()) {
            using namespace quelvin::studyfile;
            const std::string* keys[4] = {&KeyAwakeSysThresh, &KeyAwakeDiaThresh, &KeyAsleepSysThresh,
                                          &KeyAsleepDiaThresh};
            // Each key is read with a default of 0, so a threshold that is not stored reads as
            // none set; the value is then narrowed to int16_t.
            for (int i = 0; i < 4; ++i)
                values[i] = static_cast<int16_t>(ini->ReadInteger(PatientSection, *keys[i], 0));
        }
        *awake_sys = values[0];
        *awake_dia = values[1];
        *asleep_sys = values[2];
        *asleep_dia = values[3];
        return 1;
    });
}

QVP_API uint16_t GetDrComments(uint16_t slot, char* buffer) QVP_NOEXCEPT {
    return NoteText("GetDrComments", slot, QVP_FIELD_DR_COMMENTS, buffer);
}

QVP_API uint16_t GetMedications(uint16_t slot, char* buffer) QVP_NOEXCEPT {
    return NoteText("GetMedications", slot, QVP_FIELD_MEDICATIONS, buffer);
}

QVP_API uint16_t GetClinicalInterp(uint16_t slot, char* buffer) QVP_NOEXCEPT {
    return NoteText("GetClinicalInterp", slot, QVP_FIELD_CLINICAL_INTERP, buffer);
}

QVP_API uint16_t GetPhysicianNames(uint16_t slot, char* referring, char* interpreting) QVP_NOEXCEPT {
    return Guarded("GetPhysicianNames", uint16_t{0}, [&]() -> uint16_t {
        QuelvinProLibFile& file = SlotFile(slot);
        const std::string first = FieldText(file, QVP_FIELD_REFERRING_PHYSICIAN, 0);
        const std::string second = FieldText(file, QVP_FIELD_INTERPRETING_PHYSICIAN, 0);
        // Both texts are read before this test, so length mode can report the longer one, each cut
        // to cap - 1: stored lengths of 30 and 2100 report 2047.
        if (referring == nullptr || interpreting == nullptr)
            return std::max(ReportedLength(first, QVP_TEXT_CAP), ReportedLength(second, QVP_TEXT_CAP));
        CopyOut(referring, QVP_TEXT_CAP, first);
        CopyOut(interpreting, QVP_TEXT_CAP, second);
        return 1;
    });
}

QVP_API uint16_t GetStudyTimes(uint16_t slot, uint16_t test, uint16_t times[12]) QVP_NOEXCEPT {
    return Guarded("GetStudyTimes", uint16_t{0}, [&]() -> uint16_t {
        // A null times returns before the test is selected, so the current test stays as it was.
        if (times == nullptr) return 0;
        QuelvinProLibFile& file = SlotFile(slot);
        SelectTest(file, test);
        // The times are built in a zeroed local array and copied to the caller only after every
        // read has succeeded, so a failing read leaves times unwritten.
        uint16_t values[QVP_STUDY_TIMES] = {};
        PutDateTime(file.GetTestBeginDate(), values);
        PutDateTime(file.GetTestEndDate(), values + 5);
        // Fills values[10] and values[11], the duration's hours and minutes, through its two
        // reference arguments.
        file.GetStudyDuration(values[10], values[11]);
        std::copy(std::begin(values), std::end(values), times);
        return 1;
    });
}

QVP_API uint16_t GetBP(uint16_t slot, uint16_t test, uint16_t n, TBPRec* record, char* comment) QVP_NOEXCEPT {
    return Guarded("GetBP", uint16_t{0}, [&]() -> uint16_t {
        // A null record returns before SelectTest, so the current test is not changed.
        if (record == nullptr) return 0;
        QuelvinProLibFile& file = SlotFile(slot);
        SelectTest(file, test);
        // Raises for n above the count or a reading that cannot be read, before anything reaches
        // the caller.
        const quelvin::TBPRec r = CheckedReading(file, n);
        // The comment is read only when the caller wants it, and before the record is filled, so a
        // failure here leaves record untouched.
        const std::string text = comment != nullptr ? file.GetReadingCommentAsRead(n) : std::string();
        // Field by field: the caller's struct is laid out by its compiler, not by ours.
        record->Spare = r.Spare;
        record->Flags = r.Flags;
        record->Sys = r.Sys;
        record->Dia = r.Dia;
        record->HR = r.HR;
        record->MAP = r.MAP;
        record->Hour = r.Hour;
        record->Minute = r.Minute;
        record->Month = r.Month;
        record->Day = r.Day;
        record->Year = r.Year;
        record->ErrorBits = r.ErrorBits;
        record->Condition = r.Condition;
        record->Code = r.Code;
        record->Status = r.Status;
        record->Checksum = r.Checksum;
        // CopyOut writes nothing for a null comment.
        CopyOut(comment, QVP_TEXT_CAP, text);
        return 1;
    });
}

QVP_API uint16_t BPIsAwake(uint16_t slot, uint16_t test, uint16_t n, uint16_t* awake) QVP_NOEXCEPT {
    return Guarded("BPIsAwake", uint16_t{0}, [&]() -> uint16_t {
        // A null awake returns before SelectTest, so the current test is not changed.
        if (awake == nullptr) return 0;
        QuelvinProLibFile& file = SlotFile(slot);
        SelectTest(file, test);
        *awake = file.IsReadingAwake(n) ? 1 : 0;
        return 1;
    });
}

QVP_API uint16_t GetBPCount(uint16_t slot, uint16_t test, uint16_t invalid, uint16_t awake,
                            uint16_t asleep) QVP_NOEXCEPT {
    return Guarded("GetBPCount", uint16_t{0}, [&]() -> uint16_t {
        QuelvinProLibFile& file = SlotFile(slot);
        SelectTest(file, test);
        // Any non-zero argument counts as set, so awake = 2 acts the same as awake = 1.
        return Clamp16(file.CountReadings(invalid != 0, awake != 0, asleep != 0));
    });
}

QVP_API uint16_t GetM2Config(uint16_t slot, uint16_t test, uint8_t record[109]) QVP_NOEXCEPT {
    return Guarded("GetM2Config", uint16_t{0}, [&]() -> uint16_t {
        if (record == nullptr) return 0;
        QuelvinProLibFile& file = SlotFile(slot);
        SelectTest(file, test);
        const quelvin::TMerlo2ConfigRec stored = file.GetMerlo2Config();
        // Copies the whole stored record, all zero when the test has none, into the caller's
        // buffer.
        std::copy(stored.begin(), stored.end(), record);
        return 1;
    });
}

QVP_API uint16_t SetM2Config(uint16_t slot, uint16_t test, const uint8_t record[109]) QVP_NOEXCEPT {
    return Guarded("SetM2Config", uint16_t{0}, [&]() -> uint16_t {
        if (record == nullptr) return 0;
        QuelvinProLibFile& file = SlotFile(slot);
        // The null record and the closed slot are both checked before the test changes and before
        // the batch starts, so neither case creates a file.
        if (!file.IsOpen()) return 0;
        SelectTest(file, test);
        quelvin::TMerlo2ConfigRec value{};
        // Takes exactly value.size() bytes from the caller's buffer.
        std::copy(record, record + value.size(), value.begin());
        // The batch stays open until the lambda returns, so the record and the CRC are saved
        // together.
        IniBatch batch = file.Batch();
        file.SetMerlo2Config(value);
        file.WriteFileCRC();
        return 1;
    });
}

QVP_API uint16_t GetM2PatientName(uint16_t slot, uint16_t test, char* name, char* id) QVP_NOEXCEPT {
    return Guarded("GetM2PatientName", uint16_t{0}, [&]() -> uint16_t {
        QuelvinProLibFile& file = SlotFile(slot);
        SelectTest(file, test);
        CopyField(file, QVP_FIELD_M2_NAME, name);
        CopyField(file, QVP_FIELD_M2_ID, id);
        return 1;
    });
}

QVP_API uint16_t SetPatientNameFromM2Config(uint16_t slot, uint16_t test) QVP_NOEXCEPT {
    return Guarded("SetPatientNameFromM2Config", uint16_t{0}, [&]() -> uint16_t {
        using M2 = quelvin::Merlo2ConfigOfs;
        QuelvinProLibFile& file = SlotFile(slot);
        if (!file.IsOpen()) return 0;
        SelectTest(file, test);
        const quelvin::TMerlo2ConfigRec record = file.GetMerlo2Config();
        // Raw record bytes up to the first NUL, not yet trimmed, so the empty-name check below
        // sees blanks as text.
        std::string name = RecordText(record.data(), M2::PatientName, M2::PatientNameLength);
        std::string id = RecordText(record.data(), M2::PatientId, M2::PatientIdLength);
        // Tested before trimming, so a name of blanks is stored empty.
        if (name.empty()) name = "Unknown patient name";
        if (id.empty()) id = "???";
        name = quelvin::TrimBlanksAndControls(name);
        id = quelvin::TrimBlanksAndControls(id);
        // c_str never gives null, so both stored values are replaced and neither is kept.
        WritePatientName(file, name.c_str(), id.c_str());
        return 1;
    });
}

QVP_API uint16_t CloneStudy(uint16_t slot, uint16_t test, uint16_t clear_demographics,
                            uint16_t leave_notes) QVP_NOEXCEPT {
    return Guarded("CloneStudy", uint16_t{0}, [&]() -> uint16_t {
        QuelvinProLibFile& source = SlotFile(slot);
        // For an even slot of 2 or more, this is the same object as source, so the copy goes into
        // a new test of the same file.
        QuelvinProLibFile& destination = CloneDestination(slot);
        // Both files are checked to be open before the source's test changes.
        if (!source.IsOpen() || !destination.IsOpen()) return 0;
        SelectTest(source, test);
        quelvin::qvp::CloneStudy(source, destination, clear_demographics != 0, leave_notes != 0);
        return 1;
    });
}

QVP_API int32_t GetTextFieldEx(uint16_t slot, uint16_t test, uint16_t n, int32_t field, char* buffer,
                               uint32_t cap) QVP_NOEXCEPT {
    return Guarded("GetTextFieldEx", int32_t{-1}, [&]() -> int32_t {
        // An unknown field returns -1 before the slot is touched or its test changed.
        if (FieldCap(field) == 0) return -1;
        QuelvinProLibFile& file = SlotFile(slot);
        // Only reading-comment and second-generation fields apply test, so asking for the patient
        // name ignores test and keeps the current one.
        if (FieldTakesTest(field)) SelectTest(file, test);
        // Returns the full length. For example, a 3000-byte text with cap 2048 copies 2047 bytes
        // and a NUL and returns 3000, so a result of cap or more means the text was cut.
        return CopyOutWhole(buffer, cap, FieldText(file, field, n));
    });
}

}  // extern "C"
