#pragma once
// What the main window's start-up keeps for the run outside the window: the language library it loaded and
// whether the run was asked to end.

namespace quelvin {

// The language library loaded by creation step 3 is freed (after the window is gone).
void ReleaseResourceLibrary();

// EndProgram was called: the run ends at once (FormActivate closes the window).
bool TerminationRequested();

// Whether the first showing is still to come (a program-wide flag, cleared by the first showing).
bool FirstShowingPending();

// The testing-mode word that text 1 is compared with.
inline constexpr const char* TestingModeWord = "Trial";

}  // namespace quelvin
