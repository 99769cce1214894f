/*
 * Replaces the program's message responder while a command file runs, so a box is logged and
 * answered as closed instead of shown. Three file-wide globals hold the state: whether the guard
 * is installed, whether any box was answered, and the responder the guard displaced.
 * GuardBoxesInCommandFileRun must come before EndBoxGuard, which puts the displaced responder
 * back. ResetBoxGuard clears all three without touching whichever responder is installed.
 */
#include "ui/actions/UnattendedBoxes.h"

#include "core/commandfile/ActionFile.h"
#include "core/runtime/Log.h"
#include "platform/MessageBoxes.h"
#include "platform/TextCodec.h"
#include "ui/actions/CommandFileStart.h"

#include <string>

namespace quelvin {

namespace {

bool gGuarded = false;
bool gAnsweredUnseen = false;
// Holds a value only while guarded; EndBoxGuard moves it back out and empties it.
MessageResponder gBefore;

// One line: the box's line breaks become blanks, and the blanks around it go.
std::string OneLine(const QString& text) {
    std::string line = ToCp1252(text.simplified());
    return line;
}

int AnswerUnseen(const MessageRequest& request) {
    const std::string caption = OneLine(request.Caption);
    const std::string text = OneLine(request.Text);
    LogInfo("Command file - box not shown: " + (caption.empty() ? text : caption + ": " + text));
    // Only the first unseen box can write the result; every later one is only logged.
    if (!gAnsweredUnseen) {
        gAnsweredUnseen = true;
        // A code the run already wrote is kept, and a failed write is logged rather than thrown
        // back into the box call.
        if (ActionFile && !ActionFile->ResultCodeWritten()) {
            try {
                ActionFile->SetResultCode(arActionFailed);
                ActionFile->SetResultText(ActionFailedText + text);
            } catch (const std::exception& error) {
                LogInfo(std::string("Result file not written: ") + error.what());
            }
        }
    }
    return 2;
}

}  // namespace

void GuardBoxesInCommandFileRun() {
    // A second call returns here, so gBefore is never overwritten with AnswerUnseen itself, which
    // would leave EndBoxGuard nothing real to restore.
    if (gGuarded || CommandFileName().empty()) return;
    gBefore = CurrentMessageResponder();
    SetMessageResponder(AnswerUnseen);
    gGuarded = true;
}

void EndBoxGuard() {
    if (!gGuarded) return;
    SetMessageResponder(std::move(gBefore));
    gBefore = {};
    gGuarded = false;
}

bool BoxAnsweredUnseen() {
    return gAnsweredUnseen;
}

void ResetBoxGuard() {
    gGuarded = false;
    gAnsweredUnseen = false;
    gBefore = {};
}

}  // namespace quelvin
