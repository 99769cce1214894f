// The settings file beyond the ini engine: any bytes opened as "quelcfg32.ini" by TConfigFile, then every
// typed getter of the catalogue, the lists, colours, export and GDT options, report formats, the night, the
// folders and the protected values, for "Defaults" and for the first profiles the file names; then a few
// writes read back.

#include "FuzzSupport.h"

#include "core/settings/ConfigFile.h"
#include "core/text/EntryName.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quelvin;
using fuzzsupport::Fail;
using fuzzsupport::Try;

namespace {

constexpr std::size_t kMaxProfiles = 3;

#define FUZZ_GET_RW(Name) Try([&] { config.Get##Name(); });
#define FUZZ_GET_RO(Name) FUZZ_GET_RW(Name)
#define FUZZ_GET_PATH(Name)
#define FUZZ_GET_PROT(Name)
#define FUZZ_GET_LIST(Name)
#define FUZZ_GET(access, Name, key, section, type, def) FUZZ_GET_##access(Name)

void ReadEverything(TConfigFile& config) {
    QUELVIN_CONFIG_KEYS(FUZZ_GET)

    for (const auto get :
         {&TConfigFile::GetPatientFilePath, &TConfigFile::GetPreviousPath, &TConfigFile::GetPDFPath})
        Try([&] {
            if (!(config.*get)().ends_with("/")) Fail("a folder setting without its trailing /");
        });
    Try([&] {
        int fromHour = 0, fromMinute = 0, toHour = 0, toMinute = 0;
        config.GetSleepHours(fromHour, fromMinute, toHour, toMinute);
        for (const int hour : {fromHour, toHour})
            if (hour < 0 || hour > 23) Fail("a night hour out of range");
        for (const int minute : {fromMinute, toMinute})
            if (minute < 0 || minute > 59) Fail("a night minute out of range");
        TDateTime awake = 0, asleep = 0;
        config.GetSleepTimes(awake, asleep);
        if (!(awake >= 0 && awake < 1 && asleep >= 0 && asleep < 1)) Fail("a night time is no time of day");
    });
    Try([&] { config.GetSMTPPassword(); });
    Try([&] { config.GetEncryptionKey(); });
    Try([&] { config.EncryptionKeyIsDefault(); });
    Try([&] { config.GetDefaultUserPassword(); });
    Try([&] {
        std::vector<std::string> list;
        config.get_list("Comments", list);
        config.GetComments(config.CurrentConfig(), list);
        if (list.size() > static_cast<std::size_t>(TNewINIFile::MaxListCount))
            Fail("a list longer than its cap");
    });
    Try([&] {
        std::vector<std::string> names;
        config.GetReportFormatNames(names);
        TReportFormat format;
        for (std::size_t i = 0; i < std::min<std::size_t>(names.size(), 4); ++i)
            config.ReadReportFormat(names[i], format);
    });
    Try([&] {
        TGraphColors colors{};
        config.GetGraphColors(colors);
    });
    Try([&] {
        TExportOptions options;
        config.GetExportOptions(options);
    });
    Try([&] {
        GdtExportParams params;
        config.GetGDTParams(params);
    });
}

// Values written through the settings read back as written. The protected values are typed text: a value
// holding a control character reads as damaged, by design.
void WriteAndReadBack(TConfigFile& config, std::string_view text) {
    std::string value;
    for (const char c : text.substr(0, 64))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) value += c;
    Try([&] {
        config.SetSMTPPassword(value);
        const auto back = config.GetSMTPPassword();
        if (!back || *back != value) Fail("the SMTP password does not read back");
    });
    Try([&] {
        if (!config.SetEncryptionKey(value)) {
            if (!value.empty()) Fail("a key that is not empty was refused");
            return;
        }
        const auto back = config.GetEncryptionKey();
        if (!back || *back != value) Fail("the encryption key does not read back");
    });
    Try([&] {
        // A name as the report-format editor makes it from typed text.
        const std::string name = UniqueEntryName(value, "Report", {});
        TReportFormat format;
        format.Name = name;
        format.Titles[0] = name;
        format.PageFlags[3] = true;
        format.GraphType = 2;
        if (!config.WriteReportFormat(name, format)) Fail("an editor's name was refused");
        TReportFormat back;
        if (!config.ReadReportFormat(name, back) || back.PageFlags != format.PageFlags ||
            back.GraphType != format.GraphType || back.Titles[0] != format.Titles[0])
            Fail("a report format does not read back");
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::InstallFuzzEnvironment();
    const std::string path = fuzzsupport::WriteScratch(ConfigFileName, data, size);

    TConfigFile config;
    Try([&] { config.Open(path); });
    if (config.IsOpen()) {
        std::vector<std::string> names;
        {
            // Reads only: the batch spares the check of the file before each read.
            std::optional<IniBatch> batch;
            Try([&] { batch.emplace(config.the_file()); });
            ReadEverything(config);
            Try([&] { names = config.GetConfigNames(); });
            for (std::size_t i = 0; i < std::min(names.size(), kMaxProfiles); ++i) {
                if (!config.SelectConfig(names[i])) {
                    if (IsValidProfileName(names[i])) Fail("a valid profile name was refused");
                    continue;
                }
                if (config.CurrentConfig() != names[i]) Fail("the selected profile is another");
                ReadEverything(config);
            }
        }
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        WriteAndReadBack(config, text.substr(size / 2));
    }
    // Opening installed the keys of the file's section "Keys": the next input starts from the fixed ones.
    fuzzsupport::ResetKeys();
    return 0;
}
