#pragma once
// TConfigFile: the program's settings file "quelcfg32.ini". Sections "Defaults" (program-wide keys and the
// fallback of every profile key), "Config <profile>", "GDT", "Show again" and "Keys". Every write reaches the
// file at once; nothing is cached. The typed accessors come from the catalogue in ConfigKeys.h.

#include "core/crypto/Twofish.h"
#include "core/ini/NewIniFile.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/ConfigRecords.h"
#include "core/text/DateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

// Receives one diagnostic line (out-of-range sleep window, undecryptable protected value); the program
// connects it to the diagnostic log. Lines never carry a protected value.
using ConfigDiagnosticSink = std::function<void(std::string_view)>;

// A profile name becomes a section header: no control characters, no "[", "]" or "=", no leading ";".
// The empty name is valid: its section is "Config ".
bool IsValidProfileName(std::string_view name);

// Whether `key` names a protected setting (a PROT key of the catalogue: "SMTP Password", "Encryption Key") as
// the file matches keys: blanks around it and letter case do not count. Messages about such a key name the
// key and never its value, plain or enciphered.
bool IsProtectedConfigKey(std::string_view key);

inline constexpr const char* ConfigFileName = "quelcfg32.ini";
inline constexpr const char* DefaultsSection = "Defaults";
inline constexpr const char* ShowAgainSection = "Show again";
inline constexpr const char* GDTSection = "GDT";
inline constexpr const char* ProfileSectionPrefix = "Config ";

// The generated accessors: a getter for every key, a setter for those the program writes.
#define QUELVIN_CFG_RESULT_int int32_t
#define QUELVIN_CFG_RESULT_bool bool
#define QUELVIN_CFG_RESULT_str std::string
#define QUELVIN_CFG_RESULT_dt TDateTime
#define QUELVIN_CFG_PARAM_int int32_t
#define QUELVIN_CFG_PARAM_bool bool
#define QUELVIN_CFG_PARAM_str const std::string&
#define QUELVIN_CFG_PARAM_dt TDateTime
#define QUELVIN_CFG_GETTER(Name, key, section, type, def)                              \
    QUELVIN_CFG_RESULT_##type Get##Name() {                                            \
        return get_##type(key, def, std::string(SectionText(ConfigSection::section))); \
    }
#define QUELVIN_CFG_SETTER(Name, key, section, type, def)                         \
    void Set##Name(QUELVIN_CFG_PARAM_##type value) {                              \
        set_##type(key, value, std::string(SectionText(ConfigSection::section))); \
    }
#define QUELVIN_CFG_ACCESSORS_RW(Name, key, section, type, def) \
    QUELVIN_CFG_GETTER(Name, key, section, type, def) QUELVIN_CFG_SETTER(Name, key, section, type, def)
#define QUELVIN_CFG_ACCESSORS_RO(Name, key, section, type, def) \
    QUELVIN_CFG_GETTER(Name, key, section, type, def)
#define QUELVIN_CFG_ACCESSORS_PATH(Name, key, section, type, def) \
    QUELVIN_CFG_SETTER(Name, key, section, type, def)
#define QUELVIN_CFG_ACCESSORS_PROT(Name, key, section, type, def)
#define QUELVIN_CFG_ACCESSORS_LIST(Name, key, section, type, def)
#define QUELVIN_CFG_ACCESSORS(access, Name, key, section, type, def) \
    QUELVIN_CFG_ACCESSORS_##access(Name, key, section, type, def)

class TConfigFile {
public:
    TConfigFile();
    ~TConfigFile();
    TConfigFile(const TConfigFile&) = delete;
    TConfigFile& operator=(const TConfigFile&) = delete;

    // Opens the file (a missing one reads as empty; the first write creates it) and installs the field key,
    // field IV and exchange pass phrase of its section "Keys" with SetBuiltInKeys.
    void Open(const std::string& fileName);
    bool IsOpen() const { return open_; }
    const std::string& FileName() const { return fileName_; }
    // The open ini object; Exception "FIniFile is nil. TConfigFile.the_file" when there is none.
    TNewINIFile& the_file();
    // One look at the file for every read while it lives (IniSnapshot); holds nothing while closed.
    IniSnapshot Snapshot();

    void SetDiagnosticSink(ConfigDiagnosticSink sink) { sink_ = std::move(sink); }

    // Reads: no file open gives the default. An empty section means the current profile, which falls back to
    // "Defaults" and then to the default; with no profile selected "Defaults" alone is read. Any other
    // section falls back to "Defaults". A value that does not parse gives the fallback.
    int32_t get_int(const std::string& key, int32_t defaultValue, const std::string& section = {});
    bool get_bool(const std::string& key, bool defaultValue, const std::string& section = {});
    std::string get_str(const std::string& key, const std::string& defaultValue,
                        const std::string& section = {});
    TDateTime get_dt(const std::string& key, TDateTime defaultValue, const std::string& section = {});
    // Writes: no file open does nothing; an empty section means the current profile, and with none selected
    // an Exception names the key (and the value, unless the key IsProtectedConfigKey) and writes nothing.
    void set_int(const std::string& key, int32_t value, const std::string& section = {});
    void set_bool(const std::string& key, bool value, const std::string& section = {});
    void set_str(const std::string& key, const std::string& value, const std::string& section = {});
    void set_dt(const std::string& key, TDateTime value, const std::string& section = {});
    // Numbered lists, read from the section alone. No file: the list is left as it is; no profile: cleared.
    void get_list(const std::string& key, std::vector<std::string>& list, const std::string& section = {});
    // One commit; items 1 to the larger of the old count and 100 are erased first.
    void set_list(const std::string& key, const std::vector<std::string>& list,
                  const std::string& section = {});

    // Profiles. An invalid name is refused: false, nothing changes.
    bool SelectConfig(const std::string& name);
    const std::string& CurrentConfig() const { return profile_; }
    const std::string& CurrentSection() const { return section_; }
    // "[Config <name>]" lines of the file, in file order, compared with case.
    const std::vector<std::string>& GetConfigNames();
    // Leaves section "Config " selected when the current profile is deleted.
    bool DeleteConfig(const std::string& name);

    // The predefined comments of the named profile (not necessarily the current one).
    void GetComments(const std::string& profileName, std::vector<std::string>& list);
    bool SetComments(const std::string& profileName, const std::vector<std::string>& list);

    // The night from "Defaults"; out-of-range values take their defaults (23, 0, 6, 0) with a diagnostic
    // line. No file open: all -1.
    void GetSleepHours(int& fromHour, int& fromMinute, int& toHour, int& toMinute);
    // The end of the night first, its start second, as times of day. No file open: both 0.
    void GetSleepTimes(TDateTime& awakeFrom, TDateTime& asleepFrom);

    // Folders with a trailing "/". An empty "Patient File Path" or "Previous Path" gives the current folder,
    // an empty "PDF Path" the program folder.
    std::string GetPatientFilePath();
    std::string GetPreviousPath();
    std::string GetPDFPath();

    // Copied into the blood-pressure graph by the main window; never read from the file.
    int BandDivisor() const { return bandDivisor_; }

    // Protected settings, stored encrypted. A value that cannot be decrypted gives std::nullopt and one
    // diagnostic line naming the key; nothing raises.
    std::optional<std::string> GetSMTPPassword();
    void SetSMTPPassword(const std::string& password);
    // An absent value, or one equal to the default exchange key, comes back unchanged; a stored empty value
    // comes back empty.
    std::optional<std::string> GetEncryptionKey();
    // True while the current profile has no key of its own: "Encryption Key" absent or the default exchange
    // key. Lets the settings page leave the default unshown.
    bool EncryptionKeyIsDefault();
    // "Default User Password" of section "Keys", else DefaultUserPassword(). A value of six characters or
    // more would spare the new user the forced change: it is ignored with one diagnostic line that omits it.
    std::string GetDefaultUserPassword();
    // Refuses the empty key (false, nothing written).
    bool SetEncryptionKey(const std::string& key);

    // Report formats of the current profile. WriteReportFormat refuses an invalid name (false, nothing
    // written) and writes in one commit.
    bool WriteReportFormat(const std::string& name, const TReportFormat& format);
    bool ReadReportFormat(const std::string& name, TReportFormat& format);
    void DeleteReportFormat(const std::string& name);
    void GetReportFormatNames(std::vector<std::string>& list);

    void GetGraphColors(TGraphColors& colors);
    void SetGraphColors(const TGraphColors& colors);
    void GetExportOptions(TExportOptions& options);
    void SetExportOptions(const TExportOptions& options);
    // From section "GDT" alone; with no file open the record is left unchanged.
    void GetGDTParams(GdtExportParams& params);

    QUELVIN_CONFIG_KEYS(QUELVIN_CFG_ACCESSORS)

private:
    // The section a read or write goes to: `section`, else the current one (maybe empty).
    const std::string& Target(const std::string& section) const {
        return section.empty() ? section_ : section;
    }
    // The section a write goes to; with none selected raises "<operation>: <key> = <value>", or
    // "<operation>: <key>" for a protected key or a write without a value text.
    const std::string& WriteTarget(const std::string& section, const char* operation, const std::string& key,
                                   const std::optional<std::string>& valueText);
    std::string ReadKeysValue(std::string_view key, std::string_view defaultValue);
    void InstallBuiltInKeys();
    void Diagnostic(const std::string& line);
    // A file that cannot be read gives the defaults; the first failure after a good read is reported.
    template <typename T, typename Read>
    T Guarded(T fallback, Read&& read) {
        try {
            T value = read();
            readFailureReported_ = false;
            return value;
        } catch (const EIniFileException& error) {
            ReadFailed(error);
            return fallback;
        }
    }
    void ReadFailed(const EIniFileException& error);
    std::string FolderOrCurrent(const std::string& stored);
    void PrepareCipher();
    std::optional<std::string> Decrypt(const std::string& key, const std::string& stored);

    std::unique_ptr<TNewINIFile> iniFile_;
    std::string fileName_;
    std::string profile_;
    std::string section_;
    std::vector<std::string> configNames_;
    bool open_ = false;
    bool readFailureReported_ = false;
    int bandDivisor_ = 16;
    TTwofish configCipher_;
    ConfigDiagnosticSink sink_;
};

#undef QUELVIN_CFG_ACCESSORS
#undef QUELVIN_CFG_ACCESSORS_RW
#undef QUELVIN_CFG_ACCESSORS_RO
#undef QUELVIN_CFG_ACCESSORS_PATH
#undef QUELVIN_CFG_ACCESSORS_PROT
#undef QUELVIN_CFG_ACCESSORS_LIST
#undef QUELVIN_CFG_GETTER
#undef QUELVIN_CFG_SETTER
#undef QUELVIN_CFG_RESULT_int
#undef QUELVIN_CFG_RESULT_bool
#undef QUELVIN_CFG_RESULT_str
#undef QUELVIN_CFG_RESULT_dt
#undef QUELVIN_CFG_PARAM_int
#undef QUELVIN_CFG_PARAM_bool
#undef QUELVIN_CFG_PARAM_str
#undef QUELVIN_CFG_PARAM_dt

// The program's one settings object, made on first use with no file open; start-up opens it. It stays a
// global for what exists before any window or outlives it (start-up, the command line, the language
// library, the program's end) and for the main window's own files, whose hosts hand it to the views; the
// views, the report and the graphs take it as a parameter, so a test gives them a settings file of its own.
TConfigFile& ConfigFile();

}  // namespace quelvin
