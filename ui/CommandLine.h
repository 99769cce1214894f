#pragma once
// The program's command line: switch values ("/R:", "/P:", "/F:", "/A:") and the automation words.

#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

// The value of the first parameter that begins with `switchText` (letter case counts), with blanks at both
// ends removed; empty when no parameter begins with it. `params` are the parameters after the program name.
std::string ParamValue(const std::vector<std::string>& params, std::string_view switchText);

// The automation words, each after "-" or "/" in any letter case.
struct AutomationWords {
    bool Automation = false;  // "AUTOMATION" or "EMBEDDING": the main window stays hidden
    bool Register = false;    // "REGSERVER" or "UNREGSERVER": the program ends at once
};
AutomationWords FindAutomationWords(const std::vector<std::string>& params);

// The parameters of this run, set once by main().
void SetProgramParams(std::vector<std::string> params);
const std::vector<std::string>& ProgramParams();
// ParamValue over the parameters of this run.
std::string ParamValue(std::string_view switchText);

}  // namespace quelvin
