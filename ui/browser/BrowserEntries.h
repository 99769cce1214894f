#pragma once
// The program's patient-file browser of the main window.

namespace quelvin {

class TdlgSelectPatient;
class TfrmMain;

// The program's browser, made on first use as a child of `window` (its splitter hook on the window, its test
// question the window's services) and kept while the window lives.
TdlgSelectPatient& SelectPatientDialog(TfrmMain& window);

}  // namespace quelvin
