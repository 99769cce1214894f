#pragma once
// Ending the open modal dialogs when the program must close whatever the user is doing.

namespace quelvin {

// Ends every open modal dialog with `result`, innermost first, without its own close questions (done(), not
// reject()); a modal window that is no dialog is closed. Each dialog's exec() returns once the event loop
// runs again.
void CloseModalDialogs(int result);

}  // namespace quelvin
