#pragma once
// The command file of a run ("/A:"), as main() prepares it before the program's creation steps, and what a
// second instance writes for its caller. Nothing of it happens in automation mode.

#include <string>
#include <vector>

namespace quelvin {

// When "/A:" names an existing file: makes ActionFile (a file that cannot be read is kept as a failure for
// the first showing), protects the files the program holds from its result file, and empties the result
// file so that no earlier run's result is left for the caller. A failed emptying is logged.
void PrepareCommandFile(const std::vector<std::string>& params, bool automation);

// A second instance: when "/A:" names a command file with a result file, code 3 "Another instance is
// running." is written there. Nothing else: no log, no settings written.
void AnswerAsSecondInstance(const std::vector<std::string>& params, bool automation);

// For the first showing: the command file's name ("" when none is to run) and, when it could not be read,
// the reason.
const std::string& CommandFileName();
const std::string& CommandFileFailure();
// What "/A:" names when nothing (or no regular file) stands there, as given; "" otherwise and in automation
// mode. Such a run logs CommandFileMissingLine and ends with kExitCommandFileMissing before any window: a
// caller waiting for the program must not wait for a window nobody will close.
const std::string& MissingCommandFile();
// The same question for a second instance, which keeps no state.
bool CommandFileMissing(const std::vector<std::string>& params, bool automation);
inline constexpr const char* CommandFileNotFoundText = "Command file not found: ";
inline constexpr int kExitCommandFileMissing = 2;
// CommandFileNotFoundText and the file's absolute path.
std::string CommandFileMissingLine(const std::string& name);
// Forgets all three (tests).
void ResetCommandFileStart();

}  // namespace quelvin
