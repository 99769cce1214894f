#pragma once
// The catalogue of the settings file's keys: for each key its accessor name, key text, section, stored type,
// built-in default and whether the program writes it. TConfigFile generates its typed accessors from this
// list; the records stored under several keys (report formats, colours, export options, GDT) are in
// ConfigRecords.h.

#include "core/text/DateTime.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace quelvin {

// A time of day as a date-time on 12/30/1899, computed as EncodeTime does.
constexpr TDateTime TimeOfDay(int hour, int minute) {
    return static_cast<double>((static_cast<int64_t>(hour) * 60 + minute) * 60000) /
           static_cast<double>(MSecsPerDay);
}

// X(access, AccessorWords, "key", section, type, default)
//   access:  RW   getter and setter generated
//            RO   getter only: the program never writes the key ("Previous Config" is written by
//            SelectConfig) PATH getter written by hand (adds the trailing "/"), setter generated PROT both
//            written by hand: stored encrypted LIST both written by hand: a numbered list of a named profile
//   section: Defaults (that section alone), Profile (current profile, then "Defaults"), ShowAgain ("Show
//            again", then "Defaults")
//   type:    int, bool, str, dt (time of day), list
// The accessor words are the key's words, each with its first letter upper-cased, blanks removed; the
// monitor programming keys are named M2Upl... and M1Upl....
#define QUELVIN_CONFIG_KEYS(X)                                                            \
    /* program-wide */                                                                    \
    X(RO, PreviousConfig, "Previous Config", Defaults, str, "")                           \
    X(RW, ResourceFileName, "Resource File Name", Defaults, str, "uitext.dll")            \
    X(RW, LogEnabled, "Log Enabled", Defaults, bool, false)                               \
    X(RW, ExtraInfoEnabled, "Extra Info Enabled", Defaults, bool, false)                  \
    X(RO, SleepFromHour, "Sleep From Hour", Defaults, int, 23)                            \
    X(RO, SleepFromMinute, "Sleep From Minute", Defaults, int, 0)                         \
    X(RO, SleepToHour, "Sleep To Hour", Defaults, int, 6)                                 \
    X(RO, SleepToMinute, "Sleep To Minute", Defaults, int, 0)                             \
    X(RW, BPInterpGuideline, "BP interp guideline", Defaults, int, 1)                     \
    X(RW, EnableWhiteCoatAnalysis, "Enable white coat analysis", Defaults, bool, false)   \
    X(RW, EnableAASI, "Enable AASI", Defaults, bool, true)                                \
    X(RW, ThresholdStandard, "Threshold standard", Defaults, int, 0)                      \
    X(RO, FontEncoding, "FontEncoding", Defaults, int, 2)                                 \
    X(RO, AdobeWriterKey, "Adobe Writer Key", Defaults, str,                              \
      "Software\\Adobe\\Acrobat Distiller\\PrinterJobControl")                            \
    X(RO, DosageDictionary, "Dosage Dictionary", Defaults, str, "")                       \
    X(RO, FreqDictionary, "Freq Dictionary", Defaults, str, "")                           \
    X(RO, MedsDictionary, "Meds Dictionary", Defaults, str, "")                           \
    X(RW, CaliperHelp, "Caliper help", ShowAgain, bool, true)                             \
    /* per profile, general */                                                            \
    X(RW, Device, "Device", Profile, int, 3)                                              \
    X(RW, SerialPort, "Serial Port", Profile, int, 1)                                     \
    X(RW, AutodetectComPorts, "Autodetect com ports", Profile, bool, true)                \
    X(RW, TimeDitherEnabled, "Time dither enabled", Profile, bool, true)                  \
    X(RW, GraphType, "Graph Type", Profile, int, 1)                                       \
    X(PATH, PatientFilePath, "Patient File Path", Profile, str, "")                       \
    X(PATH, PreviousPath, "Previous Path", Profile, str, "")                              \
    X(RW, PathMode, "Path Mode", Profile, int, 0)                                         \
    X(PATH, PDFPath, "PDF Path", Profile, str, "")                                        \
    X(RW, ReportFormat, "Report Format", Profile, str, "Default")                         \
    X(RW, SightLineCount, "Sight Line Count", Profile, int, 5)                            \
    X(RO, WebAddress, "Web Address", Profile, str, "")                                    \
    X(RW, PromptForStudyDate, "Prompt for study date", Profile, bool, false)              \
    X(RW, PromptForPatientFileName, "Prompt for patient file name", Profile, bool, false) \
    X(RW, PrependPatientFileName, "Prepend patient file name", Profile, bool, false)      \
    X(RW, PatientFilePrependText, "Patient file prepend text", Profile, str, "")          \
    X(RW, FirstTime, "First time", Profile, bool, true)                                   \
    X(RW, ShowHint, "Show Hint", Profile, bool, true)                                     \
    X(RW, AwakeSysThresh, "Awake Sys Thresh", Profile, int, 140)                          \
    X(RW, AwakeDiaThresh, "Awake Dia Thresh", Profile, int, 90)                           \
    X(RW, AsleepSysThresh, "Asleep Sys Thresh", Profile, int, 120)                        \
    X(RW, AsleepDiaThresh, "Asleep Dia Thresh", Profile, int, 80)                         \
    X(RW, HourlyAvgSys, "Hourly avg sys", Profile, bool, true)                            \
    X(RW, HourlyAvgDia, "Hourly avg dia", Profile, bool, true)                            \
    X(RW, HourlyAvgHrt, "Hourly avg hrt", Profile, bool, true)                            \
    X(RW, HourlyAvgMap, "Hourly avg map", Profile, bool, false)                           \
    X(RW, HourlyAvgPp, "Hourly avg pp", Profile, bool, false)                             \
    X(RW, HourlyAvgPrp, "Hourly avg prp", Profile, bool, false)                           \
    X(LIST, Comments, "Comments", Profile, list, "")                                      \
    /* second-generation monitor programming */                                           \
    X(RW, M2UplAwakeTime, "M2UPL Awake Time", Profile, dt, TimeOfDay(7, 0))               \
    X(RW, M2UplAsleepTime, "M2UPL Asleep Time", Profile, dt, TimeOfDay(22, 0))            \
    X(RW, M2UplAwakeInterval, "M2UPL Awake Interval", Profile, int, 20)                   \
    X(RW, M2UplAsleepInterval, "M2UPL Asleep Interval", Profile, int, 45)                 \
    X(RW, M2UplSpecialStart, "M2UPL Special Start", Profile, dt, TimeOfDay(0, 0))         \
    X(RW, M2UplSpecialEnd, "M2UPL Special End", Profile, dt, TimeOfDay(0, 0))             \
    X(RW, M2UplSpecialInterval, "M2UPL Special Interval", Profile, int, 0)                \
    X(RW, M2UplMaxPressure, "M2UPL Max Pressure", Profile, int, 220)                      \
    X(RW, M2UplDisplayEnabled, "M2UPL Display Enabled", Profile, bool, false)             \
    X(RW, M2UplPatientID, "M2UPL Patient ID", Profile, str, "")                           \
    X(RW, M2UplPatientName, "M2UPL Patient Name", Profile, str, "")                       \
    X(RW, M2UplStartKeyEnabled, "M2UPL Start Key Enabled", Profile, bool, false)          \
    X(RW, M2UplConfigByte, "M2UPL Config Byte", Profile, int, 2)                          \
    X(RW, M2UplSchedulerEnabled, "M2UPL Scheduler Enabled", Profile, bool, true)          \
    /* first-generation monitor programming (its asleep time is 11:00 on purpose) */      \
    X(RW, M1UplAwakeTime, "M1UPL Awake Time", Profile, dt, TimeOfDay(7, 0))               \
    X(RW, M1UplAsleepTime, "M1UPL Asleep Time", Profile, dt, TimeOfDay(11, 0))            \
    X(RW, M1UplAwakeInterval, "M1UPL Awake Interval", Profile, int, 20)                   \
    X(RW, M1UplAsleepInterval, "M1UPL Asleep Interval", Profile, int, 45)                 \
    X(RW, M1UplSpecialStart, "M1UPL Special Start", Profile, dt, TimeOfDay(0, 0))         \
    X(RW, M1UplSpecialEnd, "M1UPL Special End", Profile, dt, TimeOfDay(0, 0))             \
    X(RW, M1UplSpecialInterval, "M1UPL Special Interval", Profile, int, 0)                \
    X(RW, M1UplMaxPressure, "M1UPL Max Pressure", Profile, int, 220)                      \
    X(RW, M1UplDisplayEnabled, "M1UPL Display Enabled", Profile, bool, false)             \
    X(RW, M1UplPatientID, "M1UPL Patient ID", Profile, str, "")                           \
    X(RW, M1UplPatientName, "M1UPL Patient Name", Profile, str, "")                       \
    X(RW, M1UplTestHours, "M1UPL Test Hours", Profile, int, 24)                           \
    /* e-mail and exchange copies */                                                      \
    X(RW, SMTPServer, "SMTP Server", Profile, str, "")                                    \
    X(RW, SMTPFrom, "SMTP From", Profile, str, "")                                        \
    X(RW, SMTPTo, "SMTP To", Profile, str, "")                                            \
    X(RW, SMTPUserName, "SMTP User Name", Profile, str, "")                               \
    X(PROT, SMTPPassword, "SMTP Password", Profile, str, "")                              \
    X(RW, SMTPSubject, "SMTP Subject", Profile, str, "")                                  \
    X(RW, SMTPMessage, "SMTP Message", Profile, str, "")                                  \
    X(RW, SMTPAuthorize, "SMTP Authorize", Profile, bool, false)                          \
    /* the log-in on a connection without TLS: off unless the clinic turns it on */       \
    X(RW, SMTPAuthorizeWithoutTLS, "SMTP Authorize Without TLS", Profile, bool, false)    \
    X(RW, InternetConnection, "Internet Connection", Profile, int, 0)                     \
    /* default: DefaultExchangeKey(), overridable in section "Keys" */                    \
    X(PROT, EncryptionKey, "Encryption Key", Profile, str, "")                            \
    X(RW, IncludeKey, "Include Key", Profile, bool, true)

enum class ConfigAccess { RW, RO, PATH, PROT, LIST };
enum class ConfigSection { Defaults, Profile, ShowAgain };
enum class ConfigType { Int, Bool, Str, Time, List };

struct ConfigKeyInfo {
    std::string_view Accessor;  // the words after "Get" and "Set"
    std::string_view Key;
    ConfigAccess Access;
    ConfigSection Section;
    ConfigType Type;
    int32_t IntDefault = 0;  // int and bool
    std::string_view StrDefault;
    TDateTime TimeDefault = 0;

    constexpr bool HasSetter() const { return Access != ConfigAccess::RO; }
};

// The section text the generic operations take: "" means the current profile.
constexpr std::string_view SectionText(ConfigSection section) {
    switch (section) {
        case ConfigSection::Defaults:
            return "Defaults";
        case ConfigSection::ShowAgain:
            return "Show again";
        case ConfigSection::Profile:
            break;
    }
    return "";
}

namespace config_keys_detail {
constexpr ConfigKeyInfo Entry(std::string_view accessor, std::string_view key, ConfigAccess access,
                              ConfigSection section, ConfigType type, int32_t value) {
    return {accessor, key, access, section, type, value, {}, 0};
}
constexpr ConfigKeyInfo Entry(std::string_view accessor, std::string_view key, ConfigAccess access,
                              ConfigSection section, ConfigType type, bool value) {
    return {accessor, key, access, section, type, value ? 1 : 0, {}, 0};
}
constexpr ConfigKeyInfo Entry(std::string_view accessor, std::string_view key, ConfigAccess access,
                              ConfigSection section, ConfigType type, const char* value) {
    return {accessor, key, access, section, type, 0, value, 0};
}
constexpr ConfigKeyInfo Entry(std::string_view accessor, std::string_view key, ConfigAccess access,
                              ConfigSection section, ConfigType type, double value) {
    return {accessor, key, access, section, type, 0, {}, value};
}
}  // namespace config_keys_detail

#define QUELVIN_CFG_TYPE_ENUM_int ConfigType::Int
#define QUELVIN_CFG_TYPE_ENUM_bool ConfigType::Bool
#define QUELVIN_CFG_TYPE_ENUM_str ConfigType::Str
#define QUELVIN_CFG_TYPE_ENUM_dt ConfigType::Time
#define QUELVIN_CFG_TYPE_ENUM_list ConfigType::List
#define QUELVIN_CFG_CATALOGUE_ENTRY(access, Name, key, section, type, def)              \
    config_keys_detail::Entry(#Name, key, ConfigAccess::access, ConfigSection::section, \
                              QUELVIN_CFG_TYPE_ENUM_##type, def),

// Every key with an accessor of its own, in the order of the list above.
inline constexpr auto ConfigKeyCatalogue =
    std::to_array<ConfigKeyInfo>({QUELVIN_CONFIG_KEYS(QUELVIN_CFG_CATALOGUE_ENTRY)});

#undef QUELVIN_CFG_CATALOGUE_ENTRY
#undef QUELVIN_CFG_TYPE_ENUM_int
#undef QUELVIN_CFG_TYPE_ENUM_bool
#undef QUELVIN_CFG_TYPE_ENUM_str
#undef QUELVIN_CFG_TYPE_ENUM_dt
#undef QUELVIN_CFG_TYPE_ENUM_list

}  // namespace quelvin
