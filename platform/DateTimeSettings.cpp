/*
 * Finds a desktop's date-and-time settings program by walking PATH for each name in a fixed list,
 * then starts the first one found as a detached process. FindOnPath splits PATH on colons and
 * checks each folder with IsExecutableFile. FindDateTimeSettingsTool turns the first hit into a
 * tool that owns its argument strings.
 */
#include "platform/DateTimeSettings.h"

#include "core/runtime/Log.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace quelvin {

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a program counts; access checks execute permission for the
    // real user.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Empty entries of PATH would mean the current folder; a settings tool is never started from there.
std::optional<std::string> FindOnPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    const std::string_view folders(path);
    size_t start = 0;
    // The <= lets the entry after a trailing colon be seen. For "/usr/bin::/bin" the folders are
    // "/usr/bin", then "" (skipped), then "/bin".
    while (start <= folders.size()) {
        // When no colon remains, find gives npos, which min clamps to the end of the string.
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string_view folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            std::string candidate(folder);
            if (candidate.back() != '/') candidate += '/';
            candidate += program;
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

const std::vector<DateTimeToolName>& DateTimeSettingsTools() {
    // The list is built once, on the first call; the views point to string literals, which live
    // for the whole run.
    static const std::vector<DateTimeToolName> tools{
        {"gnome-control-center", {"datetime"}}, {"kcmshell6", {"kcm_clock"}},    {"kcmshell5", {"clock"}},
        {"cinnamon-settings", {"calendar"}},    {"xfce4-datetime-settings", {}},
    };
    return tools;
}

std::optional<DateTimeSettingsTool> FindDateTimeSettingsTool() {
    for (const DateTimeToolName& tool : DateTimeSettingsTools()) {
        if (std::optional<std::string> program = FindOnPath(tool.Program)) {
            DateTimeSettingsTool found{*program, {}};
            // The arguments are copied into owned strings, in the order the tool lists them.
            for (std::string_view argument : tool.Arguments) found.Arguments.emplace_back(argument);
            return found;
        }
    }
    return std::nullopt;
}

bool StartDateTimeSettings(const DateTimeSettingsTool& tool) {
    QStringList arguments;
    for (const std::string& argument : tool.Arguments) arguments << QString::fromStdString(argument);
    // decodeName turns the local 8-bit path back into the QString that Qt expects.
    const bool started = QProcess::startDetached(QFile::decodeName(tool.Program.c_str()), arguments);
    if (!started) LogInfo("Date and time settings - cannot start " + tool.Program);
    return started;
}

}  // namespace quelvin
