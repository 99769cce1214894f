#pragma once
// The browser's and the new-file-name dialog's entries of the main window's table.

namespace quelvin {

struct MainWindowEntries;
class TdlgSelectPatient;
class TfrmMain;

// The program's browser, made on first use as a child of `window` (its splitter hook on the window) and
// kept while the window lives.
TdlgSelectPatient& SelectPatientDialog(TfrmMain& window);

// Sets OpenPatientFile, PickPatientFile, SelectPatientFiles and AskPatientFileName.
void RegisterBrowserEntries(MainWindowEntries& entries);

}  // namespace quelvin
