#pragma once
// The start-up's failure texts. They are fixed in the program, not taken from the language library, because
// the library may be what is missing.

namespace quelvin::startup {

inline constexpr const char* ExpectedResourceVersion = "3.4.2";
inline constexpr const char* ResourceFileNotFound = "Resource file %s not found!";
inline constexpr const char* WrongResourceVersion = "Wrong resource file version: Expected: %s Actual: %s";
inline constexpr const char* WrongM2DllVersion = "Wrong M2 DLL file version: Expected: %s Actual: %s";
// The warning boxes' caption.
inline constexpr const char* FailureCaption = "Quelvin Pro";

}  // namespace quelvin::startup
