#pragma once
// Numbered texts of the language library. Until the library is wired in, they come from a replaceable text
// source; the program installs the library's table, tests install their own.

#include <functional>
#include <string>

namespace quelvin {

// Answers the text of a number; an empty text stands for a missing one.
using TResourceTextSource = std::function<std::string(int number)>;

// Process-wide; an empty function (the default) makes every text empty.
void SetResourceTextSource(TResourceTextSource source);

// Text N, empty on any failure (no source, number 0, number missing, the source raised).
void GetResourceString(int number, std::string& text);
std::string GetResourceString(int number);

}  // namespace quelvin
