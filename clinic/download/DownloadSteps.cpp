/*
 * Window-free helpers of the download road: padding a text, picking the index file the splitter
 * should take apart by comparing its patient with the later rows, and remembering, then showing
 * again, the study on screen through the program's leases.
 */
#include "clinic/download/DownloadSteps.h"

#include "clinic/study/StudyAccess.h"
#include "core/studyfile/FileLease.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/SysUtils.h"

namespace quelvin {

std::string PadRight(std::string_view text, size_t width) {
    std::string padded(text);
    if (padded.size() < width) padded.append(width - padded.size(), ' ');
    return padded;
}

bool FindSplitCandidate(const TPatientFileList& list, std::string& fileName) {
    if (list.FileNames.empty()) return false;
    int32_t tests = 0;
    if (TryStrToInt(list.TestCounts[0], tests) && tests < 2) return false;
    for (size_t i = 1; i < list.FileNames.size(); ++i) {
        // Only the first row can be the candidate; a match on any later row chooses row 0's file,
        // not the matching one.
        if (list.Names[i] == list.Names[0] && list.IDs[i] == list.IDs[0]) {
            fileName = list.Folder + list.FileNames[0];
            return true;
        }
    }
    return false;
}

RememberedStudy RememberShownStudy(const TQuelvinProFile& shown) {
    RememberedStudy study;
    if (shown.IsOpen()) {
        study.FileName = shown.FileName();
        study.Test = shown.TestNumber();
    }
    return study;
}

void ReopenShownStudy(const RememberedStudy& study, TQuelvinProFile& shown) {
    if (study.FileName.empty()) {
        shown.Open("");
        return;
    }
    // Checking Valid() as well as Names keeps a lease that has lapsed from reopening the file for
    // editing.
    const TFileLease* current = TFileLease::Current();
    if (current != nullptr && current->Valid() && current->Names(study.FileName))
        TheStudyAccess().OpenForEdit(study.FileName, study.Test);
    else
        TheStudyAccess().OpenReadOnly(study.FileName, study.Test);
}

}  // namespace quelvin
