/*
 * Copies one test by first reading everything from the source into a TestCopy, then writing it
 * into a newly selected test of the destination inside one IniBatch. Reading first keeps a copy
 * within one file correct, because selecting the new test changes which test is current. With
 * leaveNotes set, physicians, medications, comments and interpretation are skipped when reading
 * and when writing; clearDemographics keeps only name, ID and thresholds. Signature and file CRC
 * are written last.
 */
#include "studyfile_lib/CloneStudy.h"

#include "studyfile_lib/TextFields.h"

#include "core/studyfile/StudyFileFormat.h"
#include "core/text/CharSet.h"
#include "core/text/Exceptions.h"

#include <array>
#include <utility>
#include <vector>

namespace quelvin::qvp {

using namespace studyfile;

namespace {

// Pre-study readings sit in slots 1 to 5.
constexpr int kPreStudySlots = 5;

struct PreStudyValues {
    int32_t Sys = 0, Dia = 0, Sys2 = 0, Dia2 = 0;
    TDateTime Date = 0;
};

// Everything of one test that a copy carries, read before the destination is touched.
struct TestCopy {
    int32_t Count = 0;
    std::vector<TBPRec> Readings;
    // Each entry pairs a reading number with its comment, so only readings that have one are
    // written back.
    std::vector<std::pair<int32_t, std::string>> Comments;  // the non-blank ones
    TDateTime DownloadDate = 0;
    std::string SourceFilename;
    int32_t ReasonIndex = -1;
    std::string Reason;
    std::array<PreStudyValues, kPreStudySlots> PreStudy{};
    TDateTime Begin = 0, End = 0;
    TQuelvinProPatientData Patient;
    TMerlo2ConfigRec Merlo2{};
    uint8_t Merlo2Subtype = 0;
    std::string Referring, Interpreting;
    std::vector<std::string> Medications, DrComments, ClinicalInterp;
};

TestCopy ReadTest(QuelvinProLibFile& source, bool leaveNotes) {
    TestCopy copy;
    copy.Count = source.GetReadingCount();
    // A negative count marks a missing test; a count of zero copies a test with no readings.
    if (copy.Count < 0) throw Exception("Test does not exist");
    for (int32_t i = 1; i <= copy.Count; ++i) {
        copy.Readings.push_back(source.ReadReading(i));
        std::string comment = source.GetReadingCommentAsRead(i);
        if (!TrimBlanksAndControls(comment).empty()) copy.Comments.emplace_back(i, std::move(comment));
    }
    copy.DownloadDate = source.GetDownloadDate();
    copy.SourceFilename = source.GetSourceFilename();
    source.GetStudyReason(copy.ReasonIndex, copy.Reason);
    // Pre-study readings are carried only when the reason index is 0; any other reason carries
    // none.
    if (copy.ReasonIndex == 0)
        for (int k = 1; k <= kPreStudySlots; ++k) {
            // Slot k is stored at index k - 1, so slot 1 is element 0.
            PreStudyValues& p = copy.PreStudy[static_cast<std::size_t>(k - 1)];
            source.GetPreStudyReadings(k, p.Sys, p.Dia, p.Sys2, p.Dia2, p.Date);
        }
    copy.Begin = source.GetTestBeginDate();
    copy.End = source.GetTestEndDate();
    copy.Patient = source.GetPatientData();
    copy.Merlo2 = source.GetMerlo2Config();
    copy.Merlo2Subtype = source.GetMerlo2Subtype();
    if (!leaveNotes) {
        copy.Referring = source.GetReferringPhysician();
        copy.Interpreting = source.GetInterpretingPhysician();
        source.GetMedications(copy.Medications);
        source.GetComments(copy.DrComments);
        source.GetClinicalInterp(copy.ClinicalInterp);
    }
    return copy;
}

TQuelvinProPatientData ClearedDemographics(const TQuelvinProPatientData& patient) {
    TQuelvinProPatientData cleared;
    // A blank name or ID becomes a fixed placeholder, the thresholds are kept, and every other
    // field stays at its default.
    cleared.Name = TrimBlanksAndControls(patient.Name).empty() ? "Unknown Patient" : patient.Name;
    cleared.ID = TrimBlanksAndControls(patient.ID).empty() ? "???" : patient.ID;
    cleared.AwakeSysThresh = patient.AwakeSysThresh;
    cleared.AwakeDiaThresh = patient.AwakeDiaThresh;
    cleared.AsleepSysThresh = patient.AsleepSysThresh;
    cleared.AsleepDiaThresh = patient.AsleepDiaThresh;
    return cleared;
}

void WriteTest(QuelvinProLibFile& destination, const TestCopy& copy, bool clearDemographics,
               bool leaveNotes) {
    destination.SelectNewTest();
    // A test number without a count holds only what failed copies left behind: its notes and reason must not
    // turn up in the copy.
    destination.GetIniFile()->EraseSection(TestSectionPrefix + std::to_string(destination.TestNumber()));
    destination.SetReadingCount(copy.Count);
    for (int32_t i = 1; i <= copy.Count; ++i)
        destination.WriteReading(i, copy.Readings[static_cast<std::size_t>(i - 1)]);
    for (const auto& [i, comment] : copy.Comments) destination.SetReadingComment(i, comment);
    // A zero date and an empty filename are left unwritten, so the destination keeps no value for
    // them.
    if (copy.DownloadDate != 0) destination.SetDownloadDate(copy.DownloadDate);
    if (!copy.SourceFilename.empty()) destination.SetSourceFilename(copy.SourceFilename);
    // The reason is written in every case, including an index of -1.
    destination.SetStudyReason(copy.ReasonIndex, copy.Reason);
    if (copy.ReasonIndex == 0)
        for (int k = 1; k <= kPreStudySlots; ++k) {
            const PreStudyValues& p = copy.PreStudy[static_cast<std::size_t>(k - 1)];
            destination.SetPreStudyReadings(k, p.Sys, p.Dia, p.Sys2, p.Dia2, p.Date);
        }
    destination.SetTestBeginDate(copy.Begin);
    destination.SetTestEndDate(copy.End);
    destination.SetPatientData(clearDemographics ? ClearedDemographics(copy.Patient) : copy.Patient);
    destination.SetMerlo2Config(copy.Merlo2);
    destination.SetMerlo2Subtype(copy.Merlo2Subtype);
    if (!leaveNotes) {
        destination.SetReferringPhysician(copy.Referring);
        destination.SetInterpretingPhysician(copy.Interpreting);
        destination.SetMedications(copy.Medications);
        destination.SetComments(copy.DrComments);
        destination.SetClinicalInterp(copy.ClinicalInterp);
    }
    // Signed and CRC'd last so the CRC covers every value written before it.
    destination.SetFormat2Signature();
    destination.WriteFileCRC();
}

}  // namespace

void CloneStudy(QuelvinProLibFile& source, QuelvinProLibFile& destination, bool clearDemographics,
                bool leaveNotes) {
    if (!source.IsOpen() || !destination.IsOpen()) throw Exception("Study file not open.");
    // Read before the batch is opened, so nothing is written when the source test is missing.
    const TestCopy copy = ReadTest(source, leaveNotes);
    // Held until the function returns, so all writes of WriteTest belong to one commit; a throw
    // leaves the destination as it was.
    IniBatch batch = destination.Batch();
    WriteTest(destination, copy, clearDemographics, leaveNotes);
}

}  // namespace quelvin::qvp
