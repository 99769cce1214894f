#pragma once
// What stands under a study file's name before anything opens it: a study, nothing (in a folder that exists
// or not), or something that is no study. Opening a missing file gives an empty study and a file of another
// kind reads as one without tests, so a caller that reads a study asks here first and names the cause.

#include <string>

namespace quelvin {

enum class StudyFileState {
    Study,          // a regular file holding at least one section of the study format
    FileMissing,    // nothing under the name; its folder exists
    FolderMissing,  // the folder the name lies in does not exist (or is no folder)
    Empty,          // a regular file of no bytes
    NotAStudy,      // a folder or other non-file under the name, or a file without any study section
    Unreadable,     // a regular file that cannot be read (the reason in `detail`)
};

// Looks at `path` (reads it when it is a regular file). `detail`, when given, receives the system's reason
// for Unreadable and is emptied otherwise. Never raises.
StudyFileState CheckStudyFile(const std::string& path, std::string* detail = nullptr);

// Whether `text` holds a section line of the study format ("QUELVIN PRO", "PATIENT DATA", "TEST n" or
// "DIAGNOSTICS n", letter case aside), read as the ini engine reads section lines.
bool HoldsStudySection(const std::string& text);

// The fixed English texts that name the cause (the calling program of a command file reads them); each %s
// is the file's path as given (a Format pattern).
inline constexpr const char* StudyFileMissingText = "Patient file not found: %s";
inline constexpr const char* StudyFolderMissingText = "Folder of patient file not found: %s";
inline constexpr const char* NotAStudyFileText = "Patient file is not a study file: %s";
// The path, then the system's reason.
inline constexpr const char* StudyFileUnreadableText = "Patient file cannot be read: %s: %s";
// A study without any test: nothing to open, export or print.
inline constexpr const char* StudyWithoutTestText = "Patient file holds no test: %s";

// The text for `state` (empty for Study); Empty reads as NotAStudy.
std::string StudyFileStateText(StudyFileState state, const std::string& path, const std::string& detail = {});

}  // namespace quelvin
