#pragma once
// The logged-on user's registry: key paths such as "Software\Quelvin\Quelvin Pro\Settings" map to groups of
// one settings file in the user's configuration folder ("~/.config/Quelvin/Quelvin Pro.ini" by default),
// values keep their names. Every part of the program that reads or writes the user's registry uses this.

#include <QSettings>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quelvin {

// The fixed names of the file: organisation and application.
inline constexpr const char* UserRegistryOrganization = "Quelvin";
inline constexpr const char* UserRegistryApplication = "Quelvin Pro";

class TUserRegistry {
public:
    TUserRegistry();

    // The group a key path stands for: "\" and "/" both separate, empty parts are dropped.
    static QString GroupOf(std::string_view keyPath);

    // Selects the key; false when it does not exist and `create` is false (nothing is selected then).
    bool OpenKey(std::string_view keyPath, bool create);
    void CloseKey();
    bool KeyExists(std::string_view keyPath);
    bool ValueExists(std::string_view name);
    // Texts are the installation's code-page bytes; a missing value gives the default.
    std::string ReadString(std::string_view name, const std::string& defaultValue = {});
    void WriteString(std::string_view name, const std::string& value);
    int32_t ReadInteger(std::string_view name, int32_t defaultValue = 0);
    void WriteInteger(std::string_view name, int32_t value);
    void DeleteValue(std::string_view name);
    // Writes what is pending to the file now (also done when the object goes).
    void Flush();
    // The settings file's path.
    QString FileName() const;

private:
    QString Key(std::string_view name) const;
    // Makes the file (and its folder) as the user's own when missing, before anything is written to it.
    void MakeFileBeforeWriting() const;

    std::unique_ptr<QSettings> settings_;
    QString group_;
    bool open_ = false;
};

}  // namespace quelvin
