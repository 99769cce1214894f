#include "core/commandfile/ActionFile.h"

#include "core/commandfile/ReplaceableFiles.h"
#include "core/ini/AtomicFile.h"
#include "core/ini/IniFile.h"
#include "core/runtime/Log.h"
#include "core/text/Format.h"
#include "core/text/Lines.h"
#include "core/text/SameText.h"
#include "core/text/SysUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace quelvin {

std::unique_ptr<TActionFile> ActionFile;

namespace {

constexpr const char* kAction = "Action";
constexpr const char* kData = "Data";
constexpr const char* kResult = "Result";
constexpr int kMaxLines = 100;
constexpr const char* kStudyExtension = ".qvp";
// The program's own data files: studies, their encrypted exchange copies and the older product's files.
constexpr std::string_view kDataExtensions[] = {".qvp", ".enc", ".qzw"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One or two digits at `pos` (exactly two when `exactlyTwo`); advances `pos`.
bool TakeNumber(std::string_view text, std::size_t& pos, bool exactlyTwo, int& value) {
    std::size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos]) && pos - start < 2) ++pos;
    const std::size_t digits = pos - start;
    if (digits == 0 || (exactlyTwo && digits != 2)) return false;
    if (pos < text.size() && IsDigit(text[pos])) return false;  // three digits or more
    value = 0;
    for (std::size_t i = start; i < pos; ++i) value = value * 10 + (text[i] - '0');
    return true;
}

// Whether two names reach the same file (or would, once created).
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    std::error_code ecA, ecB;
    const fs::path canonicalA = fs::weakly_canonical(fs::absolute(a, ecA), ecA);
    const fs::path canonicalB = fs::weakly_canonical(fs::absolute(b, ecB), ecB);
    return !ecA && !ecB && canonicalA == canonicalB;
}

// Whether `path` ends in `extension` (lower case), in any letter case.
bool HasExtension(const std::string& path, std::string_view extension) {
    const std::string name = std::filesystem::path(path).filename().string();
    return name.size() > extension.size() &&
           AsciiLower(name.substr(name.size() - extension.size())) == extension;
}

bool HasStudyExtension(const std::string& path) {
    return HasExtension(path, kStudyExtension);
}

// A result value becomes one line the engine accepts: line breaks and NUL become blanks.
std::string ResultValue(const std::string& text) {
    // The ini engine refuses longer values; a result text is cut rather than lost.
    std::string value = text.substr(0, kMaxIniValueLength);
    std::replace_if(
        value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return value;
}

std::string_view TrimIniBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The first "Result File" of section "Action" in `text`, by the ini engine's line rules: a header is "["
// after blanks, its name running to the first "]"; a key line holds "=" and is no ";" comment; names compare
// without letter case; blanks around a value and one pair of quotes around it go.
std::optional<std::string> ResultFileOf(std::string_view text) {
    bool inAction = false;
    for (const std::string_view line : Lines(text)) {
        const std::string_view t = TrimIniBlanks(line);
        if (t.starts_with('[')) {
            std::string_view name = t.substr(1);
            name = name.substr(0, name.find(']'));
            inAction = SameTextNoCase(TrimIniBlanks(name), kAction);
            continue;
        }
        if (!inAction || t.empty() || t.front() == ';') continue;
        const std::size_t equals = t.find('=');
        if (equals == std::string_view::npos ||
            !SameTextNoCase(TrimIniBlanks(t.substr(0, equals)), "Result File"))
            continue;
        std::string_view value = TrimIniBlanks(t.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

}  // namespace

bool IsDataFileName(const std::string& path) {
    return std::any_of(std::begin(kDataExtensions), std::end(kDataExtensions),
                       [&path](std::string_view extension) { return HasExtension(path, extension); });
}

std::optional<TDateTime> ParseCommandFileTime(std::string_view text) {
    std::size_t pos = 0;
    int hour = 0, minute = 0, second = 0;
    if (!TakeNumber(text, pos, false, hour)) return std::nullopt;
    auto separator = [&] {
        if (pos < text.size() && (text[pos] == ':' || text[pos] == '.')) {
            ++pos;
            return true;
        }
        return false;
    };
    if (!separator() || !TakeNumber(text, pos, true, minute)) return std::nullopt;
    if (separator() && !TakeNumber(text, pos, true, second)) return std::nullopt;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    const std::string suffix = AsciiLower(text.substr(pos));
    if (suffix == "am" || suffix == "pm") {
        if (hour < 1 || hour > 12) return std::nullopt;
        hour = hour % 12 + (suffix == "pm" ? 12 : 0);
    } else if (!suffix.empty()) {
        return std::nullopt;
    }
    TDateTime value = 0;
    if (hour > 23 || minute > 59 || second > 59 || !TryEncodeTime(hour, minute, second, 0, value))
        return std::nullopt;
    return value;
}

TActionFile::TActionFile(const std::string& commandFileName) : fileName_(commandFileName) {
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(commandFileName, sizeError);
    if (!sizeError && size > static_cast<std::uintmax_t>(kMaxCommandFileBytes)) {
        ReadRefusedFile(commandFileName, static_cast<int64_t>(size));
    } else {
        // Read once, whole; the engine's document is let go at once, so later changes of the file go unseen.
        TIniFile ini(commandFileName);
        std::vector<std::string> names;
        ini.ReadSections(names);
        for (const std::string& name : names) {
            Section& section = sections_[AsciiLower(name)];
            for (const auto& [key, value] : ini.Document().SectionValues(ini.FileName(), name))
                section.emplace(AsciiLower(key),
                                value);  // the first of a repeated key wins, as the engine reads
        }
    }
    // A format's name put beside the action would silently give the current format's report instead:
    // the log says where the key is read.
    if (const std::string misplaced = Text(kAction, "Report Format"); !misplaced.empty())
        LogInfo("Command file - \"Report Format=" + misplaced +
                "\" in section [Action] is ignored; the report format is read from section [Data]");
    protected_ = {commandFileName, GetPatientFile()};
    const std::string resultFile = GetResultFile();
    if (resultFile.empty()) return;
    // Every result write replaces the whole file: aimed at the study or at the command file itself, it
    // would wipe a patient's readings or the caller's instructions; any other study file alike.
    std::error_code ec;
    if (SameFile(resultFile, GetPatientFile()) || SameFile(resultFile, commandFileName)) {
        LogInfo("Command file - result file " + resultFile +
                " is the patient file or the command file; no result is written");
        return;
    }
    if (HasStudyExtension(resultFile) && std::filesystem::exists(resultFile, ec)) {
        LogInfo("Command file - result file " + resultFile + " is a study file; no result is written");
        return;
    }
    resultIni_ = std::make_unique<TIniFile>(resultFile);
}

// A file far larger than any command file (a log, a study, a disk image) would cost its whole size in
// memory and a long parse before anything could be said. Only its head is looked at, and only for the result
// file, which is where the caller learns of the refusal.
void TActionFile::ReadRefusedFile(const std::string& commandFileName, int64_t size) {
    refusal_ = Format(CommandFileTooLargeText, {size, kMaxCommandFileBytes});
    LogInfo("Command file - " + FullPath(commandFileName) + " is refused: " + refusal_);
    std::ifstream in(commandFileName, std::ios::binary);
    std::string head(static_cast<std::size_t>(kMaxCommandFileBytes), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    // The last line may be cut short: it counts for nothing.
    const std::size_t lastBreak = head.rfind('\n');
    head.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
    if (const std::optional<std::string> resultFile = ResultFileOf(head))
        sections_[AsciiLower(kAction)][AsciiLower("Result File")] = *resultFile;
}

void TActionFile::ProtectFile(const std::string& path) {
    if (path.empty()) return;
    protected_.push_back(path);
    if (resultIni_ && SameFile(GetResultFile(), path)) {
        LogInfo("Command file - result file " + GetResultFile() +
                " is a file the program holds; no result is written");
        resultIni_.reset();
        result_.clear();
    }
}

void TActionFile::ClearResult() {
    if (!ResultFileWritable()) return;
    result_.clear();
    {
        // The engine keeps a section whose last key goes: one key in and out leaves "[Result]" alone.
        IniBatch batch(*resultIni_);
        std::vector<std::string> sections;
        resultIni_->ReadSections(sections);
        for (const std::string& section : sections) resultIni_->EraseSection(section);
        resultIni_->WriteString(kResult, "Result Code", "");
        resultIni_->DeleteKey(kResult, "Result Code");
    }
    ResultWritten();
}

// The name comes from another program: what stands there now may be anything. Asked before every write, since
// the run itself may have put something else there (an output file of the same name).
bool TActionFile::ResultFileWritable() {
    if (!resultIni_) return false;
    namespace fs = std::filesystem;
    const std::string path = GetResultFile();
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    const bool exists = status.type() != fs::file_type::not_found;
    std::string problem;
    if (exists && (error || status.type() != fs::file_type::regular)) {
        problem = "not a regular file";
    } else if (exists) {
        const auto size = fs::file_size(path, error);
        std::string bytes;
        if (error || size > static_cast<std::uintmax_t>(kMaxCommandFileBytes)) {
            problem = Format("larger than %d bytes", {kMaxCommandFileBytes});
        } else {
            try {
                problem = ReadWholeFile(path, bytes) ? ResultFileProblem(bytes) : "gone while it was read";
            } catch (const EFileReadError&) {
                problem = "it cannot be read";
            }
        }
    }
    if (problem.empty()) {
        if (!resultWrittenBefore_) resultFileExisted_ = exists;
        return true;
    }
    LogInfo("Command file - result file " + FullPath(path) + " is not a result file (" + problem +
            "); it is left as it is and no result is written");
    resultIni_.reset();
    result_.clear();
    return false;
}

void TActionFile::ResultWritten() {
    if (!resultWrittenBefore_ && resultFileExisted_)
        LogInfo("Command file - result file replaced: " + FullPath(GetResultFile()));
    resultWrittenBefore_ = true;
}

bool TActionFile::IsRefusedOutputFile(const std::string& path) const {
    if (IsDataFileName(path)) return true;
    return std::any_of(protected_.begin(), protected_.end(),
                       [&](const std::string& file) { return SameFile(path, file); });
}

TActionFile::~TActionFile() = default;

std::optional<std::string> TActionFile::Value(std::string_view section, std::string_view key) const {
    const auto s = sections_.find(AsciiLower(section));
    if (s == sections_.end()) return std::nullopt;
    const auto k = s->second.find(AsciiLower(key));
    if (k == s->second.end()) return std::nullopt;
    return k->second;
}

std::string TActionFile::Text(std::string_view section, std::string_view key) const {
    return Value(section, key).value_or(std::string());
}

int32_t TActionFile::Integer(std::string_view section, std::string_view key, int32_t defaultValue) const {
    std::string text = Text(section, key);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.replace(0, 2, "$");
    return StrToIntDef(text, defaultValue);
}

bool TActionFile::Boolean(std::string_view section, std::string_view key, bool defaultValue) const {
    return Integer(section, key, defaultValue ? 1 : 0) != 0;
}

int32_t TActionFile::TriState(std::string_view key, bool nonIntegerValue) const {
    if (!Value(kData, key)) return TriStateNotGiven;
    return Boolean(kData, key, nonIntegerValue) ? 1 : 0;
}

std::optional<TDateTime> TActionFile::Time(std::string_view key) const {
    const auto text = Value(kData, key);
    if (!text) return std::nullopt;
    return ParseCommandFileTime(*text);
}

std::string TActionFile::GetAction() const {
    return Text(kAction, "Action");
}
TActionKind TActionFile::GetActionCode() const {
    return ActionKindOf(GetAction());
}
std::string TActionFile::GetOutputFile() const {
    return Text(kAction, "Output File");
}
std::string TActionFile::GetResultFile() const {
    return Text(kAction, "Result File");
}
std::string TActionFile::GetPatientFile() const {
    return Text(kAction, "Patient File");
}
int32_t TActionFile::GetTestNumber() const {
    return Integer(kAction, "Test Number", 1);
}
bool TActionFile::GetAutomaticDialog() const {
    return Boolean(kAction, "Automatic Dialog", true);
}
bool TActionFile::GetAutomaticClose() const {
    return Boolean(kAction, "Automatic Close", true);
}
int32_t TActionFile::GetSerialPort() const {
    return Integer(kAction, "Serial Port", 0);
}
std::string TActionFile::GetPrinterName() const {
    return Text(kAction, "Printer Name");
}

std::string TActionFile::GetPatientName() const {
    return Text(kData, "Patient Name");
}
std::string TActionFile::GetPatientID() const {
    return Text(kData, "Patient ID");
}
std::string TActionFile::GetPatientBirthday() const {
    return Text(kData, "Patient Birthday");
}
std::string TActionFile::GetPatientGender() const {
    return Text(kData, "Patient Gender");
}
std::string TActionFile::GetPatientHeight() const {
    return Text(kData, "Patient Height");
}
std::string TActionFile::GetPatientWeight() const {
    return Text(kData, "Patient Weight");
}
std::string TActionFile::GetPatientPhone() const {
    return Text(kData, "Patient Phone");
}
std::string TActionFile::GetPatientRace() const {
    return Text(kData, "Patient Race");
}
std::string TActionFile::GetReferringPhysician() const {
    return Text(kData, "Referring Physician");
}
std::string TActionFile::GetInterpretingPhysician() const {
    return Text(kData, "Interpreting Physician");
}

int TActionFile::GetPatientAddress(std::vector<std::string>& list) const {
    return ReadLines(kData, "Patient Address", list);
}
int TActionFile::GetPatientMedications(std::vector<std::string>& list) const {
    return ReadLines(kData, "Patient Medications", list);
}
int TActionFile::GetPatientHistory(std::vector<std::string>& list) const {
    return ReadLines(kData, "Patient History", list);
}
int TActionFile::GetInterpretation(std::vector<std::string>& list) const {
    return ReadLines(kData, "Interpretation", list);
}

int32_t TActionFile::GetMaxPressure() const {
    return Integer(kData, "Max Pressure", 0);
}
std::optional<TDateTime> TActionFile::GetAwakeTime() const {
    return Time("Awake Time");
}
std::optional<TDateTime> TActionFile::GetAsleepTime() const {
    return Time("Asleep Time");
}
std::optional<TDateTime> TActionFile::GetSpecialStartTime() const {
    return Time("Special Start Time");
}
std::optional<TDateTime> TActionFile::GetSpecialEndTime() const {
    return Time("Special End Time");
}
int32_t TActionFile::GetAwakeInterval() const {
    return Integer(kData, "Awake Interval", 999);
}
int32_t TActionFile::GetAsleepInterval() const {
    return Integer(kData, "Asleep Interval", 999);
}
int32_t TActionFile::GetSpecialInterval() const {
    return Integer(kData, "Special Interval", 999);
}
int32_t TActionFile::GetAutoStartStudy() const {
    return TriState("Auto Start Study");
}
int32_t TActionFile::GetDisplayEnabled() const {
    return TriState("Display Enabled");
}
int32_t TActionFile::GetFixedIntervals() const {
    return TriState("Fixed Intervals");
}
int32_t TActionFile::GetStartKeyEnabled() const {
    return TriState("Start Key Enabled");
}
std::string TActionFile::GetReportFormat() const {
    return Text(kData, "Report Format");
}
bool TActionFile::GetOverrideAll() const {
    return Boolean(kData, "Override All", false);
}
int32_t TActionFile::GetExportAllEdited() const {
    return TriState("Export All Edited");
}
int32_t TActionFile::GetExportAwakeEdited() const {
    return TriState("Export Awake Edited");
}
int32_t TActionFile::GetExportAsleepEdited() const {
    return TriState("Export Asleep Edited");
}
int32_t TActionFile::GetExportAllOmitted() const {
    return TriState("Export All Omitted", true);
}
int32_t TActionFile::GetExportAwakeOmitted() const {
    return TriState("Export Awake Omitted");
}
int32_t TActionFile::GetExportAsleepOmitted() const {
    return TriState("Export Asleep Omitted");
}
int32_t TActionFile::GetExportConfiguration() const {
    return TriState("Export Configuration");
}
int32_t TActionFile::GetExportStatistics() const {
    return TriState("Export Statistics");
}
int32_t TActionFile::GetExportDemographics() const {
    return TriState("Export Demographics");
}
int32_t TActionFile::GetExportQuoteStrings() const {
    return TriState("Export Quote Strings");
}
int32_t TActionFile::GetExportQuoteNumbers() const {
    return TriState("Export Quote Numbers");
}
int32_t TActionFile::GetExportDelimiter() const {
    return Integer(kData, "Export Delimiter", 0);
}

int TActionFile::ReadLines(std::string_view section, std::string_view prefix,
                           std::vector<std::string>& list) const {
    list.clear();
    for (int i = 1; i <= kMaxLines; ++i)
        list.push_back(Text(section, std::string(prefix) + std::to_string(i)));
    while (!list.empty() && list.back().empty()) list.pop_back();
    return static_cast<int>(list.size());
}

void TActionFile::SetResultCode(int32_t code) {
    SetResultValue("Result Code", std::to_string(code));
}

void TActionFile::SetResultText(const std::string& text) {
    SetResultValue("Result Text", text);
}

void TActionFile::SetResultValue(const std::string& key, const std::string& text) {
    if (!resultIni_) return;
    const std::string value = ResultValue(text);
    // A refused key must not spoil the later writes of the run.
    auto previous = result_;
    const auto same = std::find_if(result_.begin(), result_.end(), [&](const auto& entry) {
        return AsciiLower(entry.first) == AsciiLower(key);
    });
    if (same != result_.end())
        same->second = value;
    else
        result_.emplace_back(key, value);
    try {
        WriteResult();
    } catch (...) {
        result_ = std::move(previous);
        throw;
    }
}

bool TActionFile::ResultCodeWritten() const {
    return std::any_of(result_.begin(), result_.end(),
                       [](const auto& entry) { return AsciiLower(entry.first) == "result code"; });
}

void TActionFile::WriteResult() {
    if (!ResultFileWritable()) return;
    {
        // One batch, so the old content and the new section are exchanged in a single atomic commit.
        IniBatch batch(*resultIni_);
        std::vector<std::string> sections;
        resultIni_->ReadSections(sections);
        for (const std::string& section : sections) resultIni_->EraseSection(section);
        for (const auto& [key, value] : result_) resultIni_->WriteString(kResult, key, value);
    }
    ResultWritten();
}

}  // namespace quelvin
