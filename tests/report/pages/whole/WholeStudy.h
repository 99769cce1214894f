#pragma once
// The study of a whole report, made through the core as a download and a review leave it: tests of N
// readings every 5 minutes from 08:00, every tenth one excluded, a diary comment on every twelfth, the test's
// comments, medications, interpretation and physicians, three calipers over its thirds; a comparison test of
// one day before it; settings with white-coat analysis and AASI on and a format that prints all ten pages.
// Shared by the whole-report tests and the report benchmark (no test framework here).

#include "core/settings/ConfigFile.h"
#include "core/studyfile/Calipers.h"
#include "core/studyfile/QuelvinProFile.h"

#include "support/StudyBuilder.h"

#include <string>
#include <vector>

namespace wholereport {

inline constexpr int kStepMinutes = 5;
inline constexpr int kExcludedEvery = 10;
inline constexpr int kCommentEvery = 12;
inline constexpr int kCalipers = 3;
inline constexpr int kComparisonReadings = 24 * 60 / kStepMinutes;

// Reading `i` (from 1) of a test that starts at 08:00 on June `day`, 2005.
inline quelvin::TBPRec Reading(int i, int day) {
    quelvin::TBPRec r = testsupport::VariedReading(i - 1, day, kStepMinutes);
    if (i % kExcludedEvery == 0) r.Status = quelvin::bpsExcluded;
    return r;
}

// Appends a test of `n` readings from June `day` to the study at `path` (made when missing); its number.
inline int AddTest(const std::string& path, int n, int day) {
    quelvin::TQuelvinProFile file;
    file.Open(path);
    testsupport::SaveDownload(file, path, n, [day](int i) { return Reading(i, day); });
    const int test = file.TestNumber();
    auto batch = file.Batch();
    quelvin::TQuelvinProPatientData patient = file.GetPatientData();
    patient.Name = "Whole Report Patient";
    patient.ID = "WR-1560";
    patient.Birthday = "04/12/1950";
    patient.Address[0] = "12 Long Road";
    patient.Address[1] = "Springfield";
    patient.Phone = "555-0100";
    patient.Gender = "F";
    patient.Height = "170";
    patient.Weight = "68";
    file.SetPatientData(patient);
    for (int i = kCommentEvery; i <= n; i += kCommentEvery)
        file.SetReadingComment(i, "Diary entry " + std::to_string(i));
    file.SetComments({"Wore the monitor through the whole study.", "Slept poorly on the second night."});
    file.SetMedications({"Lisinopril 10 mg mornings", "Aspirin 81 mg"});
    file.SetClinicalInterp({"Daytime pressures above the limits; nocturnal dip preserved."});
    file.SetReferringPhysician("Dr. Referring");
    file.SetInterpretingPhysician("Dr. Reading");
    quelvin::TCalipersList calipers;
    for (int c = 0; c < kCalipers; ++c) {
        quelvin::TCalipersRec rec;
        rec.Name = "Third " + std::to_string(c + 1);
        rec.StartTime = testsupport::TimeOf(Reading(1 + c * n / kCalipers, day));
        rec.StopTime = testsupport::TimeOf(Reading((c + 1) * n / kCalipers, day));
        rec.Enabled = true;
        calipers.Add(rec);
    }
    file.SaveCalipers(calipers);
    file.WriteFileCRC(0);
    return test;
}

// A study at `path`: test 1 is the comparison test (one day from June 1), then one test per count, each
// from June 3; returns the numbers of the counted tests.
inline std::vector<int> WriteStudy(const std::string& path, const std::vector<int>& counts) {
    AddTest(path, kComparisonReadings, 1);
    std::vector<int> tests;
    for (const int n : counts) tests.push_back(AddTest(path, n, 3));
    return tests;
}
inline constexpr int kComparisonTest = 1;

// White-coat analysis and AASI on.
inline void ApplySettings(quelvin::TConfigFile& settings) {
    settings.SetEnableWhiteCoatAnalysis(true);
    settings.SetEnableAASI(true);
}

// The format that prints all ten pages.
inline quelvin::TReportFormat AllPages() {
    quelvin::TReportFormat format;
    format.Name = "Whole";
    format.PageFlags.fill(true);
    return format;
}

}  // namespace wholereport
