/*
 * Tests importing an older text study file into the study that querytest::StudyTest provides. A
 * helper writes the text to a file, points the study's old-file reader at it with two accepted
 * signatures and calls ImportOldFile. The tests then read back the test number, readings, dates,
 * patient data and the stored monitor configuration record, byte by byte where the layout matters.
 * Failure cases compare the study file's bytes and the process-wide ini commit counter before and
 * after, so an import that throws must leave nothing written behind.
 */
#include "core/ini/IniDocument.h"
#include "core/studyfile/QuelvinFile.h"

#include "OldFileTesting.h"
#include "QueryTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quelvin;
using F = TQuelvinFile;

namespace {

class Import : public querytest::StudyTest {
protected:
    void import(const oldfile::Content& content) { importText(oldfile::text(content)); }
    // The reader's signatures are set before each import. A first line that matches neither makes
    // the import throw, which the last case of FailuresBeforeWritingLeaveTheStudyFileAsItWas
    // relies on.
    void importText(const std::string& text) {
        TQuelvinFile& reader = file.OldFileReader();
        reader.Signatures = {"Quelvin 1.7", "Quelvin 1.7x"};
        reader.FileName = dir.write("old.qzw", text);
        file.ImportOldFile();
    }
    // Every numeric field i holds 100 + i, so each byte of a record tells which field it came from.
    static oldfile::Content distinctFields() {
        oldfile::Content s;
        // Fields 1 to 60 are set, so the byte checks below can turn a stored value back into its
        // field: a stored 129 came from field 29.
        for (int i = 1; i <= 60; ++i) s.set(i, 100 + i);
        return s;
    }
    std::string bytesOfStudy() const { return testsupport::readBytes(path); }
};

// An older file of two readings, to change before importing it into the new study.
oldfile::Content TwoReadings() {
    oldfile::Content s;
    s.records = {oldfile::reading(1, 120, 80, 70, 8, 0, 6, 1), oldfile::reading(2, 121, 81, 71, 9, 0, 6, 1)};
    return s;
}

class ImportIntoNewStudy : public Import {
protected:
    // Imports the file into the new study: it becomes test 1 with every reading.
    void importAll(oldfile::Content s) {
        // Makes the header's record count agree with records, so every record line is read, as the
        // count check below expects.
        s.countRecords();
        import(s);
        EXPECT_EQ(file.TestNumber(), 1);
        EXPECT_EQ(file.GetReadingCount(), static_cast<int32_t>(s.records.size()));
    }
};

TEST_F(ImportIntoNewStudy, DecemberIntoJanuaryMovesTheYearOn) {
    oldfile::Content s = TwoReadings();
    // The header year is 4. The first reading is on 31 December and the second on 1 January, so
    // the second is given year 5 and the test ends a year after it begins.
    s.set(F::StYear, 4);
    s.records = {oldfile::reading(1, 120, 80, 70, 23, 0, 12, 31),
                 oldfile::reading(2, 121, 81, 70, 1, 0, 1, 1)};
    importAll(s);
    EXPECT_EQ(file.ReadReading(1).Year, 4);
    EXPECT_EQ(file.ReadReading(2).Year, 5);
    EXPECT_DOUBLE_EQ(file.GetTestBeginDate(), TQuelvinProFile::EncodeReadingTime(4, 12, 31, 23, 0));
    EXPECT_DOUBLE_EQ(file.GetTestEndDate(), TQuelvinProFile::EncodeReadingTime(5, 1, 1, 1, 0));
}

TEST_F(ImportIntoNewStudy, StatusesComeFromThePressuresAndTheCondition) {
    oldfile::Content s = TwoReadings();
    // The first two readings each lack one pressure. The other three differ only in their
    // condition field, given in hexadecimal ("B" is 11).
    s.records = {oldfile::reading(1, 120, 0, 70, 8, 0, 6, 1), oldfile::reading(2, 0, 80, 70, 8, 5, 6, 1),
                 oldfile::reading(3, 120, 80, 70, 8, 10, 6, 1, nullptr, "0", "3"),
                 oldfile::reading(4, 120, 80, 70, 8, 15, 6, 1, nullptr, "0", "1"),
                 oldfile::reading(5, 120, 80, 70, 8, 20, 6, 1, nullptr, "0", "B")};
    importAll(s);
    // The expected status of each reading, in reading order.
    const uint8_t expected[] = {2, 2, 1, 0, 1};
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(file.ReadReading(n).Status, expected[n - 1]) << n;
}

TEST_F(ImportIntoNewStudy, ValuesMapFlagsCodesAndCommentsAreCarriedOver) {
    oldfile::Content s = TwoReadings();
    s.set(F::StYear, 5);
    // Reading 1 carries the comment "sleeping", error bits "1F" in hexadecimal, flags 6 and code
    // 12, and each must come back unchanged.
    s.records = {oldfile::reading(1, 131, 80, 66, 9, 45, 7, 4, "sleeping", "1F", "0", 6, 12),
                 oldfile::reading(2, 120, 80, 70, 10, 0, 7, 4)};
    importAll(s);
    const TBPRec r = file.ReadReading(1);
    EXPECT_EQ(r.Sys, 131);
    EXPECT_EQ(r.Dia, 80);
    EXPECT_EQ(r.HR, 66);
    EXPECT_EQ(r.MAP, 97);  // 97 exactly
    EXPECT_EQ(r.Flags, 6);
    EXPECT_EQ(r.ErrorBits, 0x1F);
    EXPECT_EQ(r.Code, 12);
    EXPECT_EQ(r.Hour, 9);
    EXPECT_EQ(r.Minute, 45);
    EXPECT_EQ(r.Month, 7);
    EXPECT_EQ(r.Day, 4);
    EXPECT_EQ(file.GetReadingComment(1), "sleeping");
    // Only reading 1 has a comment, so no C2 key is written for reading 2.
    EXPECT_EQ(file.GetIniFile()->ValueExists("TEST 1", "C2"), false);
}

TEST_F(ImportIntoNewStudy, AnEmptyFileTakesThePatientFromTheOlderFile) {
    // The new study has no patient, so the name, ID and telephone from the older file's header
    // become the patient.
    importAll(TwoReadings());
    const TQuelvinProPatientData p = file.GetPatientData();
    EXPECT_EQ(p.Name, "Doe, Jane");
    EXPECT_EQ(p.ID, "ID-42");
    EXPECT_EQ(p.Phone, "555-0100");
    EXPECT_EQ(file.GetSignature(), "Format 1");
}

TEST_F(ImportIntoNewStudy, ImpossibleDatesGiveNoBeginAndEnd) {
    oldfile::Content s = TwoReadings();
    // 30 February and month 13 are not dates, so neither the begin nor the end can be encoded and
    // both stay 0.
    s.records = {oldfile::reading(1, 120, 80, 70, 8, 0, 2, 30),
                 oldfile::reading(2, 120, 80, 70, 9, 0, 13, 1)};
    importAll(s);
    EXPECT_EQ(file.GetTestBeginDate(), 0);
    EXPECT_EQ(file.GetTestEndDate(), 0);
}

TEST_F(Import, AFileWithAPatientKeepsItsRecordAndGetsANewTest) {
    // Test 1 already exists, so the import becomes test 2. The patient, who has a name, is kept
    // whole.
    MakeTest({At(8, 0)}, 6, 0, 23, 0, Time(8, 0), Time(8, 0));
    TQuelvinProPatientData p;
    p.Name = "Roe, Richard";
    p.ID = "R-1";
    p.Address[0] = "1 Main St";
    file.SetPatientData(p);

    oldfile::Content s;
    s.records = {oldfile::reading(1, 120, 80, 70, 8, 0, 6, 1)};
    import(s.countRecords());
    EXPECT_EQ(file.TestNumber(), 2);
    EXPECT_EQ(file.GetTestCount(), 2);
    EXPECT_EQ(file.GetPatientData(), p);
}

TEST_F(Import, APatientRecordWithoutANameIsReplacedWhole) {
    // This patient has an ID, an address and a threshold but no name. The import replaces the
    // whole record from the older file, so the address and threshold become empty and 0 instead of
    // being merged.
    TQuelvinProPatientData p;
    p.ID = "kept?";
    p.Address[0] = "1 Main St";
    p.AwakeSysThresh = 135;
    file.SetPatientData(p);
    oldfile::Content s;
    s.records = {oldfile::reading(1, 120, 80, 70, 8, 0, 6, 1)};
    import(s.countRecords());
    const TQuelvinProPatientData now = file.GetPatientData();
    EXPECT_EQ(now.Name, "Doe, Jane");
    EXPECT_EQ(now.ID, "ID-42");
    EXPECT_EQ(now.Address[0], "");
    EXPECT_EQ(now.AwakeSysThresh, 0);
}

TEST_F(Import, FirstGenerationRecordByteByByte) {
    oldfile::Content s = distinctFields();
    // Of the 15-character ID, the first 12 are stored from byte 1, and the name follows from byte
    // 13.
    s.id = "ID-4567890ABCDE";  // 15 characters: 12 are kept
    s.set(F::AmuType, 3).set(F::CycleNo, 4).set(F::TparOn, 1);
    s.set(F::ToHr, 7).set(F::ToMin, 30).set(F::FromHr, 22).set(F::FromMin, 0).set(F::DisplayOn, 2);
    // 260 records, as cycle_no 4 plus 256 times tpar_on 1 gives. Hour and minute come from the
    // record number, so reading 260 is at 04:20.
    for (int i = 1; i <= 260; ++i)
        s.records.push_back(oldfile::reading(i, 120, 80, 70, i / 60 % 24, i % 60, 6, 1));
    import(s);
    ASSERT_EQ(file.GetReadingCount(), 260);

    TMerlo1ConfigRec expected{};
    const std::string id = "ID-4567890AB";
    const std::string name = "Doe, Jane";
    std::copy(id.begin(), id.end(), expected.begin() + 1);
    std::copy(name.begin(), name.end(), expected.begin() + 13);
    expected[45] = 4;  // cycle_no + 256 * tpar_on = 260
    expected[46] = 1;
    expected[47] = 101;  // amu_sw_ver + 256 * sys1_sw_ver
    expected[48] = 103;
    expected[60] = 1;          // display on
    // maxprs is field 29, which holds 129, so byte 64 holds 179 and byte 65 its high byte, 0.
    expected[64] = 179 % 256;  // maxprs + 50
    expected[65] = 0;
    // Times are hour times 100 plus minute, stored low byte first: 730 is stored as 218 and 2, and
    // 2200 as 152 and 8.
    expected[66] = 730 % 256;  // awake start 07:30
    expected[67] = 730 / 256;
    expected[68] = 2200 % 256;  // asleep start 22:00
    expected[69] = 2200 / 256;
    // Four groups of three bytes from byte 70. The start, interval and retry count of group q come
    // from fields 44, 45 and 43, plus 3q.
    for (int q = 0; q < 4; ++q) {
        expected[static_cast<std::size_t>(70 + 3 * q)] = static_cast<uint8_t>(144 + 3 * q);  // timper_start
        expected[static_cast<std::size_t>(71 + 3 * q)] =
            static_cast<uint8_t>(145 + 3 * q);  // timper_interval
        expected[static_cast<std::size_t>(72 + 3 * q)] = static_cast<uint8_t>(143 + 3 * q);  // num_retry
    }
    TMerlo1ConfigRec stored = file.GetMerlo1Config();
    // Byte 0 is not compared. Bytes 1 to 81 must all match, so every byte not set above must be 0.
    for (std::size_t i = 1; i < 82; ++i) EXPECT_EQ(stored[i], expected[i]) << "byte " << i;
    EXPECT_EQ(file.GetMonitorKind(), TMonitorKind::Merlo1);
    // Minute 260 mod 60 = 20 shows that the last of the 260 records was imported.
    EXPECT_EQ(file.ReadReading(260).Minute, 20);
}

TEST_F(Import, OlderModelRecordByteByByte) {
    oldfile::Content s = distinctFields();
    s.id = "ABCDEFGHIJKLMNO";
    s.set(F::AmuType, 1).set(F::CycleNo, 3);  // "tpar_on" 128 does not count here
    for (int i = 1; i <= 3; ++i) s.records.push_back(oldfile::reading(i, 120, 80, 70, 8, i, 6, 1));
    import(s);
    ASSERT_EQ(file.GetReadingCount(), 3);

    // The expected byte for field i: the two fields set above keep their values, and every other
    // field holds 100 + i.
    auto field = [&](int i) {
        return static_cast<uint8_t>(i == F::CycleNo ? 3 : i == F::AmuType ? 1 : 100 + i);
    };
    TKestrelboxConfigRec expected{};
    for (int i = 1; i <= 6; ++i) expected[static_cast<std::size_t>(i)] = field(i);
    expected[9] = field(7);
    const std::string id = "ABCDEFGHIJKL";
    std::copy(id.begin(), id.end(), expected.begin() + 26);                               // 26-37; 38 stays 0
    for (int i = 8; i <= 35; ++i) expected[static_cast<std::size_t>(31 + i)] = field(i);  // 39..66
    expected[67] = field(42);
    // Six timer groups: starts at even bytes 68 to 78, intervals at odd bytes 69 to 79, and retry
    // counts at 80 to 85. They come from fields 44, 45 and 43, plus 3(n − 1).
    for (int n = 1; n <= 6; ++n) {
        expected[static_cast<std::size_t>(66 + 2 * n)] = field(41 + 3 * n);  // timper_start n
        expected[static_cast<std::size_t>(67 + 2 * n)] = field(42 + 3 * n);  // timper_interval n
        expected[static_cast<std::size_t>(79 + n)] = field(40 + 3 * n);      // num_retry n
    }
    for (int i = 36; i <= 41; ++i) expected[static_cast<std::size_t>(50 + i)] = field(i);  // 86..91
    const TKestrelboxConfigRec stored = file.GetKestrelboxConfig();
    // Bytes 1 to 91 are compared, so the unset bytes 7, 8, 10 to 25 and 38 must be 0.
    for (std::size_t i = 1; i < 92; ++i) EXPECT_EQ(stored[i], expected[i]) << "byte " << i;
    EXPECT_EQ(file.GetMonitorKind(), TMonitorKind::Kestrelbox);
}

TEST_F(Import, FailuresBeforeWritingLeaveTheStudyFileAsItWas) {
    MakeTest({At(8, 0)}, 6, 0, 23, 0, Time(8, 0), Time(8, 0));
    // Each failure below is raised before the study is written, so the file's bytes must still
    // equal these.
    const std::string before = bytesOfStudy();

    oldfile::Content empty;
    EXPECT_THROW(import(empty), ENoDataError);
    EXPECT_EQ(bytesOfStudy(), before);

    oldfile::Content tooMany;
    // AmuType 3 asks for 1561 = 25 + 256 × 6 records, more than the reader takes.
    tooMany.set(F::AmuType, 3).set(F::CycleNo, 1561 % 256).set(F::TparOn, 1561 / 256);
    try {
        import(tooMany);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid record");
    }
    EXPECT_EQ(bytesOfStudy(), before);

    std::vector<std::string> lines = oldfile::lines(empty);
    // A signature outside the reader's list.
    lines[0] = "Quelvin 2.0";
    EXPECT_THROW(importText(oldfile::join(lines)), Exception);
    EXPECT_EQ(bytesOfStudy(), before);
}

TEST_F(Import, AFailureWhileWritingLeavesTheStudyFileByteIdentical) {
    MakeTest({At(8, 0)}, 6, 0, 23, 0, Time(8, 0), Time(8, 0));
    const std::string before = bytesOfStudy();

    // The last reading's comment holds a NUL, which no ini value may: the import fails after the patient,
    // the configuration and the other readings are written.
    oldfile::Content s;
    s.records = {oldfile::reading(1, 120, 80, 70, 8, 0, 6, 1, "first"),
                 oldfile::reading(2, 121, 81, 71, 9, 0, 6, 1),
                 oldfile::reading(3, 122, 82, 72, 10, 0, 6, 1, "bad")};
    // The two-byte constructor keeps the NUL, which a plain string literal would end at.
    s.records[2] += std::string("\0x", 2);
    s.countRecords();
    // The commit count must not move: the failed import's writes are never committed, and the file
    // keeps its bytes.
    const uint64_t commits = IniDocument::ProcessCounters().Commits;
    EXPECT_THROW(import(s), EIniFileException);
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, commits);
    EXPECT_EQ(bytesOfStudy(), before);

    // The number the failed import used is free again, and its TEST 2 section has no keys.
    file.SelectNewTest();
    EXPECT_EQ(file.TestNumber(), 2);
    std::vector<std::string> keys;
    file.GetIniFile()->ReadSection("TEST 2", keys);
    EXPECT_TRUE(keys.empty());

    // The same file without the NUL imports in one commit, into the same number.
    s.records[2] = oldfile::reading(3, 122, 82, 72, 10, 0, 6, 1, "bad");
    import(s);
    // The corrected file is imported in exactly one commit and reuses test number 2.
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, commits + 1);
    EXPECT_EQ(file.TestNumber(), 2);
    EXPECT_EQ(file.GetReadingComment(3), "bad");
}

}  // namespace
