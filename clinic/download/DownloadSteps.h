#pragma once
// The download road's steps that need no window: the file of the patient index that the study splitter should
// take apart, and the shown study remembered before a download and shown again when the readings are given
// up.

#include "core/studyfile/PatientFileList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quelvin {

class TQuelvinProFile;

// `text` with blanks appended up to `width` bytes; longer texts stay as they are.
std::string PadRight(std::string_view text, size_t width);

// The first file of `list` when it holds two tests or more (a count that is no number counts as two or more)
// and a later file has its patient name and ID: true with that file's full name.
bool FindSplitCandidate(const TPatientFileList& list, std::string& fileName);

struct RememberedStudy {
    std::string FileName;  // empty: no study was shown
    int32_t Test = 1;
};

// The file and test `shown` is on (none when it is closed).
RememberedStudy RememberShownStudy(const TQuelvinProFile& shown);
// Shows `study` in `shown` again through the program's leases (StudyAccess opens the program's study object,
// which `shown` is): under the current lease when that lease names its file (the road never gave it away),
// read-only otherwise; an empty name closes `shown`.
void ReopenShownStudy(const RememberedStudy& study, TQuelvinProFile& shown);

}  // namespace quelvin
