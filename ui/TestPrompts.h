#pragma once
// A test facility of the program (see ui/README.md): with QUELVIN_TEST_PROMPTS naming a file of answers,
// no message box is shown; each is answered from that file in order and written to "<name>.seen".

#include <string>

namespace quelvin {

// Installs the responder when the variable names a file; false otherwise (boxes are shown as usual).
bool InstallTestPromptsFromEnvironment();

// The same for a given answers file.
void InstallTestPrompts(const std::string& answersFile);

}  // namespace quelvin
