// New tests and copies of a test between the slots and within one file.
#include "QvpFixture.h"

#include <array>

namespace qvptest {
namespace {

// Fixture for the copy tests: it writes a source file whose test 2 holds every kind of value, and
// a destination with one test, so each test can open them in slots 0 and 1 and check what NewTest
// and CloneStudy carry over and what they drop.
class CopyTest : public QvpTest {
protected:
    // The file the copies come from: test 2 carries everything a copy may take and some things it must not.
    std::string WriteSource(bool named = true) {
        StudyText text;
        // Top-level keys: the lines further down check that SourceFilename reaches the destination
        // and Threshold standard does not.
        text.Key("SourceFilename", "orig.qzw").Key("Threshold standard", "2");
        // Thresholds sit in the patient section, so they are still expected in the destination
        // when the copy leaves out the personal fields.
        text.Section("PATIENT DATA").Key("AwakeSysThresh", "135").Key("AsleepDiaThresh", "-3");
        // With named false the patient section keeps only the thresholds, which gives the
        // cleared-copy test a source with no name, address or phone.
        if (named)
            text.Key("Name", "Ann Lee")
                .Key("ID", "A-1")
                .Key("Phone", "555")
                .List("Addr", {"1 Main St", "Town"});
        // The second reading differs from the other two in its systolic value, so the three
        // readings of test 2 are not all alike and a comparison by index fails if they are
        // reordered.
        Reading second;
        second.Sys = 140;
        // Test 1 only has to exist so that the test carrying the data is number 2.
        text.Test(1, {Reading()});
        // The blank comment on reading 2 is expected back as an empty string. The zero-filled
        // first-generation record, the calipers list and the diagnostics section below are the
        // parts a copy must not take.
        text.Test(2, {Reading(), second, At(23, 15)})
            .Comment(2, 1, "after lunch")
            .Comment(2, 2, "   ")
            .Key("DownloadDate", Tagged("06/17/2005 09:00", 2))
            .Key("Study reason index", "0")
            .Key("Study reason", "Check-up")
            .Key("Pre Study Sys1", "130")
            .Key("Pre Study Dia1", "85")
            .Key("Pre Study Sys3a", "128")
            .Key("Merlo2Config", Tagged(RecordHex(MakeM2Record("M2ID", "Monitor Name")), 2))
            .Key("Merlo2Subtype", Tagged("1", 2))
            .Key("MerloConfig", Tagged(RecordHex(std::array<uint8_t, 83>{}), 2))
            .Key("ReferringPhys", "Dr Ref")
            .Key("InterprettingPhys", "Dr Int")
            .List("Medications", {"aspirin"}, 2)
            .List("Comments", {"looks fine", "recheck"}, 2)
            .List("Clinical Interp", {"normal"}, 2)
            .List("Calipers rec", {"Lunch|06/15/2005 12:00|06/15/2005 13:00|1"}, 2);
        // A diagnostics section tagged for test 2 that must not appear in the destination file.
        text.Section("DIAGNOSTICS 2").Key("Timeout count", "3");
        return Write("a.qvp", text);
    }

    // The destination: one test, its own patient, and what a failed copy of another program left under 2.
    std::string WriteDestination() {
        // The destination opens with one test, so a copy lands as test 2, on top of the stale TEST
        // 2 section written below.
        StudyText text;
        text.Section("PATIENT DATA").Key("Name", "Bob").Key("ID", "B-2");
        text.Test(1, {At(8, 0)});
        // The stale keys have no readings, so the file still counts one test. After the copy none
        // of this text may remain in the file.
        text.Section("TEST 2").Key("ReferringPhys", "Stale").List("Comments", {"stale note"}, 2);
        return Write("b.qvp", text);
    }

    // Searches the raw file bytes, so it sees encrypted fields only in their stored form.
    static bool Has(const std::string& bytes, const std::string& text) {
        return bytes.find(text) != bytes.npos;
    }

    // The same reading; the checksum byte may differ, since a copy stores the computed MAP.
    static bool SameReading(TBPRec a, TBPRec b) {
        a.Checksum = b.Checksum = 0;
        return std::memcmp(&a, &b, sizeof(TBPRec)) == 0;
    }
};

// NewTest returns the count of tests before the new one and makes the first free number current:
// 1, 2, 3 gives a return of 3 and a new test 4, while 1, 2, 4 gives 2 and fills the gap with 3.
TEST_F(CopyTest, NewTestSelectsTheFirstFreeNumber) {
    const std::string full = Write("f.qvp", StudyText().Test(1, {}).Test(2, {}).Test(3, {}));
    const std::string gap = Write("g.qvp", StudyText().Test(1, {}).Test(2, {}).Test(4, {}));
    ASSERT_EQ(3, lib.OpenQVPFile(0, full.c_str()));
    // The open counts tests from 1 up to the first gap, so this file counts 2 even though it holds
    // a test 4.
    ASSERT_EQ(2, lib.OpenQVPFile(1, gap.c_str()));
    EXPECT_EQ(3, lib.NewTest(0));
    EXPECT_EQ(4, CurrentTest(0));
    EXPECT_EQ(2, lib.NewTest(1));
    EXPECT_EQ(3, CurrentTest(1));
    // The reopen must not fail its CRC check after NewTest has rewritten the file.
    EXPECT_EQ(3, lib.OpenQVPFile(0, full.c_str())) << "saved with a valid CRC";
}

// A full copy, with both trailing arguments zero, moves readings, comments, times, the patient
// record and the notes from test 2 of slot 0 into slot 1.
TEST_F(CopyTest, CopyBetweenFilesTakesTheTestAndThePatient) {
    const std::string a = WriteSource();
    const std::string b = WriteDestination();
    // Snapshot taken before the copy: the source file must come out byte for byte the same.
    const std::string sourceBefore = Bytes(a);
    ASSERT_EQ(2, lib.OpenQVPFile(0, a.c_str()));
    ASSERT_EQ(1, lib.OpenQVPFile(1, b.c_str()));

    // First argument 0 copies from the first slot into the second; the copied test 2 becomes test
    // 2 of the destination.
    ASSERT_EQ(1, lib.CloneStudy(0, 2, 0, 0));
    EXPECT_EQ(sourceBefore, Bytes(a));
    EXPECT_EQ(2, CurrentTest(1));
    // Reopening reports two tests and passes the CRC check, so the copy rewrote the checksum.
    ASSERT_EQ(2, lib.OpenQVPFile(1, b.c_str())) << "reopens with a valid CRC";

    // Readings, the non-blank comments, times.
    for (uint16_t n = 1; n <= 3; ++n) {
        const BP from = GetBP(0, 2, n), to = GetBP(1, 2, n);
        ASSERT_EQ(1, to.result) << n;
        EXPECT_TRUE(SameReading(from.rec, to.rec)) << n;
    }
    EXPECT_EQ("after lunch", GetBP(1, 2, 1).comment);
    EXPECT_EQ("", GetBP(1, 2, 2).comment);
    // GetStudyTimes fills twelve values per test, and both arrays are compared whole.
    std::array<uint16_t, 12> fromTimes{}, toTimes{};
    lib.GetStudyTimes(0, 2, fromTimes.data());
    lib.GetStudyTimes(1, 2, toTimes.data());
    EXPECT_EQ(fromTimes, toTimes);

    // The patient record, the second-generation record and the notes.
    EXPECT_EQ(std::make_pair(std::string("Ann Lee"), std::string("A-1")), PatientName(1));
    int16_t t[4] = {};
    lib.GetThresholds(1, &t[0], &t[1], &t[2], &t[3]);
    EXPECT_EQ(135, t[0]);
    EXPECT_EQ(-3, t[3]);
    // This name comes from the second-generation record built for the source, not from the patient
    // section.
    Buffer name(QVP_M2_NAME_CAP), id(QVP_M2_ID_CAP);
    ASSERT_EQ(1, lib.GetM2PatientName(1, 2, name.get(), id.get()));
    EXPECT_EQ("Monitor Name", name.str());
    Buffer referring(QVP_TEXT_CAP), interpreting(QVP_TEXT_CAP), comments(QVP_NOTE_CAP),
        address(QVP_ADDRESS_CAP);
    ASSERT_EQ(1, lib.GetPhysicianNames(1, referring.get(), interpreting.get()));
    EXPECT_EQ("Dr Ref", referring.str());
    EXPECT_EQ("Dr Int", interpreting.str());
    ASSERT_EQ(1, lib.GetDrComments(1, comments.get()));
    // List items come back joined with CR LF.
    EXPECT_EQ("looks fine\r\nrecheck", comments.str());
    lib.GetPatientDemographics(1, address.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ("1 Main St\r\nTown", address.str());

    // Raw-byte checks on keys that have no getter of their own, in their stored form.
    const std::string bytes = Bytes(b);
    EXPECT_TRUE(Has(bytes, "Signature=Format 2\r\n"));
    EXPECT_TRUE(Has(bytes, "SourceFilename=orig.qzw\r\n"));
    // Keys of the copied test keep their test tag, here 2 on both sides.
    EXPECT_TRUE(Has(bytes, "DownloadDate=06/17/2005 09:00[0002]"));
    EXPECT_TRUE(Has(bytes, "Study reason index=0\r\nStudy reason=Check-up\r\n"));
    EXPECT_TRUE(Has(bytes, "Pre Study Sys1=130\r\n"));
    EXPECT_TRUE(Has(bytes, "Pre Study Sys3a=128\r\n"));
    EXPECT_TRUE(Has(bytes, "Merlo2Subtype=1[0002]"));
    EXPECT_TRUE(Has(bytes, "Medications1="));
    // The copied name is present, as PatientName showed, but never in plain text.
    EXPECT_FALSE(Has(bytes, "Ann Lee")) << "personal texts are encrypted";
    // What a copy does not take.
    EXPECT_FALSE(Has(bytes, "Calipers"));
    EXPECT_FALSE(Has(bytes, "DIAGNOSTICS"));
    EXPECT_FALSE(Has(bytes, "Threshold standard"));
    EXPECT_FALSE(Has(bytes, "MerloConfig"));
    EXPECT_FALSE(Has(bytes, "Stale"));
}

// With both trailing arguments set, CloneStudy leaves out the patient identity, the address, the
// phone and the notes, yet still carries the thresholds and all three readings.
TEST_F(CopyTest, ClearedCopyOfAnUnnamedPatientWithoutNotes) {
    const std::string a = WriteSource(false);
    const std::string b = WriteDestination();
    ASSERT_EQ(2, lib.OpenQVPFile(0, a.c_str()));
    ASSERT_EQ(1, lib.OpenQVPFile(1, b.c_str()));
    ASSERT_EQ(1, lib.CloneStudy(0, 2, 1, 1));

    // With no name or ID copied, the name getters report these placeholder values.
    EXPECT_EQ(std::make_pair(std::string("Unknown Patient"), std::string("???")), PatientName(1));
    Buffer address(QVP_ADDRESS_CAP), phone(QVP_TEXT_CAP);
    lib.GetPatientDemographics(1, address.get(), phone.get(), nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ("", address.str());
    EXPECT_EQ("", phone.str());
    int16_t t[4] = {};
    lib.GetThresholds(1, &t[0], &t[1], &t[2], &t[3]);
    EXPECT_EQ(135, t[0]);
    // Each note getter, called with a null buffer, reports a length of 0 because nothing was
    // copied.
    EXPECT_EQ(0, lib.GetDrComments(1, nullptr));
    EXPECT_EQ(0, lib.GetMedications(1, nullptr));
    EXPECT_EQ(0, lib.GetClinicalInterp(1, nullptr));
    EXPECT_EQ(0, lib.GetPhysicianNames(1, nullptr, nullptr));
    // GetBPCount with the awake and asleep flags on counts all three readings of the copied test.
    EXPECT_EQ(3, lib.GetBPCount(1, 2, 0, 1, 1));
}

// Odd first arguments copy from the second slot into the first: test 1 of the destination file is
// copied twice into the source file, which then has tests 3 and 4.
TEST_F(CopyTest, OddSlotsCopyFromTheSecondToTheFirst) {
    const std::string a = WriteSource();
    const std::string b = WriteDestination();
    ASSERT_EQ(2, lib.OpenQVPFile(0, a.c_str()));
    ASSERT_EQ(1, lib.OpenQVPFile(1, b.c_str()));
    ASSERT_EQ(1, lib.CloneStudy(1, 1, 0, 0));
    ASSERT_EQ(1, lib.CloneStudy(3, 1, 0, 0));
    EXPECT_EQ(4, lib.GetStudyCount(0, nullptr));
    EXPECT_EQ(4, CurrentTest(0));
    // Test 4 is the copy of the destination's only test, whose reading was taken at 8:00.
    EXPECT_EQ(8, GetBP(0, 4, 1).rec.Hour);
    // The full copy also replaced the first slot's patient record with the second file's one.
    EXPECT_EQ(std::make_pair(std::string("Bob"), std::string("B-2")), PatientName(0));
}

// First argument 2 copies a test within the file open in the second slot: test 2 is duplicated as
// test 3, with the same readings and comments.
TEST_F(CopyTest, EvenSlotCopiesWithinTheSecondFile) {
    const std::string a = WriteSource();
    ASSERT_EQ(2, lib.OpenQVPFile(1, a.c_str()));
    const BP before = GetBP(1, 2, 2);
    ASSERT_EQ(1, lib.CloneStudy(2, 2, 0, 0));
    EXPECT_EQ(3, lib.GetStudyCount(1, nullptr));
    EXPECT_EQ(3, CurrentTest(1));
    for (uint16_t test : {uint16_t{2}, uint16_t{3}}) {
        EXPECT_EQ(3, lib.GetBPCount(1, test, 0, 1, 1)) << test;
        const BP after = GetBP(1, test, 2);
        EXPECT_TRUE(SameReading(before.rec, after.rec)) << test;
        EXPECT_EQ("after lunch", GetBP(1, test, 1).comment) << test;
    }
    // Slot 0 is free, so it reopens the same file to check that the rewritten file passes its CRC.
    ASSERT_EQ(3, lib.OpenQVPFile(0, a.c_str())) << "reopens with a valid CRC";
}

// With one file open in both slots, a copy from slot 0 into slot 1 writes to the same file, and
// both slots then report the new test.
TEST_F(CopyTest, TwoSlotsOnOneFileSeeOneNewTest) {
    const std::string a = WriteSource();
    ASSERT_EQ(2, lib.OpenQVPFile(0, a.c_str()));
    ASSERT_EQ(2, lib.OpenQVPFile(1, a.c_str()));
    ASSERT_EQ(1, lib.CloneStudy(0, 1, 0, 0));
    EXPECT_EQ(3, lib.GetStudyCount(0, nullptr));
    EXPECT_EQ(3, lib.GetStudyCount(1, nullptr));
    // Only the slot that received the copy moves its current test, here to 3; slot 0 stays on test
    // 1.
    EXPECT_EQ(1, CurrentTest(0));
    EXPECT_EQ(3, CurrentTest(1));
    EXPECT_EQ(1, lib.GetBPCount(0, 3, 0, 1, 1));
}

}  // namespace
}  // namespace qvptest
