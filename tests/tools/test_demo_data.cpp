// qvp-demo-data run as a program: its files open with a good CRC, the patient-file index lists them, they
// hold what the demo shows, and a second run (or a name already taken) changes no byte.
#include "core/studyfile/PatientFileList.h"
#include "core/studyfile/QuelvinProFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quelvin;
using testsupport::readBytes;
using testsupport::TempDir;

const std::string kFull = "Whitfield Anna - 24-hour test.qvp";
const std::string kTwoTests = "Kimura Robert - two tests.qvp";
const std::string kOlder = "Lowe Margaret - older model.qvp";
const std::string kFirstGeneration = "Reyes Thomas - first generation.qvp";

// Runs the built tool through the shell with the folder path in single quotes and its output
// discarded. A returned 0 means the tool ran and exited with 0.
int RunDemoData(const fs::path& folder) {
    const std::string command = std::string(QVP_DEMO_DATA_EXE) + " '" + folder.string() + "' >/dev/null";
    return std::system(command.c_str());
}

// A file's bytes together with its last write time. A rerun that rewrites identical bytes still
// shows up as unequal, because the time changes.
struct FileState {
    std::string Bytes;
    fs::file_time_type Written;
    bool operator==(const FileState&) const = default;
};

// Every entry of the folder, hidden ones included, with its bytes and time of writing.
std::map<std::string, FileState> Snapshot(const fs::path& folder) {
    // Keyed by file name, so two snapshots compare name by name and in sorted order.
    std::map<std::string, FileState> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = {readBytes(entry.path().string()), entry.last_write_time()};
    return files;
}

TEST(DemoData, FilesOpenWithTheirCrcAndTheIndexListsThem) {
    TempDir dir;
    // The folder does not exist before the run, so the test also checks that the tool creates it.
    const fs::path folder = dir.path() / "patients";  // made by the tool
    ASSERT_EQ(RunDemoData(folder), 0);

    TPatientFileList list;
    list.SetFolder(folder.string());
    // An empty BadFiles means each file in the folder passed the index's own checks.
    EXPECT_TRUE(list.BadFiles.empty());
    // Expected in file-name order (Kimura, Lowe, Reyes, Whitfield). Names turns each "Surname
    // Given" into "Given Surname".
    EXPECT_EQ(list.FileNames, (std::vector<std::string>{kTwoTests, kOlder, kFirstGeneration, kFull}));
    EXPECT_EQ(list.Names,
              (std::vector<std::string>{"Robert Kimura", "Margaret Lowe", "Thomas Reyes", "Anna Whitfield"}));
    // Counts come back as text; only the Kimura file holds two tests.
    EXPECT_EQ(list.TestCounts, (std::vector<std::string>{"2", "1", "1", "1"}));
    // Exactly four entries: any leftover temporary file would raise the count.
    EXPECT_EQ(Snapshot(folder).size(), 4u) << "no scratch file is left behind";

    const std::map<std::string, TMonitorKind> kinds = {{kFull, TMonitorKind::Merlo2},
                                                       {kTwoTests, TMonitorKind::Merlo2},
                                                       {kOlder, TMonitorKind::Kestrelbox},
                                                       {kFirstGeneration, TMonitorKind::Merlo1}};
    for (const auto& [name, kind] : kinds) {
        SCOPED_TRACE(name);
        TQuelvinProFile file;
        ASSERT_NO_THROW(file.Open((folder / name).string()));
        // The stored CRC must be nonzero, and it must then equal the CRC computed over the file's
        // bytes.
        EXPECT_NE(file.ReadStoredCRC(), 0u);
        EXPECT_EQ(file.ReadStoredCRC(), file.CalcFileCRC());
        EXPECT_TRUE(file.IsFormat2());
        EXPECT_EQ(file.GetMonitorKind(), kind);
        EXPECT_GT(file.GetReadingCount(), 30);
    }
}

TEST(DemoData, TheFullStudyHoldsEverythingTheWindowShows) {
    TempDir dir;
    ASSERT_EQ(RunDemoData(dir.path()), 0);
    TQuelvinProFile file;
    file.Open(dir.file(kFull));

    // Awake from 07:00 every 20 minutes, asleep from 22:00 every 30, over 24 hours.
    const TAMUConfig config = file.GetAMUConfig();
    ASSERT_EQ(config.PeriodCount, 2);
    // Two periods, sleep first: 22:00 every 30 minutes, then 07:00 every 20. Only the first
    // PeriodCount entries of each array are compared.
    EXPECT_EQ(std::vector<int>(config.StartHour.begin(), config.StartHour.begin() + 2),
              (std::vector<int>{22, 7}));
    EXPECT_EQ(std::vector<int>(config.Interval.begin(), config.Interval.begin() + 2),
              (std::vector<int>{30, 20}));
    uint16_t hours = 0, minutes = 0;
    ASSERT_TRUE(file.GetStudyDuration(hours, minutes));
    EXPECT_EQ(hours, 23);

    std::map<int, int> statuses;
    int comments = 0;
    // Readings are numbered from 1 to GetReadingCount inclusive. Each status is tallied in the
    // map, and each nonempty comment adds one.
    for (int32_t n = 1; n <= file.GetReadingCount(); ++n) {
        ++statuses[file.GetReadingStatus(n)];
        if (!file.GetReadingComment(n).empty()) ++comments;
    }
    EXPECT_EQ(statuses[bpsExcluded], 2);
    EXPECT_EQ(statuses[bpsNoBloodPressure], 1);
    EXPECT_EQ(statuses[bpsEventMarker], 1);
    EXPECT_GE(comments, 5) << "diary comments";

    const TQuelvinProPatientData patient = file.GetPatientData();
    // Pointers let one loop check fields of the same type; only the first address line has to be
    // filled.
    for (const std::string* field :
         {&patient.Name, &patient.ID, &patient.Address[0], &patient.Phone, &patient.Race, &patient.Gender,
          &patient.Birthday, &patient.Height, &patient.Weight})
        EXPECT_FALSE(field->empty());
    EXPECT_NE(patient.AwakeSysThresh, 0);
    EXPECT_FALSE(file.GetReferringPhysician().empty());
    EXPECT_FALSE(file.GetInterpretingPhysician().empty());
    EXPECT_FALSE(file.GetMedicationsText().empty());
    EXPECT_FALSE(file.GetCommentsText().empty());
    EXPECT_FALSE(file.GetClinicalInterpText().empty());

    // Starts at -1, so a 0 afterwards shows the call wrote it.
    int32_t reason = -1;
    std::string reasonText;
    file.GetStudyReason(reason, reasonText);
    EXPECT_EQ(reason, 0);
    int32_t sys = 0, dia = 0, sys2 = 0, dia2 = 0;
    TDateTime date = 0;
    // Pre-study reading 1 holds two pairs, each with systolic above diastolic, and is dated before
    // the test began.
    file.GetPreStudyReadings(1, sys, dia, sys2, dia2, date);
    EXPECT_GT(sys, dia);
    EXPECT_GT(sys2, dia2);
    EXPECT_LT(date, file.GetTestBeginDate());
}

TEST(DemoData, ASecondRunChangesNoByteAndEveryRunWritesTheSameBytes) {
    TempDir dir;
    const fs::path first = dir.path() / "first", second = dir.path() / "second";
    ASSERT_EQ(RunDemoData(first), 0);
    // Snapshots include write times, so equality after the second run means no file was rewritten,
    // not merely that the bytes matched.
    const auto before = Snapshot(first);
    ASSERT_EQ(RunDemoData(first), 0);
    EXPECT_EQ(Snapshot(first), before);

    ASSERT_EQ(RunDemoData(second), 0);
    // A fresh folder has its own write times, so only the bytes are compared. Every name in the
    // second folder must exist in the first, with the same contents.
    for (const auto& [name, state] : Snapshot(second)) EXPECT_EQ(state.Bytes, before.at(name).Bytes) << name;
}

TEST(DemoData, ANameAlreadyTakenIsKept) {
    TempDir dir;
    // A plain file already under a demo name must come through with its bytes unchanged.
    const std::string mine = dir.write(kFull, "my own notes\n");
    fs::create_symlink("nowhere", dir.path() / kOlder);  // a dangling link is taken too
    ASSERT_EQ(RunDemoData(dir.path()), 0);
    EXPECT_EQ(readBytes(mine), "my own notes\n");
    // The link is still a link and its target was never created, so the tool did not write through
    // it.
    EXPECT_TRUE(fs::is_symlink(dir.path() / kOlder));
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    // The names that were not taken are still written.
    EXPECT_TRUE(fs::is_regular_file(dir.path() / kTwoTests));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / kFirstGeneration));
}

}  // namespace
