#pragma once
// A study file of the browser's tests: format 2 with its CRC, the patient's name and ID, `tests` tests of
// three readings each, closed again.

#include "core/studyfile/QuelvinProFile.h"

#include "support/StudyBuilder.h"

#include <string>

namespace browsertest {

inline std::string MakeStudy(const std::string& path, const std::string& patient, const std::string& id,
                             int tests) {
    quelvin::TQuelvinProFile maker;
    maker.SetWriteGuard({});
    maker.Open(path);
    quelvin::TQuelvinProPatientData data;
    data.Name = patient;
    data.ID = id;
    maker.SetPatientData(data);
    maker.SetFormat2Signature();
    maker.WriteFileCRC(0);
    for (int t = 0; t < tests; ++t)
        testsupport::SaveDownload(maker, path, 3, [](int i) { return testsupport::JuneReading(14, 8, i); });
    maker.Open("");
    return path;
}

}  // namespace browsertest
