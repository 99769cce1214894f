#pragma once
// The study named by "/F:" on the command line, opened at the first showing: under its lease like any other
// open, so that showing it may rewrite statuses and the user may edit it; a file another program holds is
// refused as the patient-file browser refuses it.

#include <functional>
#include <string>

namespace quelvin {

// Nothing (false) unless `path` names an existing file. A file held elsewhere: text 509 with the path in a
// box, then `showStartPicture`; false. Otherwise `StudyFile()` opens test 1 under the file's lease (no
// calipers are loaded) and `show` shows it; true. What opening or showing raises passes to the caller; an
// open that raises (a wrong CRC) closes the study and frees its lease first.
bool OpenCommandLineStudy(const std::string& path, const std::function<void()>& show,
                          const std::function<void()>& showStartPicture);

}  // namespace quelvin
