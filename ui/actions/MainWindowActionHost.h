#pragma once
// The command-file runner (clinic/actions/ActionRunner.h) in the main window: the window shows, exports,
// prints and downloads for it, on the program's study object, leases and settings.

namespace quelvin {

class TActionFile;
class TfrmMain;

// The action of `actionFile` run in `window`; what it raises passes on.
void RunWindowAction(TfrmMain& window, TActionFile& actionFile);
// The second-generation download of `actionFile` into its "Patient File"; always false.
bool DownloadWindowAction(TfrmMain& window, TActionFile& actionFile);

}  // namespace quelvin
