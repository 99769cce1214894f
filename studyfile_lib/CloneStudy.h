#pragma once
// Copying one test of a study file into a new test of another (or the same) study file.

#include "studyfile_lib/LibStudyFile.h"

namespace quelvin::qvp {

// Copies the source's current test into a new test of the destination, which becomes its current test, and
// signs and saves the destination, all in one commit: on any failure the destination file is unchanged. The
// source is read whole before anything is written, so source and destination may be one object (a copy within
// its file) or two objects on one file. Both must be open; a source test that does not exist fails.
void CloneStudy(QuelvinProLibFile& source, QuelvinProLibFile& destination, bool clearDemographics,
                bool leaveNotes);

}  // namespace quelvin::qvp
