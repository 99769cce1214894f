// TQuelvinProFile: life cycle, CRC, tests, signature and conversion, personal texts, unique file names.
#include "core/studyfile/QuelvinProFile.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/crypto/StringEncoder.h"
#include "core/fs/Paths.h"
#include "core/fs/UniqueFileName.h"
#include "core/ini/AtomicFile.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/StudyFileFormat.h"
#include "core/studyfile/TextCRC32.h"
#include "core/text/CharSet.h"
#include "core/text/Format.h"
#include "core/text/SameText.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace quelvin {

using namespace studyfile;

namespace {

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Keys that belong to a test's readings and so must not survive into a new test of the same number.
bool IsReadingOwnedKey(const std::string& key) {
    if (IsDigits(key)) return true;
    if ((key[0] == 'C' || key[0] == 'c') && IsDigits(std::string_view(key).substr(1))) return true;
    for (const std::string* owned :
         {&KeyCount, &KeyTestBeginDate, &KeyTestEndDate, &KeyKestrelboxConfig, &KeyMerlo1Config,
          &KeyMerlo2Config, &KeyMerlo2ConfigOld, &KeyMerlo2Subtype, &KeyDownloadDate})
        if (SameTextNoCase(key, *owned)) return true;
    return false;
}

// The process-wide default write guard, copied into each study object when it is made.
std::mutex& DefaultGuardMutex() {
    static std::mutex mutex;
    return mutex;
}

TQuelvinProFile::WriteGuard& DefaultGuard() {
    static TQuelvinProFile::WriteGuard guard;
    return guard;
}

TQuelvinProFile::WriteGuard CopyOfDefaultGuard() {
    std::lock_guard lock(DefaultGuardMutex());
    return DefaultGuard();
}

bool NameIsTaken(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return true;
    // Anything that cannot be examined counts as taken, so that it is never overwritten.
    return errno != ENOENT;
}

}  // namespace

// Restores the current test on every path out of a scope that selects another one.
class TQuelvinProFile::TestGuard {
public:
    explicit TestGuard(TQuelvinProFile& file) : file_(file), saved_(file.testNumber_) {}
    ~TestGuard() { file_.SetTestNumber(saved_); }
    TestGuard(const TestGuard&) = delete;
    TestGuard& operator=(const TestGuard&) = delete;

private:
    TQuelvinProFile& file_;
    int32_t saved_;
};

TQuelvinProFile::TQuelvinProFile()
    : guard_(CopyOfDefaultGuard()), oldFile_(std::make_unique<TQuelvinFile>()) {
    SetTestNumber(1);
}

TQuelvinProFile::~TQuelvinProFile() {
    explicit_bzero(encoderKey_.data(), encoderKey_.size());
    explicit_bzero(encoderIV_.data(), encoderIV_.size());
}

void TQuelvinProFile::RequireOpen() const {
    if (!IsOpen()) throw Exception("Study file not open.");
}

void TQuelvinProFile::Open(const std::string& name) {
    OpenKeeping(name, nullptr);
}

IniSnapshot TQuelvinProFile::OpenWithSnapshot(const std::string& name) {
    IniSnapshot look;
    OpenKeeping(name, &look);
    return look;
}

void TQuelvinProFile::OpenKeeping(const std::string& name, IniSnapshot* keep) {
    OpenOver(name, nullptr, keep);
}

void TQuelvinProFile::OpenBytes(const std::string& name, std::string bytes) {
    OpenOver(name, IniDocument::OverBytes(name, std::move(bytes)), nullptr);
}

void TQuelvinProFile::OpenOver(const std::string& name, std::shared_ptr<IniDocument> document,
                               IniSnapshot* keep) {
    // The old object is let go only after the new one holds the document, so that reopening the same path
    // keeps the parsed document instead of reading the file again.
    std::unique_ptr<TNewINIFile> previous = std::move(ini_);
    fileName_ = name;
    if (name.empty()) return;
    auto ini = document ? std::make_unique<TNewINIFile>(name, std::move(document))
                        : std::make_unique<TNewINIFile>(name);
    ini->Tag = testNumber_;
    ini_ = std::move(ini);
    previous.reset();
    IniDocument& parsed = ini_->Document();

    // The stored CRC and the computed one come from the same bytes, the one read of the file that the
    // document parsed, so another program's commit cannot fall between them. The file is read again only
    // when those bytes are not at hand (changes of an open batch: the file on disk is checked, as before)
    // and when the CRCs differ while the file changed since it was read (one written in place, read half
    // old and half new); a mismatch counts when the file stayed the same.
    constexpr int kOpenAttempts = 20;
    for (int attempt = 1;; ++attempt) {
        IniSnapshot look = Snapshot();
        const uint32_t stored = ReadStoredCRC();
        const std::shared_ptr<const std::string> bytes = stored != 0 ? parsed.CommittedBytes() : nullptr;
        const uint32_t computed = stored == 0 ? 0 : bytes ? CalcTextCRC32Bytes(*bytes) : CalcFileCRC();
        if (stored == computed) {
            if (keep != nullptr) *keep = std::move(look);
            return;
        }
        look = IniSnapshot();  // a read again must look at the file
        if (attempt < kOpenAttempts && parsed.ReloadIfChanged(name)) continue;
        throw ECRCError(Format("CRC Error: %8x %8x", {stored, computed}), stored, computed);
    }
}

TNewINIFile* TQuelvinProFile::GetIniFile() {
    if (fileName_.empty()) return nullptr;
    if (!ini_) throw Exception("FIniFile is nil.");
    return ini_.get();
}

// --- write guard -------------------------------------------------------------------------------------------

void TQuelvinProFile::SetWriteGuard(WriteGuard guard) {
    guard_ = std::move(guard);
}

void TQuelvinProFile::SetDefaultWriteGuard(WriteGuard guard) {
    std::lock_guard lock(DefaultGuardMutex());
    DefaultGuard() = std::move(guard);
}

TNewINIFile& TQuelvinProFile::Writer() {
    RequireOpen();
    if (guard_ && !guard_(fileName_))
        throw EStudyReadOnly(Format("Study file is read-only: %s", {fileName_}));
    return *ini_;
}

IniBatch TQuelvinProFile::Batch() {
    RequireOpen();
    return IniBatch(*ini_);
}

IniSnapshot TQuelvinProFile::Snapshot() {
    if (!IsOpen()) return IniSnapshot();
    return IniSnapshot(*ini_);
}

// --- CRC -------------------------------------------------------------------------------------------------

uint32_t TQuelvinProFile::CalcFileCRC() {
    try {
        if (ini_ && ini_->Document().InMemory()) {
            // No file: the bytes the study was opened over (they never change, writes being refused).
            const std::shared_ptr<const std::string> bytes = ini_->Document().CommittedBytes();
            return bytes ? CalcTextCRC32Bytes(*bytes) : 0;
        }
        return CalcTextCRC32(fileName_);
    } catch (const std::exception&) {
        return 0;
    }
}

uint32_t TQuelvinProFile::ReadStoredCRC() {
    if (!IsOpen()) return 0;
    const std::string text = ini_->ReadString(HeaderSection, KeyFileCRC, "");
    const std::optional<uint32_t> value = ParseStoredFileCRC(text);
    if (!value) throw EConvertError("'$" + text + "' is not a valid integer value");
    return *value;
}

namespace {

std::string StoredCRCText(uint32_t value) {
    return Format("%8.8x", {value});
}

// The file's CRC as the engine's commit writes the file out, in the same pass (the CRC leaves out the line
// that holds it).
class FileCRCDigest final : public IniLineDigest {
public:
    void Feed(std::string_view line) override { crc_.Feed(line); }
    std::string Finish() override { return StoredCRCText(crc_.Finish()); }

private:
    TextCrc32Feeder crc_;
};

}  // namespace

void TQuelvinProFile::WriteFileCRC(uint32_t value) {
    if (!IsOpen()) return;
    TNewINIFile& ini = Writer();
    IniBatch batch(ini);
    ini.UpdateFile();
    if (value != 0) {
        ini.WriteString(HeaderSection, KeyFileCRC, StoredCRCText(value));
        return;
    }
    // A file without the key would gain it (and perhaps its section line) after the CRC was taken; a
    // placeholder put in first is a line the CRC leaves out, and of the value's length, so that the commit
    // puts the value into the text it has built.
    if (ini.ReadString(HeaderSection, KeyFileCRC, "").empty())
        ini.WriteString(HeaderSection, KeyFileCRC, StoredCRCText(0));
    // Computed by the commit as it builds the file's text (the batch's, or this one's), from the lines as
    // they stand now: a pass of its own over them cost a save as much as building the text.
    ini.Document().WriteDigest(ini.FileName(), HeaderSection, KeyFileCRC, std::make_unique<FileCRCDigest>());
}

// --- tests -----------------------------------------------------------------------------------------------

void TQuelvinProFile::SetTestNumber(int32_t n) {
    if (n <= 0) throw Exception("Test number must be a positive integer.");
    if (n > MaxTestNumber) throw Exception("Test number must not exceed 9999.");
    testNumber_ = n;
    testSection_ = TestSectionPrefix + std::to_string(n);
    diagnosticsSection_ = DiagnosticsSectionPrefix + std::to_string(n);
    if (ini_) ini_->Tag = n;
}

bool TQuelvinProFile::HasCount(int32_t n) {
    TestGuard guard(*this);
    SetTestNumber(n);
    return ini_->ReadTaggedInteger(testSection_, KeyCount, -1) != -1;
}

bool TQuelvinProFile::TestExists(int32_t n) {
    // A question: a number no test can have, or a "Count" that cannot be read as this test's (another
    // test's tag, a damaged value), is an answer of no, never an exception.
    if (!IsOpen() || n < 1 || n > MaxTestNumber) return false;
    try {
        return HasCount(n);
    } catch (const std::exception&) {
        return false;
    }
}

int32_t TQuelvinProFile::LastTest() {
    if (!IsOpen()) return 0;
    const IniSnapshot look = Snapshot();
    if (const int32_t count = GetTestCount(); count > 0) return count;
    // Tests after a gap at test 1: the highest number that exists.
    std::vector<std::string> sections;
    ini_->ReadSections(sections);
    int32_t last = 0;
    for (const auto& section : sections)
        if (const int32_t n = TestNumberOfSection(section); n > last && TestExists(n)) last = n;
    return last;
}

bool TQuelvinProFile::SelectTestOrLast(int32_t n) {
    if (TestExists(n)) {
        SetTestNumber(n);
        return true;
    }
    if (const int32_t last = LastTest(); last > 0) {
        SetTestNumber(last);
        return true;
    }
    SetTestNumber(n >= 1 && n <= MaxTestNumber ? n : 1);
    return false;
}

int32_t TQuelvinProFile::GetTestCount() {
    if (!IsOpen()) return 0;
    // Strict: a damaged "Count" raises, so that the patient-file index and every counter see the damage.
    const IniSnapshot look = Snapshot();
    int32_t count = 0;
    while (count < MaxTestNumber && HasCount(count + 1)) ++count;
    return count;
}

void TQuelvinProFile::SelectNewTest() {
    RequireOpen();
    SetTestNumber(1);
    while (ini_->ReadTaggedInteger(testSection_, KeyCount, -1) != -1) SetTestNumber(testNumber_ + 1);

    // A failed import or save can leave readings, comments and a configuration under this number, tagged
    // for it; the new test must not inherit them. Physicians, notes, reason, pre-study values and calipers
    // stay: a command-file download writes them before the saver selects the test.
    std::vector<std::string> keys;
    ini_->ReadSection(testSection_, keys);
    std::vector<std::string> stale;
    for (const auto& key : keys)
        if (IsReadingOwnedKey(key)) stale.push_back(key);
    if (stale.empty()) return;
    TNewINIFile& ini = Writer();
    IniBatch batch(ini);
    for (const auto& key : stale) ini.DeleteKey(testSection_, key);
}

int32_t TQuelvinProFile::GetReadingCount() {
    if (!IsOpen()) return 0;
    return ini_->ReadTaggedInteger(testSection_, KeyCount, -1);
}

void TQuelvinProFile::SetReadingCount(int32_t n) {
    if (IsOpen()) Writer().WriteTaggedInteger(testSection_, KeyCount, n);
}

TDateTime TQuelvinProFile::GetTestBeginDate() {
    return IsOpen() ? ini_->ReadTaggedDateTime(testSection_, KeyTestBeginDate, 0) : 0;
}

TDateTime TQuelvinProFile::GetTestEndDate() {
    return IsOpen() ? ini_->ReadTaggedDateTime(testSection_, KeyTestEndDate, 0) : 0;
}

void TQuelvinProFile::SetTestBeginDate(TDateTime value) {
    if (IsOpen()) Writer().WriteTaggedDateTime(testSection_, KeyTestBeginDate, value);
}

void TQuelvinProFile::SetTestEndDate(TDateTime value) {
    if (IsOpen()) Writer().WriteTaggedDateTime(testSection_, KeyTestEndDate, value);
}

std::string TQuelvinProFile::GetSignature() {
    return IsOpen() ? ini_->ReadString(HeaderSection, KeySignature, "") : std::string();
}

bool TQuelvinProFile::IsFormat2() {
    return GetSignature() == SignatureFormat2;
}

void TQuelvinProFile::SetFormat2Signature() {
    RequireOpen();
    Writer().WriteString(HeaderSection, KeySignature, SignatureFormat2);
}

void TQuelvinProFile::ConvertToFormat2() {
    RequireOpen();
    IniBatch batch(Writer());
    SetPatientData(GetPatientData());

    // Every test present, not only the run without gaps: "Format 2" promises that all of them are encrypted.
    std::vector<std::string> sections;
    ini_->ReadSections(sections);
    std::vector<int32_t> tests;
    for (const auto& section : sections)
        if (const int32_t n = TestNumberOfSection(section); n > 0) tests.push_back(n);
    std::sort(tests.begin(), tests.end());
    tests.erase(std::unique(tests.begin(), tests.end()), tests.end());

    std::vector<std::string> list;
    for (const int32_t n : tests) {
        SetTestNumber(n);
        SetReferringPhysician(GetReferringPhysician());
        SetInterpretingPhysician(GetInterpretingPhysician());
        GetMedications(list);
        SetMedications(list);
        GetComments(list);
        SetComments(list);
        GetClinicalInterp(list);
        SetClinicalInterp(list);
    }
    SetFormat2Signature();
    WriteFileCRC(0);
}

uint8_t TQuelvinProFile::GetThresholdStandard() {
    RequireOpen();
    return static_cast<uint8_t>(ini_->ReadInteger(HeaderSection, KeyThresholdStandard, 0));
}

void TQuelvinProFile::SetThresholdStandard(uint8_t standard) {
    RequireOpen();
    IniBatch batch(Writer());
    Writer().WriteInteger(HeaderSection, KeyThresholdStandard, standard);
    WriteFileCRC(0);
}

// --- checksums and personal texts --------------------------------------------------------------------------

void TQuelvinProFile::ChecksumFailed(int record, uint8_t stored, uint8_t computed) {
    if (OnChecksumError) {
        OnChecksumError(*this, record, stored, computed);
        return;
    }
    throw EChecksumError(Format("rec: %3d expected: %2x actual %2x", {record, stored, computed}), record,
                         stored, computed);
}

TStringEncoder& TQuelvinProFile::FieldEncoder() {
    // ECB keeps no state between texts, so one encoder serves every call until the installed keys change.
    BuiltInKeyValues keys = BuiltInKeys();
    if (!encoder_ || keys.FieldKey != encoderKey_ || keys.FieldIV != encoderIV_) {
        encoder_ = std::make_unique<TStringEncoder>(keys.FieldIV, keys.FieldKey);
        encoderKey_.swap(keys.FieldKey);
        encoderIV_.swap(keys.FieldIV);
    }
    explicit_bzero(keys.FieldKey.data(), keys.FieldKey.size());
    explicit_bzero(keys.FieldIV.data(), keys.FieldIV.size());
    explicit_bzero(keys.ExchangePassPhrase.data(), keys.ExchangePassPhrase.size());
    return *encoder_;
}

std::string TQuelvinProFile::Encrypt(const std::string& text) {
    if (text.empty()) return EncryptedPrefix;
    return EncryptedPrefix + FieldEncoder().EncryptString(text);
}

std::string TQuelvinProFile::Decrypt(const std::string& value) {
    if (value.compare(0, EncryptedPrefix.size(), EncryptedPrefix) != 0) return value;
    if (value.size() == EncryptedPrefix.size()) return {};
    return FieldEncoder().DecryptString(std::string_view(value).substr(EncryptedPrefix.size()));
}

std::string TQuelvinProFile::ReadTextValue(const std::string& section, const std::string& key,
                                           const std::string& defaultValue) {
    if (!IsOpen()) return defaultValue;
    return Decrypt(ini_->ReadString(section, key, defaultValue));
}

void TQuelvinProFile::WriteTextValue(const std::string& section, const std::string& key,
                                     const std::string& text) {
    if (IsOpen()) Writer().WriteString(section, key, Encrypt(text));
}

void TQuelvinProFile::ReadTextList(const std::string& section, const std::string& name, bool tagged,
                                   std::vector<std::string>& list) {
    if (!IsOpen()) return;
    std::vector<std::string> stored;
    if (tagged)
        ini_->ReadTaggedList(section, name, stored);
    else
        ini_->ReadList(section, name, stored);
    list.clear();
    for (const auto& item : stored) list.push_back(Decrypt(item));
}

void TQuelvinProFile::WriteTextList(const std::string& section, const std::string& name, bool tagged,
                                    const std::vector<std::string>& list) {
    if (!IsOpen()) return;
    // Asked before the comparison below, so that a refused write fails even when it would change nothing.
    TNewINIFile& ini = Writer();
    std::vector<std::string> encrypted;
    encrypted.reserve(list.size());
    for (const auto& item : list) encrypted.push_back(Encrypt(item));
    // Rewriting a list moves its items to the end of the section; an unchanged list is left alone so that
    // saving the same notes again changes no byte and makes no commit.
    std::vector<std::string> stored;
    if (tagged)
        ini.ReadTaggedList(section, name, stored);
    else
        ini.ReadList(section, name, stored);
    if (stored == encrypted) return;
    if (tagged)
        ini.WriteTaggedList(section, name, encrypted);
    else
        ini.WriteList(section, name, encrypted);
}

std::string TQuelvinProFile::JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return TrimBlanksAndControls(text);
}

// --- unique file names
// --------------------------------------------------------------------------------------

std::string TQuelvinProFile::MakeUniqueFileName(const std::string& folder, const std::string& prefix) {
    // The stamp comes from a date format of the language library: its separators must not name folders, nor
    // characters that shared folders refuse.
    std::string stamp = FormatDateTime(GetResourceString(225), Now());
    std::replace_if(
        stamp.begin(), stamp.end(), [](char c) { return c == '/' || c == '\\' || c == ':'; }, '-');
    const std::string stem = IncludeTrailingPathDelimiter(folder) + prefix + stamp;
    const std::string extension = GetResourceString(178);
    for (int n = 1; n <= 100000; ++n) {
        std::string candidate = stem + std::to_string(n) + extension;
        if (!NameIsTaken(candidate)) return candidate;
    }
    throw Exception(Format("No unique file name for %s", {stem + extension}));
}

// --- program-wide objects ----------------------------------------------------------------------------------

namespace {

struct StudyObjects {
    TQuelvinProFile study;
    TQuelvinProFile comparison;
};

StudyObjects& Objects() {
    static StudyObjects objects;
    return objects;
}

}  // namespace

TQuelvinProFile& StudyFile() {
    return Objects().study;
}
TQuelvinProFile& ComparisonStudyFile() {
    return Objects().comparison;
}

}  // namespace quelvin
