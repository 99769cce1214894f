// The study file's repairs of faults that lost data, hid files or wrote to the wrong test, and the number
// of commits its operations make.
#include "StudyFileTesting.h"

#include "core/studyfile/RecordHex.h"
#include "core/studyfile/TextCRC32.h"

#include "support/StudyTags.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quelvin;
using namespace studytest;
using testsupport::readBytes;

namespace {

class StudyFileMends : public StudyFileTest {
protected:
    void OpenNew() {
        path = dir.file("study.qvp");
        file.Open(path);
    }
    TNewINIFile& Ini() { return *file.GetIniFile(); }

    std::string path;
    TQuelvinProFile file;
};

using testsupport::Tag;

TEST_F(StudyFileMends, M1_ANewTestDoesNotInheritStaleReadings) {
    OpenNew();
    SaveTest(file, 2, path);
    SaveTest(file, 2, path);
    {
        // Stale readings, comments, configuration and dates are planted in TEST 3, and the current
        // test is switched to 3 and back to 1, so the physician, medications, pre-study readings
        // and calipers that should survive are also written under test 3.
        auto batch = file.Batch();
        const std::string t3 = "TEST 3";
        Ini().WriteString(t3, "1", "007850465D0A1E060F050000000052" + Tag(3));
        Ini().WriteString(t3, "2", "007850465D0A1E060F050000000052" + Tag(3));
        Ini().WriteString(t3, "C2", "stale comment" + Tag(3));
        Ini().WriteString(t3, "c17", "stale comment" + Tag(3));
        Ini().WriteString(t3, "Merlo2Config", RecordToHex(TMerlo2ConfigRec{}) + Tag(3));
        Ini().WriteString(t3, "TestBeginDate", "06/15/2005 10:30" + Tag(3));
        Ini().WriteString(t3, "Merlo2Subtype", "1" + Tag(3));
        Ini().WriteString(t3, "DownloadDate", "06/16/2005 10:30" + Tag(3));
        file.SetTestNumber(3);
        file.SetReferringPhysician("Dr. Kept");
        file.SetMedications({"kept"});
        file.SetStudyReason(2, "kept");
        file.SetPreStudyReadings(1, 130, 85, 0, 0, 0);
        TCalipersList calipers;
        calipers.Add(TCalipersRec{EncodeDate(2005, 6, 15), EncodeDate(2005, 6, 16), true, "Kept"});
        file.SaveCalipers(calipers);
        file.SetTestNumber(1);
    }
    // The counters are reset here so that Commits counts only what SelectNewTest writes, and every
    // stale key must go in a single commit.
    IniDocument::ResetProcessCounters();
    // Tests 1 and 2 were saved, so the next number is 3, which already holds stale keys;
    // SelectNewTest must clear them but leave the kept fields.
    file.SelectNewTest();
    EXPECT_EQ(Commits(), 1u);
    EXPECT_EQ(file.TestNumber(), 3);
    std::vector<std::string> keys;
    Ini().ReadSection("TEST 3", keys);
    // Each listed key must be absent from the section, not merely empty.
    for (const char* gone :
         {"1", "2", "C2", "c17", "Merlo2Config", "TestBeginDate", "Merlo2Subtype", "DownloadDate"})
        EXPECT_EQ(std::count(keys.begin(), keys.end(), gone), 0) << gone;
    // With Merlo2Config removed, the monitor kind is expected to read as NoConfig.
    EXPECT_EQ(file.GetMonitorKind(), TMonitorKind::NoConfig);
    EXPECT_EQ(file.GetReferringPhysician(), "Dr. Kept");
    std::vector<std::string> meds;
    file.GetMedications(meds);
    EXPECT_EQ(meds, std::vector<std::string>{"kept"});
    TCalipersList calipers;
    EXPECT_TRUE(file.LoadCalipers(calipers));
    EXPECT_EQ(calipers.Count(), 1);
    int32_t sys = 0, dia = 0, sys2 = 0, dia2 = 0;
    TDateTime date = 0;
    // Only slot 1 was set, so a systolic value of 130 shows that the pre-study readings survived
    // the clearing.
    file.GetPreStudyReadings(1, sys, dia, sys2, dia2, date);
    EXPECT_EQ(sys, 130);

    // Nothing stale: nothing written.
    IniDocument::ResetProcessCounters();
    // A second call finds test 3 already clean, so it keeps the number and writes nothing.
    file.SelectNewTest();
    EXPECT_EQ(file.TestNumber(), 3);
    EXPECT_EQ(Commits(), 0u);
}

TEST_F(StudyFileMends, M2_AFailedSeriesLeavesTheFileAsItWas) {
    OpenNew();
    SaveTest(file, 10, path);
    const std::string before = readBytes(path);
    try {
        // The batch lives inside the try, so the exception ends its scope before the catch runs;
        // that must discard the new test, its configuration and 150 readings with comments.
        auto batch = file.Batch();
        file.SelectNewTest();
        file.SetMerlo2Config(TMerlo2ConfigRec{});
        for (int i = 1; i <= 300; ++i) {
            file.WriteReading(i, Reading(i));
            file.SetReadingComment(i, "comment " + std::to_string(i));
            if (i == 150) throw std::runtime_error("the monitor link dropped");
        }
        ADD_FAILURE() << "not reached";
    } catch (const std::runtime_error&) {
    }
    // The bytes match the snapshot and the object still counts one test, so neither the disk nor
    // the in-memory document kept the partial series.
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(file.GetTestCount(), 1);
    TQuelvinProFile again;
    EXPECT_NO_THROW(again.Open(path));

    // The object's own series: a patient record whose last text is refused writes none of it.
    TQuelvinProPatientData data;
    // Every address line is filled, so the weight is the last text written; a 1520-character
    // weight is expected to be refused with EIniFileException.
    for (auto& line : data.Address) line = "street";
    data.Weight = std::string(1520, 'w');
    EXPECT_THROW(file.SetPatientData(data), EIniFileException);
    // None of the address lines written before the refused weight reached the disk, and the file
    // still opens.
    EXPECT_EQ(readBytes(path), before);
    EXPECT_NO_THROW(again.Open(path));
}

// A whole save in one batch: the CRC written inside it is that of the file the batch commits, and an
// exception after the CRC was written discards it with everything else.
TEST_F(StudyFileMends, M2_ACrcWrittenInsideABatchIsTheCommittedFilesCrc) {
    // The file starts with only a TEST 1 section and no header section.
    path = dir.write("study.qvp", "[TEST 1]\r\nCount=0[0001]\r\n");
    file.Open(path);
    IniDocument::ResetProcessCounters();
    {
        // Nothing commits inside the batch, not even WriteFileCRC, so the CRC it stores must be
        // computed over the text the batch will commit, not over the file on disk.
        auto batch = file.Batch();
        file.SelectNewTest();
        file.WriteReading(1, Reading(1));
        file.SetReadingCount(1);
        file.WriteFileCRC();
        EXPECT_EQ(Commits(), 0u);
    }
    // Closing the batch is the single commit, and the stored CRC then equals a fresh CalcTextCRC32
    // of the file.
    EXPECT_EQ(Commits(), 1u);
    EXPECT_EQ(file.ReadStoredCRC(), CalcTextCRC32(path));
    TQuelvinProFile again;
    EXPECT_NO_THROW(again.Open(path));

    const std::string before = readBytes(path);
    try {
        // This batch would add test 3, set its count and write a new CRC before throwing; all of
        // it must be dropped.
        auto batch = file.Batch();
        file.SelectNewTest();
        file.SetReadingCount(0);
        file.WriteFileCRC();
        throw std::runtime_error("late failure");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readBytes(path), before);
    // Test 2 from the first batch remains and the failed test 3 does not.
    EXPECT_EQ(file.GetTestCount(), 2);
    EXPECT_NO_THROW(again.Open(path));
}

// TestExists now answers a "Count" tagged for another test with false instead of raising
// (test_test_numbers.cpp); the current test stays either way.
TEST_F(StudyFileMends, M3_TestExistsKeepsTheCurrentTestOnADamagedCount) {
    OpenNew();
    file.SetTestNumber(1);
    // The damaged value: a Count under TEST 2 carrying test 3's tag.
    Ini().WriteString("TEST 2", "Count", "5" + Tag(3));
    // TestExists answers false, and it must not leave the current test or the document's Tag
    // switched, since later writes take their tag from there.
    EXPECT_FALSE(file.TestExists(2));
    EXPECT_EQ(file.TestNumber(), 1);
    EXPECT_EQ(Ini().Tag, 1);
    // The count still goes to TEST 1 with test 1's tag, showing that the query left no trace.
    file.SetReadingCount(7);
    EXPECT_EQ(Ini().ReadString("TEST 1", "Count", ""), "7" + Tag(1));
}

TEST_F(StudyFileMends, M4_SelectNewTestEndsAndTestNumbersStayWithinTheTags) {
    TQuelvinProFile closed;
    // SelectNewTest on a file that was never opened throws Exception.
    EXPECT_THROW(closed.SelectNewTest(), Exception);
    OpenNew();
    try {
        // 10000 is beyond the four-digit limit; the message is checked exactly, and the current
        // test stays 1.
        file.SetTestNumber(10000);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Test number must not exceed 9999.");
    }
    EXPECT_EQ(file.TestNumber(), 1);
    {
        // All 9999 sections are planted in one batch, so with every number taken SelectNewTest has
        // none left and must throw.
        auto batch = file.Batch();
        for (int n = 1; n <= 9999; ++n) Ini().WriteString("TEST " + std::to_string(n), "Count", "0" + Tag(n));
    }
    EXPECT_EQ(file.GetTestCount(), 9999);
    EXPECT_THROW(file.SelectNewTest(), Exception);
}

TEST_F(StudyFileMends, M5_M6_M7_RecordsOfTheWrongSizeNeverReadPastTheirEnd) {
    OpenNew();
    // One reading's stored text; the loop stores it one character short, one character long and
    // two characters long, and each must raise EChecksumError.
    const std::string reading = "007850465D0A1E060F050000000052";
    for (const std::string& text : {reading.substr(0, 29), reading + "5", reading + "52"}) {
        Ini().WriteTaggedString("TEST 1", "1", text);
        EXPECT_THROW(file.ReadReading(1), EChecksumError) << text.size();
    }
    // A stored configuration longer than its record: the extra characters are not decoded.
    const std::string hex = RecordToHex([] {
        TKestrelboxConfigRec k{};
        k[KestrelboxConfigOfs::NumPeriods] = 200;
        SetRecordChecksum(k);
        return k;
    }());
    Ini().WriteTaggedString("TEST 1", "QuelConfig", hex + "FFFF");
    EXPECT_THROW(file.GetKestrelboxConfig(), EChecksumError);
    // With a handler installed the checksum error no longer throws, and the period count comes
    // back as 6, not the stored 200, so the oversized record was not used.
    file.OnChecksumError = [](TQuelvinProFile&, int, uint8_t, uint8_t) {};
    EXPECT_EQ(file.GetAMUConfig().PeriodCount, 6);
}

TEST_F(StudyFileMends, M11_FirstGenerationStartsThatAreNoTimesGiveTheDefaults) {
    OpenNew();
    TMerlo1ConfigRec m{};
    // Both starts hold 2575, a word that must not be taken as a time, so wake and sleep give their
    // defaults of 06:00 and 23:00.
    PutRecordWord(m, Merlo1ConfigOfs::AwakeStart, 2575);
    PutRecordWord(m, Merlo1ConfigOfs::AsleepStart, 2575);
    file.SetMerlo1Config(m);
    EXPECT_EQ(file.GetWakeTime(), EncodeTime(6, 0, 0, 0));
    EXPECT_EQ(file.GetSleepTime(), EncodeTime(23, 0, 0, 0));
    // Only the asleep start changes, so sleep becomes 22:15 while wake keeps its default, and
    // GetAMUConfig reports the same wake time.
    PutRecordWord(m, Merlo1ConfigOfs::AsleepStart, 2215);
    file.SetMerlo1Config(m);
    EXPECT_EQ(file.GetWakeTime(), EncodeTime(6, 0, 0, 0));
    EXPECT_EQ(file.GetSleepTime(), EncodeTime(22, 15, 0, 0));
    EXPECT_EQ(file.GetAMUConfig().WakeTime, EncodeTime(6, 0, 0, 0));
}

TEST_F(StudyFileMends, M12_TheCrcOfAFileWithoutHeaderSectionStaysValid) {
    path = dir.write("study.qvp", "[TEST 1]\r\nCount=0[0001]\r\n");
    file.Open(path);
    // Writing the CRC to a file without a header adds the header section itself.
    file.WriteFileCRC(0);
    // The header section and its "FileCRC" line follow; the CRC-32 of "[TEST 1]", "Count=0[0001]" and
    // "[QUELVIN PRO]" joined without line ends is 7F5F999E.
    EXPECT_EQ(file.ReadStoredCRC(), 0x7F5F999Eu);
    // The value must also match a fresh computation over the file as written, so adding the header
    // and the FileCRC line does not make it stale.
    EXPECT_EQ(file.ReadStoredCRC(), CalcTextCRC32(path));
    TQuelvinProFile again;
    EXPECT_NO_THROW(again.Open(path));
}

TEST_F(StudyFileMends, M13_UniqueNamesEndAndStayInTheirFolder) {
    // Resource text 225 is replaced with a text holding a colon and a trailing backslash, and
    // every other text comes from StubText.
    SetResourceTextSource([](int n) { return n == 225 ? std::string("mm/dd/yyyy hh:nn\\") : StubText(n); });
    const std::string name = TQuelvinProFile::MakeUniqueFileName(dir.path().string(), "P");
    // The name must sit directly in dir and, past the folder prefix, hold no colon or backslash.
    EXPECT_EQ(std::filesystem::path(name).parent_path(), dir.path());
    EXPECT_EQ(name.find_first_of(":\\", dir.path().string().size()), std::string::npos) << name;
    std::ofstream(name).put('x');
    EXPECT_TRUE(std::filesystem::exists(name));

    // Every candidate taken: here no candidate can be examined, since the "folder" is a file.
    const std::string notAFolder = dir.write("plain", "x");
    try {
        TQuelvinProFile::MakeUniqueFileName(notAFolder, "P");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("No unique file name for " + notAFolder + "/P", 0), 0u)
            << e.what();
    }
}

TEST_F(StudyFileMends, M14_ABarInACaliperNameCannotBreakTheList) {
    OpenNew();
    TCalipersList list;
    // The bar and the CR LF inside names would break the stored list; they read back as "ab" and
    // "line break", and the record count stays 3.
    list.Add(TCalipersRec{EncodeDate(2005, 6, 15), EncodeDate(2005, 6, 15) + 0.5, true, "a|b"});
    list.Add(TCalipersRec{EncodeDate(2005, 6, 15), EncodeDate(2005, 6, 15) + 0.25, false, "line\r\nbreak"});
    list.Add(TCalipersRec{EncodeDate(2005, 6, 16), EncodeDate(2005, 6, 16) + 0.25, true, "last"});
    ASSERT_TRUE(file.SaveCalipers(list));
    TCalipersList back;
    ASSERT_TRUE(file.LoadCalipers(back));
    ASSERT_EQ(back.Count(), 3);
    TCalipersRec rec;
    back.GetItem(0, rec);
    EXPECT_EQ(rec.Name, "ab");
    back.GetItem(1, rec);
    EXPECT_EQ(rec.Name, "line break");
    back.GetItem(2, rec);
    EXPECT_EQ(rec.Name, "last");
    // The last record's stop time, a quarter day after midnight, reads back as 06:00, so the
    // fields after the damaged names stayed aligned.
    EXPECT_EQ(DateTimeToIniText(rec.StopTime), "06/16/2005 06:00");
}

TEST_F(StudyFileMends, M15_ConversionCoversEveryTestPresent) {
    // Format 1 text with tests 1, 2 and 4: number 3 is missing, and only test 4 has medications.
    path = dir.write("study.qvp",
                     "[QUELVIN PRO]\r\nSignature=Format 1\r\n"
                     "[TEST 1]\r\nCount=0[0001]\r\nReferringPhys=Dr. One\r\n"
                     "[TEST 2]\r\nCount=0[0002]\r\nReferringPhys=Dr. Two\r\n"
                     "[TEST 4]\r\nCount=0[0004]\r\nReferringPhys=Dr. Four\r\nMedications Count=1[0004]\r\n"
                     "Medications1=drug[0004]\r\n");
    file.Open(path);
    // The conversion must reach every section present, not stop at the gap at 3, and it leaves the
    // highest test, 4, as the current one.
    file.ConvertToFormat2();
    EXPECT_EQ(file.GetSignature(), "Format 2");
    EXPECT_EQ(file.TestNumber(), 4);
    // The raw stored texts now start with the same prefix, while the API still returns the plain
    // values.
    EXPECT_EQ(Ini().ReadString("TEST 4", "ReferringPhys", "").rfind("09$*@+~", 0), 0u);
    EXPECT_EQ(Ini().ReadTaggedString("TEST 4", "Medications1", "").rfind("09$*@+~", 0), 0u);
    EXPECT_EQ(file.GetReferringPhysician(), "Dr. Four");
    file.SetTestNumber(2);
    EXPECT_EQ(file.GetReferringPhysician(), "Dr. Two");
    TQuelvinProFile again;
    EXPECT_NO_THROW(again.Open(path));
}

// --- commits
// --------------------------------------------------------------------------------------------------

TEST_F(StudyFileMends, ConversionOfFiftyTestsIsOneCommitAndThenNone) {
    // Patient data plus fifty Format 1 tests, each with a reading, physicians, two medications and
    // one comment.
    std::string text =
        "[QUELVIN PRO]\r\nSignature=Format 1\r\n[PATIENT DATA]\r\nName=Plain Name\r\nAddr Count=2\r\n"
        "Addr1=1 Main St\r\nAddr2=Town\r\n";
    for (int n = 1; n <= 50; ++n) {
        const std::string tag = Tag(n);
        text += "[TEST " + std::to_string(n) + "]\r\nCount=1" + tag + "\r\n1=007850465D0A1E060F050000000052" +
                tag + "\r\nReferringPhys=Dr. R" + std::to_string(n) + "\r\nInterprettingPhys=Dr. I\r\n" +
                "Medications Count=2" + tag + "\r\nMedications1=a" + tag + "\r\nMedications2=b" + tag +
                "\r\nComments Count=1" + tag + "\r\nComments1=ok" + tag + "\r\n";
    }
    path = dir.write("fifty.qvp", text);
    file.Open(path);
    IniDocument::ResetProcessCounters();
    // The whole conversion must be one commit, however many tests it touches.
    file.ConvertToFormat2();
    EXPECT_EQ(Commits(), 1u);
    EXPECT_EQ(file.GetPatientData().Name, "Plain Name");
    EXPECT_EQ(file.GetPatientData().Address[1], "Town");
    file.SetTestNumber(37);
    EXPECT_EQ(file.GetReferringPhysician(), "Dr. R37");
    std::vector<std::string> meds;
    file.GetMedications(meds);
    EXPECT_EQ(meds, (std::vector<std::string>{"a", "b"}));

    const std::string converted = readBytes(path);
    IniDocument::ResetProcessCounters();
    // Converting a file that is already Format 2 finds nothing to do: no commit, and the bytes are
    // identical.
    file.ConvertToFormat2();
    EXPECT_EQ(Commits(), 0u);
    EXPECT_EQ(readBytes(path), converted);
    TQuelvinProFile again;
    EXPECT_NO_THROW(again.Open(path));
}

TEST_F(StudyFileMends, EachOperationAndEachBatchIsOneCommit) {
    OpenNew();
    TQuelvinProPatientData data;
    data.Name = "Jane";
    for (auto& line : data.Address) line = "street";
    IniDocument::ResetProcessCounters();
    // The name and every address line go out in one commit.
    file.SetPatientData(data);
    EXPECT_EQ(Commits(), 1u);

    TCalipersList list;
    for (int i = 0; i < 5; ++i)
        list.Add(
            TCalipersRec{EncodeDate(2005, 6, 15), EncodeDate(2005, 6, 16), true, "c" + std::to_string(i)});
    IniDocument::ResetProcessCounters();
    // Saving five calipers is also one commit.
    EXPECT_TRUE(file.SaveCalipers(list));
    EXPECT_EQ(Commits(), 1u);

    IniDocument::ResetProcessCounters();
    // Saving a test of 300 readings is expected to be one commit as well.
    SaveTest(file, 300, path);
    EXPECT_EQ(Commits(), 1u);
    EXPECT_EQ(file.GetReadingCount(), 300);
    TQuelvinProFile again;
    EXPECT_NO_THROW(again.Open(path));
}

}  // namespace
