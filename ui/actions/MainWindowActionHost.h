#pragma once
// The command-file runner (clinic/actions/ActionRunner.h) in the main window: the window shows, exports,
// prints and downloads for it, on the program's study object, leases and settings.

namespace quelvin {

class TActionFile;
class TfrmMain;

// The action of `actionFile` run in `window`; what it raises passes on.
void RunWindowAction(TfrmMain& window, TActionFile& actionFile);
// First-showing step 11: logs and runs the command file of "/A:" in `window`, writes code 6 for a run that
// raised, then closes the window unless "Automatic Close" says otherwise (a run that raised always closes).
void RunStartupActionFile(TfrmMain& window);

}  // namespace quelvin
