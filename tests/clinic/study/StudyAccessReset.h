#pragma once
// Undoes what a study test installs in the program's globals (the test keys, the study access's write
// guards) and closes the program's studies, so that the next test starts from the program's defaults.

#include "clinic/study/StudyAccess.h"
#include "core/crypto/BuiltInKeys.h"
#include "core/studyfile/QuelvinProFile.h"

namespace testsupport {

inline void ResetStudyAccess() {
    quelvin::TheStudyAccess().Close();
    quelvin::TQuelvinProFile::SetDefaultWriteGuard({});
    quelvin::StudyFile().SetWriteGuard({});
    quelvin::ComparisonStudyFile().SetWriteGuard({});
    quelvin::SetBuiltInKeys({});
}

}  // namespace testsupport
