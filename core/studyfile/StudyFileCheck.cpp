/*
 * Classifies a path before it is opened as a study. A stat call first tells a missing file apart
 * from a missing folder and from other failures. The whole file is then read, and it counts as a
 * study when any line is a section header with one of the study file's section names.
 * StudyFileStateText turns the resulting state into the message shown, adding the path and, for
 * Unreadable, the system error text. The detail string is cleared on entry and is filled only when
 * the state is Unreadable.
 */
#include "core/studyfile/StudyFileCheck.h"

#include "core/fs/Paths.h"
#include "core/fs/WholeFile.h"
#include "core/ini/IniDocument.h"
#include "core/studyfile/StudyFileFormat.h"
#include "core/text/Format.h"
#include "core/text/Lines.h"
#include "core/text/SameText.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace quelvin {

namespace {

using namespace studyfile;

// "<prefix>n" with n one or more decimal digits, the prefix in any letter case.
bool IsNumberedSection(std::string_view name, const std::string& prefix) {
    // The name must be longer than the prefix, so at least one digit follows it: with prefix "P",
    // "p12" matches, while "P" and "P1a" do not.
    if (name.size() <= prefix.size() || !SameTextNoCase(name.substr(0, prefix.size()), prefix)) return false;
    const std::string_view digits = name.substr(prefix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsStudySectionName(std::string_view name) {
    return SameTextNoCase(name, HeaderSection) || SameTextNoCase(name, PatientSection) ||
           IsNumberedSection(name, TestSectionPrefix) || IsNumberedSection(name, DiagnosticsSectionPrefix);
}

}  // namespace

// One matching section header is enough, and nothing after it is examined; a header whose name is
// not a study section does not count.
bool HoldsStudySection(const std::string& text) {
    std::string name;
    for (const std::string_view line : Lines(text))
        if (ParseIniSectionLine(line, name) && IsStudySectionName(name)) return true;
    return false;
}

StudyFileState CheckStudyFile(const std::string& path, std::string* detail) {
    if (detail != nullptr) detail->clear();
    struct stat st {};
    // Only ENOENT and ENOTDIR lead on to the folder check; any other stat failure is Unreadable,
    // with strerror(errno) put into detail.
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            if (detail != nullptr) *detail = std::strerror(errno);
            return StudyFileState::Unreadable;
        }
        struct stat folder {};
        const std::string folderPath = FolderOf(path);
        if (::stat(folderPath.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
            return StudyFileState::FolderMissing;
        return StudyFileState::FileMissing;
    }
    if (!S_ISREG(st.st_mode)) return StudyFileState::NotAStudy;
    // Emptiness is tested both from the stat size and from the bytes read, because the file can
    // change between the two calls.
    if (st.st_size == 0) return StudyFileState::Empty;
    std::string bytes;
    if (const int error = ReadWholeFileAt(path, bytes); error != 0) {
        if (detail != nullptr) *detail = std::strerror(error);
        return StudyFileState::Unreadable;
    }
    if (bytes.empty()) return StudyFileState::Empty;
    return HoldsStudySection(bytes) ? StudyFileState::Study : StudyFileState::NotAStudy;
}

std::string StudyFileStateText(StudyFileState state, const std::string& path, const std::string& detail) {
    switch (state) {
        case StudyFileState::Study:
            return {};
        case StudyFileState::FileMissing:
            return Format(StudyFileMissingText, {path});
        case StudyFileState::FolderMissing:
            return Format(StudyFolderMissingText, {path});
        case StudyFileState::Empty:
        // An empty file gets the same message as a file that holds no study section.
        case StudyFileState::NotAStudy:
            return Format(NotAStudyFileText, {path});
        case StudyFileState::Unreadable:
            return Format(StudyFileUnreadableText, {path, detail});
    }
    return {};
}

}  // namespace quelvin
