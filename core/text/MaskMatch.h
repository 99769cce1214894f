#pragma once
// File-mask matching on bytes of the installation's code page: "*" any run (also none), "?" exactly one
// character, every other character literal ("[" and "]" too: there are no sets), letters compared without
// regard to case through the Windows-1252 fold. Used for the medications search and the file masks of the
// patient-file browser. No regular expression is ever built from the text.

#include <string_view>

namespace quelvin {

bool MaskMatch(std::string_view text, std::string_view mask);

}  // namespace quelvin
