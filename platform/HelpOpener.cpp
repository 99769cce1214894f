/*
 * Maps a help file and a topic to the path of an HTML page, and wraps a URL opener so that any
 * failure to open, thrown or returned, ends in a log line.
 */
#include "platform/HelpOpener.h"

#include "core/runtime/Log.h"

#include <QDesktopServices>

#include <sys/stat.h>

namespace quelvin {
namespace {

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string HelpPagePath(const std::string& helpFile, const std::string& topic) {
    std::string folder = helpFile;
    const size_t slash = folder.rfind('/');
    const size_t dot = folder.rfind('.');
    // Only a dot after the last slash is an extension: "/x/Help.chm" becomes "/x/Help", while
    // "/a.b/Help" is kept whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) folder.resize(dot);
    std::string page = topic;
    for (char& c : page)
        if (c == '\\') c = '/';
    while (!page.empty() && page.front() == '/') page.erase(0, 1);
    // A topic never leaves the help folder.
    const bool escapes = page.find("..") != std::string::npos;
    const std::string path = folder + "/" + page;
    // Any "..", even inside "a..htm", falls back to the index; so do an empty topic and a topic
    // naming a folder, since IsFile wants a regular file.
    if (!escapes && !page.empty() && IsFile(path)) return path;
    return folder + "/index.htm";
}

THelpSystem::Opener MakeHelpOpener(std::function<bool(const QUrl&)> open) {
    if (!open) open = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return [open](const std::string& helpFile, const std::string& topic) {
        const std::string page = HelpPagePath(helpFile, topic);
        bool opened = false;
        try {
            opened = open(QUrl::fromLocalFile(QString::fromStdString(page)));
        } catch (...) {
            opened = false;
        }
        if (!opened) LogInfo("Help - cannot open " + page);
    };
}

}  // namespace quelvin
