// The parts of the users file's plain text that need no file: levels, the header line, the name rule, and
// what start-up says about a file it loaded.
#include "clinic/users/PasswordFile.h"

#include "core/fs/ProgramFolder.h"
#include "core/text/Cp1252.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"

namespace quelvin {

namespace {

// Marks a deciphered text as this program's users file. Writing and checking use this one constant.
constexpr std::string_view kHeaderWord = "QvUsers";

int gDefaultHashIterations = kProgramHashIterations;

}  // namespace

LoginLevel LevelFromCode(std::string_view code) {
    if (code == "0") return LoginLevel::User;
    if (code == "1") return LoginLevel::Administrator;
    return LoginLevel::None;
}

std::string LevelToCode(LoginLevel level) {
    switch (level) {
        case LoginLevel::User:
            return "0";
        case LoginLevel::Administrator:
            return "1";
        default:
            return "9";
    }
}

std::string PasswordFileName() {
    return GetExeDir() + "_dedov.txt";
}

bool IsUserNameCharacter(char32_t codePoint) {
    // C0 controls, DEL and the C1 range (the code page's five undefined bytes map there).
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) return false;
    if (codePoint == U'%') return false;
    return Cp1252ByteOf(codePoint).has_value();
}

bool IsAcceptableUserName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!IsUserNameCharacter(Cp1252CodePoint(static_cast<unsigned char>(c)))) return false;
    return true;
}

int DefaultHashIterations() {
    return gDefaultHashIterations;
}

void SetDefaultHashIterations(int iterations) {
    gDefaultHashIterations = iterations;
}

bool ParseUsersFileHeader(std::string_view line, bool& passwordsInUse, int& autoLogoffMinutes) {
    if (line.empty()) return false;
    const std::size_t minutesLength = line.size() > 1 && line[1] == '-' ? 5 : 4;
    if (line.size() < 1 + minutesLength) return false;
    if (line.substr(1 + minutesLength) != kHeaderWord) return false;
    passwordsInUse = line.substr(0, 1) == "1";
    autoLogoffMinutes = StrToIntDef(line.substr(1, minutesLength), 0);
    return true;
}

std::vector<std::string> UsersFileWarnings(const PasswordFile& file) {
    std::vector<std::string> warnings;
    const std::vector<std::string> damaged = file.DamagedUsers();
    if (!damaged.empty()) {
        std::string names;
        for (const std::string& name : damaged) names += (names.empty() ? "" : ", ") + name;
        warnings.push_back(Format(UsersFileDamagedEntriesText, {file.FileName(), names}));
    }
    if (!file.HasUsableAdministrator())
        warnings.push_back(Format(UsersFileNoAdministratorText, {file.FileName()}));
    return warnings;
}

std::string FormatUsersFileHeader(bool passwordsInUse, int autoLogoffMinutes) {
    return std::string(passwordsInUse ? "1" : "0") + Format("%4.4d", {autoLogoffMinutes}) +
           std::string(kHeaderWord);
}

}  // namespace quelvin
