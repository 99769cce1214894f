#include "studyfile_lib/LibSetup.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/fs/Paths.h"
#include "core/fs/WholeFile.h"
#include "core/ini/IniFile.h"
#include "core/settings/ConfigKeysSection.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace quelvin::qvp {

namespace {

constexpr const char* kSettingsFileName = "quelcfg32.ini";

// Any object of the library tells dladdr which file it came from.
const char kAnchor = 0;

// The folder this library was loaded from, with its trailing "/"; empty when it cannot be told.
std::string LibraryFolder() {
    Dl_info info{};
    if (::dladdr(&kAnchor, &info) == 0 || info.dli_fname == nullptr) return {};
    return ExtractFilePath(info.dli_fname);
}

void ReadInstallationKeys() {
    const std::string folder = LibraryFolder();
    if (folder.empty()) return;
    const std::string path = folder + kSettingsFileName;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    try {
        TIniFile settings(path);
        const std::string section(KeysSection);
        BuiltInKeyValues keys;
        keys.FieldKey = settings.ReadString(section, std::string(FieldKeyName), "");
        keys.FieldIV = settings.ReadString(section, std::string(FieldIVName), "");
        keys.ExchangePassPhrase = settings.ReadString(section, std::string(ExchangePassPhraseName), "");
        SetBuiltInKeys(keys);
        explicit_bzero(keys.FieldKey.data(), keys.FieldKey.size());
        explicit_bzero(keys.FieldIV.data(), keys.FieldIV.size());
        explicit_bzero(keys.ExchangePassPhrase.data(), keys.ExchangePassPhrase.size());
    } catch (const std::exception&) {
        // The compiled defaults stay; the reason is the engine's, which never carries a value.
        LogFailure("load", "the settings file beside the library cannot be read; the default keys apply");
    }
}

}  // namespace

void StartLibrary() {
    static bool started = false;
    if (started) return;
    started = true;
    ReadInstallationKeys();
}

void LogFailure(std::string_view exportName, std::string_view message) noexcept {
    try {
        const char* path = std::getenv("QVP_DLL_LOG");
        if (path == nullptr || *path == '\0') return;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        char stamp[16] = "00:00:00";
        if (::localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
        std::string line = std::string(stamp) + " " + std::string(exportName) + ": " + std::string(message);
        for (char& c : line)
            if (c == '\r' || c == '\n') c = ' ';
        line += "\r\n";
        // Only the owner may read what the library reports about the host's files.
        (void)AppendLineToFile(path, line, FileKind::Private);
    } catch (...) {
        // A log that cannot be written never disturbs the host.
    }
}

}  // namespace quelvin::qvp
