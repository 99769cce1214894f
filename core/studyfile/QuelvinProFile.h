#pragma once
// `TQuelvinProFile`: one study file with typed operations on its patient record and on one current test.
// Every operation writes through at once and makes at most one commit; `Batch()` lets a caller make a whole
// series (a download, the patient dialog, an import) one commit that an exception leaves unwritten.

#include "core/ini/NewIniFile.h"
#include "core/studyfile/AMUConfig.h"
#include "core/studyfile/BPRec.h"
#include "core/studyfile/Calipers.h"
#include "core/studyfile/DecodedReadings.h"
#include "core/studyfile/M1DecodedRecord.h"
#include "core/studyfile/MonitorConfigRecords.h"
#include "core/studyfile/QuelvinFile.h"
#include "core/studyfile/QuelvinProFileQueries.h"
#include "core/studyfile/StudyFileErrors.h"
#include "core/studyfile/StudyRecords.h"
#include "core/text/DateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quelvin {

struct FormatSettings;

class TStringEncoder;

// Which configuration record the current test holds; the keys are tried in this order.
enum class TMonitorKind : uint8_t {
    Kestrelbox = 0,  // older model, "QuelConfig"
    Merlo1 = 1,      // first generation, "MerloConfig"
    Merlo2 = 2,      // second generation, "Merlo2Config" or "MerloIIConfig"
    NoConfig = 3,
    NoFile = 4,
};

class TQuelvinProFile {
public:
    // Receives checksum failures instead of the exception when assigned; the reading is still unpacked.
    using ChecksumErrorEvent =
        std::function<void(TQuelvinProFile& sender, int record, uint8_t stored, uint8_t computed)>;

    TQuelvinProFile();
    ~TQuelvinProFile();
    TQuelvinProFile(const TQuelvinProFile&) = delete;
    TQuelvinProFile& operator=(const TQuelvinProFile&) = delete;

    ChecksumErrorEvent OnChecksumError;

    // Asked with the file's path before every write; false raises EStudyReadOnly before the document changes.
    // An empty guard lets every write through. Objects take the process-wide default when they are made.
    using WriteGuard = std::function<bool(const std::string& path)>;
    void SetWriteGuard(WriteGuard guard);
    static void SetDefaultWriteGuard(WriteGuard guard);

    // --- life cycle ---
    bool IsOpen() const { return ini_ != nullptr && !fileName_.empty(); }
    const std::string& FileName() const { return fileName_; }
    // Closes, then (for a non-empty name) opens the file through the shared document of its path, with the
    // current test kept. A stored CRC that is not 0 and differs from the file's raises ECRCError; the object
    // stays open. A missing file opens empty and is created by the first write.
    void Open(const std::string& name);
    // Open, keeping the read snapshot that the open's CRC check took, so that the reads of the operation
    // that opened the file make no further look at it. Empty for an empty name.
    [[nodiscard]] IniSnapshot OpenWithSnapshot(const std::string& name);
    // Closes, then opens a study over bytes that never were a file (a fuzz input, a test's table of files),
    // named `name` in messages: the same parse and the same CRC check as Open (a stored CRC that differs
    // raises the same ECRCError, the object staying open), with nothing looked up on disk. Every write is
    // refused (EIniFileException), and CalcFileCRC is the bytes' CRC. The program's own opens go through
    // Open: a study it shows or changes is a file.
    void OpenBytes(const std::string& name, std::string bytes);
    // None while closed; Exception "FIniFile is nil." when open without one.
    TNewINIFile* GetIniFile();
    // One commit for every write made while the batch lives (through any object on the file); an exception
    // leaving it discards them all. Exception "Study file not open." while closed.
    IniBatch Batch();
    // One look at the file for every read while it lives, one version of the file for all of them
    // (IniSnapshot): an operation that reads the study takes one. Holds nothing while closed.
    IniSnapshot Snapshot();

    // --- CRC ---
    // The file's CRC as it stands on disk; 0 on any failure.
    uint32_t CalcFileCRC();
    // "FileCRC" as hexadecimal; 0 when absent or empty. EConvertError for a text that is not hexadecimal.
    uint32_t ReadStoredCRC();
    // Writes `value`, or for 0 the CRC of the file as this write will leave it (inside a batch: as the batch
    // will commit it). Nothing while closed.
    void WriteFileCRC(uint32_t value = 0);

    // --- tests ---
    int32_t TestNumber() const { return testNumber_; }
    // Exception "Test number must be a positive integer." below 1, "Test number must not exceed 9999." above.
    void SetTestNumber(int32_t n);
    // Whether test n has a "Count" tagged for it. Never raises: false while closed, for a number outside
    // 1..9999 and for a "Count" that cannot be read as test n's. The current test is the same afterwards.
    bool TestExists(int32_t n);
    // The largest k such that tests 1..k all exist; 0 while closed. A "Count" among them that cannot be read
    // as its test's (ETagError, a conversion error) raises: the file is damaged.
    int32_t GetTestCount();
    // The last test: GetTestCount(), or when test 1 is missing the highest test number that exists; 0 for a
    // file without tests (or closed). Raises as GetTestCount does.
    int32_t LastTest();
    // The one rule for opening a study on a given test number: test n when it exists, otherwise the last
    // test. A file without tests gets test n current (1 for a number outside 1..9999) and the answer false;
    // so does a closed object, for its next open. Raises only for a damaged file, as GetTestCount does.
    bool SelectTestOrLast(int32_t n);
    // Makes the first test number without a "Count" current and deletes the keys a failed save may have left
    // there for readings. Exception "Study file not open." while closed.
    void SelectNewTest();
    int32_t GetReadingCount();  // -1 when absent, 0 when closed
    void SetReadingCount(int32_t n);
    TDateTime GetTestBeginDate();
    TDateTime GetTestEndDate();
    void SetTestBeginDate(TDateTime value);
    void SetTestEndDate(TDateTime value);
    std::string GetSignature();
    bool IsFormat2();
    void SetFormat2Signature();
    // Encrypts every personal text of the file (every "TEST n" present) and signs it "Format 2"; the last
    // test converted is current afterwards. Nothing is committed when the file is already converted.
    void ConvertToFormat2();
    uint8_t GetThresholdStandard();
    void SetThresholdStandard(uint8_t standard);  // with the file CRC

    // --- readings of the current test (1..Count) ---
    // All zero for n = 0 or while closed; Exception "Index error" when not stored.
    TBPRec ReadReading(int32_t n);
    // ReadReading answering instead of raising for what the file holds: none where ReadReading raises (not
    // stored, another test's tag or a damaged one, a text that is no record, a checksum that differs while
    // OnChecksumError is not assigned), on every call; what the handler raises passes through. The walks
    // over a test's readings take it, where damaged and missing readings are the normal course and an
    // exception each cost more than the reading.
    std::optional<TBPRec> TryReadReading(int32_t n);
    // The current test's readings decoded, with its monitor kind and period starts, from the file as it
    // stands after one look at it (as a lookup would make it: none inside a read snapshot). Made at most once
    // per version of the file and kept: any write through any object on the file, and another program's save
    // seen at a look, make a new version; changes of an open batch not yet committed are decoded for each
    // call and not kept. ReadReading and the single-reading queries answer from the kept readings while they
    // are current and never make them; the walks over a test's readings make them. Empty while closed; raises
    // what reading "Count" raises.
    std::shared_ptr<const TDecodedReadings> DecodedReadings();
    // Lets go of the decoded readings kept: the next walk decodes afresh (their memory is freed when no walk
    // holds them any longer).
    void ForgetDecodedReadings();
    // ReadReading and TryReadReading of the current test answered from its decoded `readings`: the same
    // answers, exceptions and calls of OnChecksumError.
    TBPRec ReadReading(const TDecodedReadings& readings, int32_t n);
    std::optional<TBPRec> TryReadReading(const TDecodedReadings& readings, int32_t n);
    void WriteReading(int32_t n, const TBPRec& rec);
    uint8_t GetReadingStatus(int32_t n);  // 0 when the reading cannot be read
    void SetReadingStatus(int32_t n, uint8_t status);
    // 0 and 1 swap, 2 and 3 stay; the status now stored.
    uint8_t ToggleReadingExcluded(int32_t n);
    std::string GetReadingComment(int32_t n);  // "???" when it cannot be read
    void SetReadingComment(int32_t n, const std::string& text);
    TQuelvinBPStr GetReadingText(int32_t n);
    // The parts of GetReadingText's row, for a caller that has the reading decoded and makes the texts of a
    // row only when it is shown. ReadingFields: every text that follows from the reading and `kind` alone
    // (all but the comment and the code), the date by `dateFormat` (the language library's text 153).
    static TQuelvinBPStr ReadingFields(int32_t n, const TBPRec& r, TMonitorKind kind,
                                       std::string_view dateFormat, const FormatSettings& settings);
    // The message a reading without a comment shows for its code; "" for none.
    static std::string ReadingCodeMessage(const TBPRec& r, TMonitorKind kind);
    // Whether the row's code column holds ReadingCodeText(r.Code).
    static bool ShowsCodeText(const TBPRec& r, TMonitorKind kind);
    // 0 for values that make no valid date or time.
    static TDateTime EncodeReadingTime(int year, int month, int day, int hour, int minute);
    static int ExpandYear(int year) { return quelvin::ExpandYear(year); }
    // False for records that are no reading or event (date markers, time slots, event 1 with sub-code 4).
    static bool Merlo1RecordToBPRec(const TM1DecodedRecord& record, TBPRec& rec);

    // --- patient ---
    TQuelvinProPatientData GetPatientData();
    void SetPatientData(const TQuelvinProPatientData& data);
    TQuelvinProSparsePatientData GetSparsePatientData();
    void ErasePatientData();
    void GetAddress(std::vector<std::string>& list);
    void SetAddress(const std::vector<std::string>& list);

    // --- notes of the current test ---
    std::string GetReferringPhysician();
    void SetReferringPhysician(const std::string& name);
    std::string GetInterpretingPhysician();
    void SetInterpretingPhysician(const std::string& name);
    void GetMedications(std::vector<std::string>& list);
    void SetMedications(const std::vector<std::string>& list);
    void GetComments(std::vector<std::string>& list);
    void SetComments(const std::vector<std::string>& list);
    void GetClinicalInterp(std::vector<std::string>& list);
    void SetClinicalInterp(const std::vector<std::string>& list);
    std::string GetAddressText();
    std::string GetMedicationsText();
    std::string GetCommentsText();
    std::string GetClinicalInterpText();
    void GetStudyReason(int32_t& index, std::string& text);
    void SetStudyReason(int32_t index, const std::string& text);
    // Slot k (1..5): first and second reading and the date.
    void GetPreStudyReadings(int k, int32_t& sys, int32_t& dia, int32_t& sys2, int32_t& dia2,
                             TDateTime& date);
    void SetPreStudyReadings(int k, int32_t sys, int32_t dia, int32_t sys2, int32_t dia2, TDateTime date);
    TMonitorDiagnostics GetDiagnostics();
    uint8_t GetMerlo2Subtype();
    void SetMerlo2Subtype(uint8_t subtype);

    // --- configuration records of the current test ---
    TKestrelboxConfigRec GetKestrelboxConfig();
    TMerlo1ConfigRec GetMerlo1Config();
    TMerlo2ConfigRec GetMerlo2Config();
    void SetKestrelboxConfig(const TKestrelboxConfigRec& record);
    void SetMerlo1Config(const TMerlo1ConfigRec& record);
    void SetMerlo2Config(const TMerlo2ConfigRec& record);
    TMonitorKind GetMonitorKind();
    TAMUConfig GetAMUConfig();
    // Starts of the awake and asleep periods as times of day, both from one reading of the test's record;
    // the fallback starts (below) without a usable record (none, equal starts, or a start that is no time).
    // Raises what reading the record raises.
    PeriodStarts GetPeriodStarts();
    TDateTime GetWakeTime();   // GetPeriodStarts().Wake
    TDateTime GetSleepTime();  // GetPeriodStarts().Sleep
    // Rewrite the test's record with the new start; nothing without a record.
    void SetWakeTime(TDateTime value);
    void SetSleepTime(TDateTime value);

    // --- calipers ---
    bool LoadCalipers(TCalipersList& list);
    bool SaveCalipers(const TCalipersList& list);

    // --- other ---
    // Calls OnChecksumError, or raises EChecksumError.
    void ChecksumFailed(int record, uint8_t stored, uint8_t computed);
    // Personal texts: values that begin with the prefix are decrypted, others read as stored; writes encrypt.
    std::string ReadTextValue(const std::string& section, const std::string& key,
                              const std::string& defaultValue);
    void WriteTextValue(const std::string& section, const std::string& key, const std::string& text);
    // The reader leaves `list` untouched while closed.
    void ReadTextList(const std::string& section, const std::string& name, bool tagged,
                      std::vector<std::string>& list);
    void WriteTextList(const std::string& section, const std::string& name, bool tagged,
                       const std::vector<std::string>& list);
    // folder + prefix + the present date and time (numbered text 225) + n + the extension (text 178) for the
    // first n from 1 that names nothing. Exception "No unique file name for %s" when n = 100000 is taken.
    static std::string MakeUniqueFileName(const std::string& folder, const std::string& prefix);

    // --- queries (QuelvinProFileQueries.cpp); a reading that cannot be read (not stored, wrong checksum,
    // another test's tag) is skipped by every counter and extreme ---
    // Whether reading n lies in the awake period: AwakeRule(GetPeriodStarts()). Raises what reading it raises
    // (the reading first, then the record). A caller placing many readings of an unchanging test makes the
    // rule once instead.
    bool IsReadingAwake(int32_t n);

    // The numbers 1..Count that have a reading key in the current test's section, ascending: the walk of
    // every counter and extreme, so that its cost follows the file and not a count that may be damaged. Empty
    // while closed; raises what reading "Count" raises.
    std::vector<int32_t> StoredReadingNumbers();
    // The numbers 1..Count that have a comment key ("C<n>") in the current test's section, ascending: the
    // others' comments are empty, without a lookup each. Empty while closed; raises what reading "Count"
    // raises.
    std::vector<int32_t> CommentedReadingNumbers();

    // "Valid" below is IsValidReading: status 0 with both pressures (a reading without one counts as status
    // 2). Valid readings (invalid false) or all the others (invalid true), counting 1 for each that is awake
    // when `awake` is set and 1 for each that is asleep when `asleep` is set.
    int32_t CountReadings(bool invalid, bool awake, bool asleep);

    // Kinds of CountMeasurements and CountValidReadings; any other kind counts nothing.
    // Readings of status 0, 1 or 2 (event markers left out) of the kind.
    int32_t CountMeasurements(int kind);
    // Valid readings of the kind.
    int32_t CountValidReadings(int kind);

    // Extremes over the valid readings; 0 when there is none.
    int32_t GetMaxSys();
    int32_t GetMinDia();
    int32_t GetMinHR();

    // The date and time of reading n. EConvertError for a stored date or time that is none; raises what
    // reading it raises.
    TDateTime GetReadingTime(int32_t n);
    // The time of reading 1; the test's end date when the test has no readings.
    TDateTime GetFirstReadingTime();
    // The first reading time + 1 hour, or the test's end date when that is earlier. An end date of 0 means
    // the test has none.
    TDateTime GetFirstHourEnd();
    // [first reading time, first-hour end) in whole milliseconds; empty when either cannot be made. Never
    // raises.
    FirstHourRule GetFirstHour() noexcept;
    // Whether 1 <= n <= Count and GetFirstHour() contains the reading. Never raises: any failure gives false.
    bool IsFirstHourReading(int32_t n) noexcept;

    // End date - begin date when both are set, else 0.
    TDateTime GetTestSpan();
    // The span as whole hours (days * 24 + hours) and minutes, the seconds dropped after rounding to whole
    // milliseconds; whether the span is greater than 0. A span of 65536 hours or more gives 0, 0 and false.
    bool GetStudyDuration(uint16_t& hours, uint16_t& minutes);

    // --- import of an older product's file (QuelvinProFileImport.cpp) ---
    // The reader of older files; callers set its file name before ImportOldFile.
    TQuelvinFile& OldFileReader() { return *oldFile_; }
    // Loads the reader's file, raises ENoDataError when it holds no readings, then ImportOldFileData. The
    // study file must be open; the caller writes the file CRC afterwards if it wants one.
    void ImportOldFile();
    // Appends what `old` loaded as a new test, in one commit: any failure leaves the study file as it was.
    void ImportOldFileData(const TQuelvinFile& old);

    static constexpr int DefaultWakeHour = 6;
    static constexpr int DefaultSleepHour = 23;
    // The starts every study object falls back to, process-wide (06:00 and 23:00 until set): the program
    // sets them from the settings' night at start, so that the shown study, the comparison and the report's
    // own study objects agree. Times of day; thread-safe.
    static void SetFallbackPeriodStarts(PeriodStarts starts);
    static PeriodStarts FallbackPeriodStarts();

private:
    class TestGuard;
    void RequireOpen() const;
    void OpenKeeping(const std::string& name, IniSnapshot* keep);
    // Opens over `document` (none: the document of the file `name`) and checks the stored CRC.
    void OpenOver(const std::string& name, std::shared_ptr<IniDocument> document, IniSnapshot* keep);
    // Whether test n (1..9999) has a "Count"; raises what reading it raises. The current test is kept.
    bool HasCount(int32_t n);
    // The one way to the ini object for anything that writes: asks the write guard with the file's path and
    // raises EStudyReadOnly when it refuses, before anything changes. Exception "Study file not open." while
    // closed.
    TNewINIFile& Writer();
    const std::string& TestSection() const { return testSection_; }
    TStringEncoder& FieldEncoder();
    std::string Encrypt(const std::string& text);
    std::string Decrypt(const std::string& value);
    template <std::size_t N>
    void ReadConfig(const std::string& key, std::array<uint8_t, N>& record);
    template <std::size_t N>
    void WriteConfig(const std::string& key, std::array<uint8_t, N> record);
    std::string JoinLines(const std::vector<std::string>& lines);
    void SetPeriodStart(bool awake, TDateTime value);
    // One reading looked up and decoded, without the kept readings.
    std::optional<TBPRec> TryReadStored(int32_t n);
    TBPRec ReadStored(int32_t n);
    TDecodedReading DecodeStored(int32_t n);
    std::shared_ptr<TDecodedReadings> DecodeReadings();
    // The decoded readings of the file's present version: the kept ones when current, otherwise made when
    // `make` (and kept when the document has a committed version), otherwise none. Never raises without
    // `make`.
    std::shared_ptr<const TDecodedReadings> Decoded(bool make);
    // The kept readings while current; none (and nothing kept any longer) otherwise.
    std::shared_ptr<const TDecodedReadings> KeptReadings();
    // The period starts as the decoded readings hold them, or read afresh when the fallback changed since.
    PeriodStarts StartsOf(const TDecodedReadings& readings);
    // The period starts one configuration record holds, the defaults standing in for a start it lacks.
    PeriodStarts PeriodStartsOf(const TKestrelboxConfigRec& record) const;
    PeriodStarts PeriodStartsOf(const TMerlo1ConfigRec& record) const;
    PeriodStarts PeriodStartsOf(const TMerlo2ConfigRec& record) const;

    std::string fileName_;
    std::unique_ptr<TNewINIFile> ini_;
    int32_t testNumber_ = 1;
    std::string testSection_;
    std::string diagnosticsSection_;
    // The field encoder with the keys it was made with; remade when the installed keys change.
    std::unique_ptr<TStringEncoder> encoder_;
    std::string encoderKey_;
    std::string encoderIV_;
    WriteGuard guard_;
    std::unique_ptr<TQuelvinFile> oldFile_;
    // The decoded readings kept, with the version of the document they were decoded from (the committed
    // bytes, a new object for every parse and commit, compared by identity without keeping them alive) and
    // the tag the tagged reads checked.
    std::mutex decodedMutex_;
    std::shared_ptr<const TDecodedReadings> decoded_;
    std::weak_ptr<const std::string> decodedVersion_;
    int32_t decodedTag_ = 0;
};

// The program-wide study objects, made on first use and freed at exit: the study shown in the main window
// (also the target of downloads and imports), and a second object on the same file for comparisons. They
// stay globals because the study named on the command line is opened before the window exists; after that
// only the main window's own files and the dialog entry points they call reach them, and the window's hosts
// pass them to the views, which never fetch them.
TQuelvinProFile& StudyFile();
TQuelvinProFile& ComparisonStudyFile();

}  // namespace quelvin
