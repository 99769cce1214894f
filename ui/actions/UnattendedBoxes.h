#pragma once
// A command-file run has nobody to answer a box. From main()'s preparation of the run until its action has
// ended, every box the program would show (the one seam of platform/MessageBoxes, the exception box
// included) is logged instead, "Command file - box not shown: <caption>: <text>", and answered as closed
// (2). The first such box's text becomes the run's result, code 6 "Action failed: " + the text, unless the
// run has already written a code of its own (a dialog's later code replaces it); the run then ends even
// when "Automatic Close" is 0, and a box met before the action began keeps the action from running.

namespace quelvin {

// Installs the guard when a command file is to run (CommandFileName() not empty); nothing otherwise.
void GuardBoxesInCommandFileRun();
// The action has ended and the window stays for a user: boxes show (or the responder before) again.
void EndBoxGuard();
// Whether a box was answered unseen in this run.
bool BoxAnsweredUnseen();
// Forgets the run (tests); the responder is not touched.
void ResetBoxGuard();

}  // namespace quelvin
