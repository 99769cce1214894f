#pragma once
// Converting a file of the older product into a new study file beside it.

#include "studyfile_lib/LibStudyFile.h"

#include <string>

namespace quelvin::qvp {

// Opens `file` on oldPath + ".qvp", then while that name exists on oldPath + "." + n + ".qvp" for n = 1, 2,
// ... (each existing candidate is opened; one that cannot be, such as a wrong CRC, is skipped and said in
// the failure log), and imports the old file into the first free name as its first test, with the file CRC,
// in one commit: on failure no file is created. The object stays open on that name.
void ConvertOldFile(QuelvinProLibFile& file, const std::string& oldPath);

}  // namespace quelvin::qvp
