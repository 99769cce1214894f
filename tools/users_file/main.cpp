// qvp-users-file create PATH --admin NAME [--protection 0|1] [--minutes N] [--settings FILE] [--iterations N]
// qvp-users-file show PATH [--settings FILE]
//
// create: a users file with one administrator whose password is the default user password, so the first
// login makes them choose their own. An existing file is never replaced. show: the switch, the minutes and
// each user's name and level; never a password field. Names are taken and shown in UTF-8 and stored in the
// code page. --settings names the installation's settings file, whose section "Keys" may set the field key
// and IV and the default user password. --iterations (1 000 to 10 000 000; the program's count by default) is
// for test fixtures, which log in often: the program rehashes such an entry at its first login.

#include "clinic/users/PasswordFile.h"
#include "core/settings/ConfigFile.h"
#include "core/text/Cp1252.h"
#include "core/text/SysUtils.h"

#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

int Usage() {
    std::cerr << "usage: qvp-users-file create PATH --admin NAME [--protection 0|1] [--minutes N] "
                 "[--settings FILE] [--iterations N]\n"
                 "       qvp-users-file show PATH [--settings FILE]\n";
    return 2;
}

struct Options {
    std::string command;
    std::string path;
    std::optional<std::string> admin;
    bool protection = false;
    int minutes = -5;
    std::string settings;
    int iterations = kProgramHashIterations;
};

bool Parse(int argc, char** argv, Options& options) {
    if (argc < 3) return false;
    options.command = argv[1];
    options.path = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (arg == "--admin") {
            options.admin = value;
        } else if (arg == "--protection" && (value == "0" || value == "1")) {
            options.protection = value == "1";
        } else if (arg == "--minutes") {
            if (!TryStrToInt(value, options.minutes) || options.minutes < -9999 || options.minutes > 9999)
                return false;
        } else if (arg == "--iterations") {
            if (!TryStrToInt(value, options.iterations) || options.iterations < 1000 ||
                options.iterations > 10000000)
                return false;
        } else if (arg == "--settings") {
            options.settings = value;
        } else {
            return false;
        }
    }
    return options.command == "show" || (options.command == "create" && options.admin);
}

int Create(const Options& options, const std::string& defaultPassword) {
    struct stat st {};
    if (::lstat(options.path.c_str(), &st) == 0) {
        std::cerr << "qvp-users-file: " << options.path << " exists; it is not replaced\n";
        return 1;
    }
    const auto name = Utf8ToCp1252Strict(*options.admin);
    if (!name || !IsAcceptableUserName(*name)) {
        std::cerr << "qvp-users-file: the name cannot be stored in a users file\n";
        return 1;
    }
    PasswordFile file(options.path, options.iterations);
    file.PasswordsInUse = options.protection;
    file.AutoLogoffMinutes = options.minutes;
    file.AddUser(*name, defaultPassword, LoginLevel::Administrator);
    file.Save();
    std::cout << "written " << options.path << "\n";
    return 0;
}

int Show(const Options& options) {
    PasswordFile file(options.path);
    if (!file.Load()) {
        std::cerr << "qvp-users-file: " << options.path << " is not a users file of these keys\n";
        return 1;
    }
    std::cout << "protection " << (file.PasswordsInUse ? 1 : 0) << "\n";
    std::cout << "minutes " << file.AutoLogoffMinutes << "\n";
    std::string name;
    std::string field;
    LoginLevel level = LoginLevel::None;
    for (int i = 0; file.GetUser(i, name, level, field); ++i)
        std::cout << "user " << Cp1252ToUtf8(name) << "\t"
                  << (level == LoginLevel::Administrator ? "administrator" : "user") << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) return Usage();
    try {
        // Opening the settings installs the field key and IV of their section "Keys".
        TConfigFile config;
        if (!options.settings.empty()) config.Open(options.settings);
        if (options.command == "create") return Create(options, config.GetDefaultUserPassword());
        return Show(options);
    } catch (const std::exception& e) {
        std::cerr << "qvp-users-file: " << e.what() << "\n";
        return 1;
    }
}
