// The first showing's step that runs the command file in the main window and closes the window afterwards.
#include "core/commandfile/ActionFile.h"
#include "core/text/Format.h"
#include "platform/TerminationSignals.h"
#include "ui/MainWindow.h"
#include "ui/actions/CommandFileStart.h"
#include "ui/actions/MainWindowActionHost.h"
#include "ui/actions/UnattendedBoxes.h"

#include <QCoreApplication>

namespace quelvin {

void RunStartupActionFile(TfrmMain& window) {
    const std::string& name = CommandFileName();
    if (name.empty()) return;
    window.Log("action file specified: " + name);
    // A run that raised is reported to the caller and ends the program: nothing is left half done on screen
    // for an operator who is not there.
    auto failed = [&window](const std::string& message) {
        window.Log(Format("Action failed: %s", {message}));
        if (!ActionFile) return;
        try {
            ActionFile->SetResultCode(arActionFailed);
            ActionFile->SetResultText(ActionFailedText + message);
        } catch (const std::exception& error) {
            window.Log(std::string("Result file not written: ") + error.what());
        }
    };
    bool closeAfter = true;
    if (!CommandFileFailure().empty()) {
        failed(CommandFileFailure());
    } else if (ActionFile && !ActionFile->Refusal().empty()) {
        failed(ActionFile->Refusal());
    } else if (TerminationSignals::Caught()) {
        // Closed from outside before the action began: nothing of it starts.
        window.Log("action file not run: the program is closing");
    } else if (BoxAnsweredUnseen()) {
        // A box met nobody before the action began (the "/F:" study in use, say): its text is the run's
        // result, and an action run after it would write its output under that failure.
        window.Log("action file not run: a box was answered by nobody");
    } else {
        try {
            if (ActionFile) RunWindowAction(window, *ActionFile);
            // A run that met a box ends: what the box asked was answered by nobody.
            closeAfter = ActionFile->GetAutomaticClose() || BoxAnsweredUnseen();
        } catch (const std::exception& error) {
            failed(error.what());
        } catch (...) {
            failed("unknown error");
        }
    }
    if (!closeAfter) {
        // The window stays for a user, who sees the boxes from now on.
        EndBoxGuard();
        return;
    }
    // The window may never have been shown on a platform without windows: the loop is ended as well.
    window.close();
    QCoreApplication::quit();
}

}  // namespace quelvin
