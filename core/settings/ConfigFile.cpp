/*
 * TConfigFile wraps one INI file through TNewINIFile. Open makes the file object and then reads
 * the cipher keys from the keys section into SetBuiltInKeys. Each get_ reads the defaults section
 * first, then lets the section that Target gives override that value; the work runs inside Guarded
 * with the caller's default, and an unopened file simply returns that default. Each set_ writes
 * only to the section from Target, and WriteTarget throws when that is empty. SelectConfig picks
 * the current profile and records it under "Previous Config". ConfigFile() gives the one
 * process-wide object.
 */
#include "core/settings/ConfigFile.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/fs/Paths.h"
#include "core/fs/ProgramFolder.h"
#include "core/settings/ConfigKeysSection.h"
#include "core/text/DateParse.h"
#include "core/text/EntryName.h"
#include "core/text/Format.h"
#include "core/text/SameText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quelvin {

namespace {

// The bytes that break a key or a section header are those of the name rule (core/text/EntryName.h).
bool IsValidSectionPart(std::string_view name) {
    // A leading ';' is refused; in INI files that mark starts a comment line.
    if (!name.empty() && name.front() == ';') return false;
    return std::none_of(name.begin(), name.end(), IsNameBreaker);
}

// A time of day as the file stores it; an empty or unreadable text gives the fallback.
TDateTime ReadTime(TNewINIFile& ini, const std::string& section, const std::string& key, TDateTime fallback) {
    // With an empty default, a missing key and an empty value both lead to the fallback.
    const std::string text = ini.ReadString(section, key, "");
    TDateTime value = 0;
    if (text.empty() || !TryStrToDateTimeFmt(IniDateTimeFormat, text, value)) return fallback;
    return value;
}

}  // namespace

bool IsValidProfileName(std::string_view name) {
    return IsValidSectionPart(name);
}

bool IsProtectedConfigKey(std::string_view key) {
    // Only spaces and tabs are trimmed, so " Field Key " is looked up as "Field Key".
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!key.empty() && blank(key.front())) key.remove_prefix(1);
    while (!key.empty() && blank(key.back())) key.remove_suffix(1);
    return std::any_of(ConfigKeyCatalogue.begin(), ConfigKeyCatalogue.end(),
                       [key](const ConfigKeyInfo& info) {
                           // Matched without regard to case, and only against entries marked PROT.
                           return info.Access == ConfigAccess::PROT && SameTextNoCase(info.Key, key);
                       });
}

bool IsValidReportFormatName(std::string_view name) {
    // Unlike a profile name, an empty report format name is refused.
    return !name.empty() && IsValidSectionPart(name);
}

TConfigFile::TConfigFile() {
    // The cipher mode, key size and string mode are fixed once, here, for the object's whole life.
    configCipher_.CipherMode = TCipherMode::OFB;
    configCipher_.KeySize = TKeySize::Small128;
    configCipher_.StringMode = TStringMode::smMime;
}

TConfigFile::~TConfigFile() = default;

void TConfigFile::Open(const std::string& fileName) {
    fileName_ = fileName;
    // The previous file object is destroyed before the new one is made.
    iniFile_.reset();
    iniFile_ = std::make_unique<TNewINIFile>(fileName);
    open_ = true;
    // This must follow open_ = true, because ReadKeysValue returns the default while the file is
    // not open.
    InstallBuiltInKeys();
}

TNewINIFile& TConfigFile::the_file() {
    if (!iniFile_) throw Exception("FIniFile is nil. TConfigFile.the_file");
    return *iniFile_;
}

IniSnapshot TConfigFile::Snapshot() {
    if (!iniFile_) return IniSnapshot();
    return IniSnapshot(*iniFile_);
}

std::string TConfigFile::ReadKeysValue(std::string_view key, std::string_view defaultValue) {
    std::string value;
    if (open_)
        value = Guarded(std::string(), [&] {
            return the_file().ReadString(std::string(KeysSection), std::string(key), "");
        });
    // A stored empty value counts the same as a missing one.
    return value.empty() ? std::string(defaultValue) : value;
}

void TConfigFile::InstallBuiltInKeys() {
    // SetBuiltInKeys gives an empty member its compiled default.
    BuiltInKeyValues keys;
    keys.FieldKey = ReadKeysValue(FieldKeyName, "");
    keys.FieldIV = ReadKeysValue(FieldIVName, "");
    keys.ExchangePassPhrase = ReadKeysValue(ExchangePassPhraseName, "");
    SetBuiltInKeys(keys);
}

void TConfigFile::Diagnostic(const std::string& line) {
    if (sink_) sink_(line);
}

void TConfigFile::ReadFailed(const EIniFileException& error) {
    // Only the first read failure in the object's life is reported; later ones stay silent.
    if (readFailureReported_) return;
    readFailureReported_ = true;
    Diagnostic("Settings: " + error.Message() + (error.Detail.empty() ? "" : " (" + error.Detail + ")") +
               "; built-in defaults are used");
}

// --- generic reads and writes ----------------------------------------------------------------------------

int32_t TConfigFile::get_int(const std::string& key, int32_t defaultValue, const std::string& section) {
    if (!open_) return defaultValue;
    return Guarded(defaultValue, [&] {
        TNewINIFile& ini = the_file();
        // The defaults value becomes the fallback for the target section. With X=5 in defaults and
        // X=7 in the profile, the result is 7; with no X in the profile, 5; with neither,
        // defaultValue.
        const int32_t fallback = ini.ReadInteger(DefaultsSection, key, defaultValue);
        const std::string& target = Target(section);
        return target.empty() ? fallback : ini.ReadInteger(target, key, fallback);
    });
}

bool TConfigFile::get_bool(const std::string& key, bool defaultValue, const std::string& section) {
    if (!open_) return defaultValue;
    return Guarded(defaultValue, [&] {
        TNewINIFile& ini = the_file();
        const bool fallback = ini.ReadBool(DefaultsSection, key, defaultValue);
        const std::string& target = Target(section);
        return target.empty() ? fallback : ini.ReadBool(target, key, fallback);
    });
}

std::string TConfigFile::get_str(const std::string& key, const std::string& defaultValue,
                                 const std::string& section) {
    if (!open_) return defaultValue;
    return Guarded(defaultValue, [&] {
        TNewINIFile& ini = the_file();
        std::string fallback = ini.ReadString(DefaultsSection, key, defaultValue);
        const std::string& target = Target(section);
        return target.empty() ? fallback : ini.ReadString(target, key, fallback);
    });
}

TDateTime TConfigFile::get_dt(const std::string& key, TDateTime defaultValue, const std::string& section) {
    if (!open_) return defaultValue;
    return Guarded(defaultValue, [&] {
        TNewINIFile& ini = the_file();
        // An unreadable time in the target section falls back to the defaults section's time, not
        // to defaultValue.
        const TDateTime fallback = ReadTime(ini, DefaultsSection, key, defaultValue);
        const std::string& target = Target(section);
        return target.empty() ? fallback : ReadTime(ini, target, key, fallback);
    });
}

const std::string& TConfigFile::WriteTarget(const std::string& section, const char* operation,
                                            const std::string& key,
                                            const std::optional<std::string>& valueText) {
    const std::string& target = Target(section);
    if (!target.empty()) return target;
    // The message reaches logs and boxes: a protected value, or its cipher text, never goes with it.
    std::string message = std::string(operation) + ": " + key;
    // set_dt and set_list pass no value text. set_int("Port", 80) with no target throws "set_int:
    // Port = 80"; a protected key throws only "set_int: " and its name.
    if (valueText && !IsProtectedConfigKey(key)) message += " = " + *valueText;
    throw Exception(message);
}

void TConfigFile::set_int(const std::string& key, int32_t value, const std::string& section) {
    if (!open_) return;
    const std::string& target = WriteTarget(section, "set_int", key, std::to_string(value));
    // An open file always has iniFile_, so the_file cannot throw here.
    the_file().WriteInteger(target, key, value);
}

void TConfigFile::set_bool(const std::string& key, bool value, const std::string& section) {
    if (!open_) return;
    const std::string& target = WriteTarget(section, "set_bool", key, value ? "1" : "0");
    the_file().WriteBool(target, key, value);
}

void TConfigFile::set_str(const std::string& key, const std::string& value, const std::string& section) {
    if (!open_) return;
    const std::string& target = WriteTarget(section, "set_str", key, value);
    the_file().WriteString(target, key, value);
}

void TConfigFile::set_dt(const std::string& key, TDateTime value, const std::string& section) {
    if (!open_) return;
    const std::string& target = WriteTarget(section, "set_dt", key, std::nullopt);
    the_file().WriteDateTime(target, key, value);
}

void TConfigFile::get_list(const std::string& key, std::vector<std::string>& list,
                           const std::string& section) {
    // An unopened file leaves the caller's list as it was, while a missing target clears it.
    if (!open_) return;
    const std::string& target = Target(section);
    if (target.empty()) {
        list.clear();
        return;
    }
    if (!Guarded(false, [&] {
            the_file().ReadList(target, key, list);
            return true;
        }))
        list.clear();
}

void TConfigFile::set_list(const std::string& key, const std::vector<std::string>& list,
                           const std::string& section) {
    if (!open_) return;
    const std::string& target = WriteTarget(section, "set_list", key, std::nullopt);
    // The batch object lives to the end of the function, covering both the write and UpdateFile.
    IniBatch batch(the_file());
    the_file().WriteList(target, key, list);
    the_file().UpdateFile();
}

// --- profiles --------------------------------------------------------------------------------------------

bool TConfigFile::SelectConfig(const std::string& name) {
    // An invalid name leaves the current profile and the file unchanged.
    if (!IsValidProfileName(name)) return false;
    profile_ = name;
    section_ = ProfileSectionPrefix + name;
    // Every successful selection is written at once to the defaults section.
    set_str("Previous Config", name, DefaultsSection);
    return true;
}

const std::vector<std::string>& TConfigFile::GetConfigNames() {
    configNames_.clear();
    if (!open_) return configNames_;
    // Raw lines, compared with case, as the profile chooser has always listed them.
    const std::string_view prefix = "[Config ";
    // A line passes only if it is "[Config ", at least one character, then "]", compared with
    // case. "[Config Night]\r" gives "Night"; "[config Night]" is skipped.
    the_file().ReadSectionNames(configNames_, [prefix](std::string& line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < prefix.size() + 1 || !line.starts_with(prefix) || line.back() != ']') return false;
        line = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        return true;
    });
    return configNames_;
}

bool TConfigFile::DeleteConfig(const std::string& name) {
    if (!IsValidProfileName(name)) return false;
    if (!open_) return true;
    // When the profile being deleted is the current one, the empty name is restored afterwards.
    const std::string remembered = profile_ == name ? std::string() : profile_;
    IniBatch batch(the_file());
    // Selecting first and restoring after also rewrites "Previous Config", which ends up holding
    // the restored name.
    SelectConfig(name);
    the_file().EraseSection(ProfileSectionPrefix + name);
    SelectConfig(remembered);
    return true;
}

void TConfigFile::GetComments(const std::string& profileName, std::vector<std::string>& list) {
    get_list("Comments", list, ProfileSectionPrefix + profileName);
}

bool TConfigFile::SetComments(const std::string& profileName, const std::vector<std::string>& list) {
    if (!IsValidProfileName(profileName)) return false;
    set_list("Comments", list, ProfileSectionPrefix + profileName);
    return true;
}

// --- night window ----------------------------------------------------------------------------------------

void TConfigFile::GetSleepHours(int& fromHour, int& fromMinute, int& toHour, int& toMinute) {
    if (!open_) {
        // -1 in all four outputs tells the caller that no file is open.
        fromHour = fromMinute = toHour = toMinute = -1;
        return;
    }
    // A value outside its range would stop the time encoding of the main window at start-up.
    auto checked = [this](const char* key, int32_t defaultValue, int32_t maximum) {
        // Example: "Sleep From Hour" = 25 is outside 0-23, so a diagnostic is sent and 23 is used.
        const int32_t value = get_int(key, defaultValue, DefaultsSection);
        if (value >= 0 && value <= maximum) return static_cast<int>(value);
        Diagnostic(Format("Settings: \"%s\" = %d is out of range 0-%d; %d is used",
                          {key, value, maximum, defaultValue}));
        return static_cast<int>(defaultValue);
    };
    fromHour = checked("Sleep From Hour", 23, 23);
    fromMinute = checked("Sleep From Minute", 0, 59);
    toHour = checked("Sleep To Hour", 6, 23);
    toMinute = checked("Sleep To Minute", 0, 59);
}

void TConfigFile::GetSleepTimes(TDateTime& awakeFrom, TDateTime& asleepFrom) {
    if (!open_) {
        awakeFrom = asleepFrom = 0;
        return;
    }
    int fromHour = 0, fromMinute = 0, toHour = 0, toMinute = 0;
    GetSleepHours(fromHour, fromMinute, toHour, toMinute);
    // The end of the night window is the time the program is awake from; its start is the time it
    // is asleep from.
    awakeFrom = EncodeTime(toHour, toMinute, 0, 0);
    asleepFrom = EncodeTime(fromHour, fromMinute, 0, 0);
}

// --- folders ---------------------------------------------------------------------------------------------

namespace {

std::string CurrentFolder() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    // "./" is used when the working folder cannot be found.
    if (error || current.empty()) return "./";
    return IncludeTrailingPathDelimiter(current.string());
}

}  // namespace

// An empty folder would otherwise become "/", the root of the whole system.
std::string TConfigFile::FolderOrCurrent(const std::string& stored) {
    return stored.empty() ? CurrentFolder() : IncludeTrailingPathDelimiter(stored);
}

std::string TConfigFile::GetPatientFilePath() {
    return FolderOrCurrent(get_str("Patient File Path", ""));
}

std::string TConfigFile::GetPreviousPath() {
    return FolderOrCurrent(get_str("Previous Path", ""));
}

std::string TConfigFile::GetPDFPath() {
    const std::string stored = get_str("PDF Path", "");
    // A stored PDF folder wins; otherwise the program folder is used, and if that is empty, the
    // working folder.
    if (!stored.empty()) return IncludeTrailingPathDelimiter(stored);
    const std::string programFolder = GetExeDir();
    return programFolder.empty() ? CurrentFolder() : programFolder;
}

// --- the program's object --------------------------------------------------------------------------------

TConfigFile& ConfigFile() {
    // A function-local static, built on the first call and shared by every later caller.
    static TConfigFile configFile;
    return configFile;
}

}  // namespace quelvin
