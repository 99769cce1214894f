#pragma once
// The browser's entries of the main window's table.

namespace quelvin {

struct MainWindowEntries;
class TdlgSelectPatient;
class TfrmMain;

// The program's browser, made on first use as a child of `window` (its splitter hook on the window) and
// kept while the window lives.
TdlgSelectPatient& SelectPatientDialog(TfrmMain& window);

// Sets OpenPatientFile and SelectPatientFiles.
void RegisterBrowserEntries(MainWindowEntries& entries);

}  // namespace quelvin
