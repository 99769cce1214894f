#pragma once
// The program's main(): the application object, the program-wide objects, the single-instance rule, the
// signals, the main window and its shutdown, in that order.

namespace quelvin::ui {

// Runs the whole program and gives its exit status.
int ProgramMain(int argc, char** argv);

}  // namespace quelvin::ui
