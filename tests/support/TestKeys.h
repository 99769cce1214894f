#pragma once
// The built-in keys the tests install in place of the compiled ones, so that no expected value depends on
// an installation's keys. SetBuiltInKeys({}) puts the compiled ones back.

#include "core/crypto/BuiltInKeys.h"

namespace testsupport {

inline void InstallTestKeys() {
    quelvin::SetBuiltInKeys({"abcde", "wxyz", "abcdefghijklm01"});
}

}  // namespace testsupport
