#pragma once
// The readings both readings tests show (the view alone and on the main window), and a comment as the file
// holds it.

#include "core/studyfile/QuelvinProFile.h"

#include "support/StudyBuilder.h"

#include <string>
#include <vector>

namespace readingstest {

// Statuses 0, 0, 1, 2 (no pressure), 3 (event), 0, then two valid ones.
inline std::vector<quelvin::TBPRec> Readings() {
    using testsupport::JuneReading;
    return {JuneReading(3, 8, 0),
            JuneReading(3, 8, 30, 125, 82, 71),
            JuneReading(3, 9, 0, 131, 85, 72, quelvin::bpsExcluded),
            JuneReading(3, 9, 30, 0, 0, 0, quelvin::bpsNoBloodPressure),
            JuneReading(3, 10, 0, 0, 0, 0, quelvin::bpsEventMarker),
            JuneReading(3, 10, 30, 118, 77, 66),
            JuneReading(3, 11, 0, 121, 78, 67),
            JuneReading(3, 11, 30, 122, 79, 68)};
}

inline std::string FileComment(const std::string& path, int32_t n) {
    quelvin::TQuelvinProFile file;
    file.Open(path);
    file.SetTestNumber(1);
    return file.GetReadingComment(n);
}

}  // namespace readingstest
