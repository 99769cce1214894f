// What outside programs and crafted files must not be able to do: overrun a buffer, pass a null pointer into
// a write, hang the library on a closed slot, or leave a half-written file behind.
#include "QvpFixture.h"

#include <array>
#include <iterator>

namespace qvptest {
namespace {

using HardeningTest = QvpTest;

// Builds two tests with one plain reading each, a patient name and one threshold, and returns the
// text for Write.
std::string OneTestFile() {
    StudyText text;
    text.Section("PATIENT DATA").Key("Name", "Ann").Key("AwakeSysThresh", "140");
    text.Test(1, {Reading()}).Test(2, {Reading()});
    return text.str();
}

// Null pointers where a number or a record must be written make the call return 0, leave every
// other output and the current test alone, and never touch the file.
TEST_F(HardeningTest, NullNumberAndRecordOutputsFailAndWriteNothing) {
    const std::string path = Write("h.qvp", OneTestFile());
    const std::string before = Bytes(path);
    ASSERT_EQ(2, lib.OpenQVPFile(0, path.c_str()));

    // The outputs are seeded with 7, so any write before the null check would show in the final
    // comparison.
    int16_t t[4] = {7, 7, 7, 7};
    // Each of the four pointers is made null in turn while the other three stay valid.
    for (int missing = 0; missing < 4; ++missing) {
        int16_t* p[4] = {&t[0], &t[1], &t[2], &t[3]};
        p[missing] = nullptr;
        EXPECT_EQ(0, lib.GetThresholds(0, p[0], p[1], p[2], p[3])) << missing;
    }
    EXPECT_EQ((std::array<int16_t, 4>{7, 7, 7, 7}), (std::array<int16_t, 4>{t[0], t[1], t[2], t[3]}));

    // Each fails before it makes its test current.
    Buffer comment(QVP_TEXT_CAP);
    EXPECT_EQ(0, lib.GetStudyTimes(0, 2, nullptr));
    EXPECT_EQ(0, lib.GetBP(0, 2, 1, nullptr, comment.get()));
    // The buffer still holds its first byte, so the failed GetBP copied nothing into the comment.
    EXPECT_EQ('X', comment.get()[0]);
    EXPECT_EQ(0, lib.BPIsAwake(0, 2, 1, nullptr));
    EXPECT_EQ(0, lib.GetM2Config(0, 2, nullptr));
    EXPECT_EQ(0, lib.SetM2Config(0, 2, nullptr));
    // Test 1 is still current, so none of the failed calls on test 2 switched to it.
    EXPECT_EQ(1, CurrentTest(0));
    EXPECT_EQ(before, Bytes(path));
}

// Null text outputs are skipped: the calls still succeed and fill whatever non-null output they
// were given.
TEST_F(HardeningTest, NullTextOutputsAreSkipped) {
    const std::string path = Write("h.qvp", OneTestFile());
    ASSERT_EQ(2, lib.OpenQVPFile(0, path.c_str()));
    TBPRec rec{};
    EXPECT_EQ(1, lib.GetPatientName(0, nullptr, nullptr));
    EXPECT_EQ(1,
              lib.GetPatientDemographics(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(1, lib.GetM2PatientName(0, 1, nullptr, nullptr));
    EXPECT_EQ(1, lib.GetBP(0, 1, 1, &rec, nullptr));
    // The record is filled even though no comment buffer was given; 120 is the systolic value this
    // plain reading reads back with.
    EXPECT_EQ(120, rec.Sys);
    EXPECT_EQ(2, lib.GetStudyCount(0, nullptr));
    EXPECT_EQ(0, lib.OpenQVPFile(0, nullptr)) << "a null path closes the slot";
    EXPECT_EQ(0, lib.GetStudyCount(0, nullptr));
}

// Every writing or counting call on a closed slot returns 0, and a copy with either side closed
// fails without creating or changing a file.
TEST_F(HardeningTest, ClosedSlotsFailAtOnceAndCreateNothing) {
    const std::string path = Write("h.qvp", OneTestFile());
    const std::string before = Bytes(path);
    const M2Record record{};
    // Nothing open at all, then one slot open and the other closed, both ways round.
    for (int open : {-1, 0, 1}) {
        // An empty path closes the slot, so each round starts from nothing open.
        lib.OpenQVPFile(0, "");
        lib.OpenQVPFile(1, "");
        if (open >= 0) {
            ASSERT_EQ(2, lib.OpenQVPFile(static_cast<uint16_t>(open), path.c_str()));
        }
        const uint16_t closed = open == 0 ? 1 : 0;
        EXPECT_EQ(0, lib.NewTest(closed)) << open;
        // Copies in both directions fail, because in every round at least one side is closed.
        EXPECT_EQ(0, lib.CloneStudy(0, 1, 0, 0)) << open;
        EXPECT_EQ(0, lib.CloneStudy(1, 1, 0, 0)) << open;
        EXPECT_EQ(0, lib.SetPatientName(closed, "A", "B")) << open;
        EXPECT_EQ(0, lib.SetM2Config(closed, 1, record.data())) << open;
        EXPECT_EQ(0, lib.SetPatientNameFromM2Config(closed, 1)) << open;
        EXPECT_EQ(0, lib.GetStudyCount(closed, nullptr)) << open;
        EXPECT_EQ(0, lib.GetBPCount(closed, 1, 0, 1, 1)) << open;
    }
    lib.OpenQVPFile(1, "");
    ASSERT_EQ(2, lib.OpenQVPFile(0, path.c_str()));
    // First argument 2 works within the second slot, which is closed here, so the copy fails even
    // though slot 0 is open.
    EXPECT_EQ(0, lib.CloneStudy(2, 1, 0, 0)) << "the second slot is closed";
    EXPECT_EQ(before, Bytes(path));
    // Only the file written at the start is in the directory.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.path()), {})) << "no file was created";
}

// A source whose test fails while it is being read must leave the destination's bytes and CRC
// exactly as they were.
TEST_F(HardeningTest, FailedCopyLeavesTheDestinationAsItWas) {
    const std::string destination = Write("b.qvp", StudyText().Test(1, {At(8, 0)}));
    ASSERT_EQ(1, lib.OpenQVPFile(1, destination.c_str()));
    ASSERT_EQ(1, lib.NewTest(1));  // gives the file a CRC
    const std::string before = Bytes(destination);

    // Spoil set to 3 corrupts the checksum of the third reading in the first source.
    Reading bad;
    bad.Spoil = 3;
    StudyText badChecksum, missingKey;
    badChecksum.Test(1, {Reading(), Reading(), bad, Reading(), Reading()});
    missingKey.Test(1, {Reading(), Reading(), Reading(), Reading(), Reading()});
    std::string missing = missingKey.str();
    // Cuts the text from the key of reading 3 up to that of reading 4, so the count still says
    // five but one reading is missing.
    missing.erase(missing.find("3=0078"), missing.find("4=0078") - missing.find("3=0078"));
    for (const std::string& source : {badChecksum.str(), missing}) {
        const std::string path = Write("a.qvp", source);
        ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
        EXPECT_EQ(0, lib.CloneStudy(0, 1, 0, 0));
        EXPECT_EQ(before, Bytes(destination));
        // Reopening returns 1 and passes the CRC check, so the file was never half-written.
        EXPECT_EQ(1, lib.OpenQVPFile(1, destination.c_str())) << "its CRC still holds";
    }
}

// The stored phone cannot be decrypted, so rewriting the patient record fails as a whole and the
// file bytes stay the same.
TEST_F(HardeningTest, FailedPatientWriteLeavesTheFileAsItWas) {
    StudyText text;
    text.Section("PATIENT DATA").Key("Name", "Ann").Key("Phone", "09$*@+~abc");  // not whole cipher blocks
    const std::string path = Write("h.qvp", text);
    const std::string before = Bytes(path);
    // The open returns 0 because the file has no test section.
    ASSERT_EQ(0, lib.OpenQVPFile(0, path.c_str()));
    EXPECT_EQ(0, lib.SetPatientName(0, "New", "1"));
    EXPECT_EQ(before, Bytes(path));
}

// Oversized values are cut to their caps when read, while GetTextFieldEx with a null buffer
// reports the full stored length.
TEST_F(HardeningTest, LongValuesFromOtherProgramsAreCutToTheirCaps) {
    StudyText text;
    text.Section("PATIENT DATA").Key("Name", std::string(4000, 'n') + std::string(1000, 'N'));
    text.List("Addr", std::vector<std::string>(11, std::string(2047, 'a')));
    text.Test(1, {Reading(), Reading()})
        .Comment(1, 1, std::string(2041, 'c'))   // with its tag exactly 2047 bytes: whole
        .Comment(1, 2, std::string(3000, 'c'));  // its tag lies past 2047 bytes
    const std::string path = Write("h.qvp", text);
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));

    // 5000 characters are stored, but the name comes back cut to its first 2047.
    EXPECT_EQ(std::string(2047, 'n'), PatientName(0).first);
    EXPECT_EQ(5000, lib.GetTextFieldEx(0, 0, 0, QVP_FIELD_NAME, nullptr, 0));

    Buffer address(QVP_ADDRESS_CAP);
    ASSERT_EQ(1, lib.GetPatientDemographics(0, address.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr));
    // Eleven address lines of 2047 bytes each far exceed the cap, so the joined address fills
    // QVP_ADDRESS_CAP minus one and stays terminated.
    EXPECT_EQ(QVP_ADDRESS_CAP - 1, address.str().size());
    EXPECT_TRUE(address.terminated());

    EXPECT_EQ(std::string(2041, 'c'), GetBP(0, 1, 1).comment);
    // The comment whose tag lies past the cut is read as missing, which reports the placeholder.
    EXPECT_EQ("???", GetBP(0, 1, 2).comment);
}

// A crafted count must not keep a counting export busy: "[TEST 1]" CR LF "Count=2147483647[0001]" CR LF, 34
// bytes written by hand, once kept GetBPCount walking every slot up to the count for hours. The slots the
// file lacks count nowhere, as a damaged reading does.
TEST_F(HardeningTest, AHugeCountInATinyFileCountsNothingAtOnce) {
    // Exactly the 34 bytes described above: one test whose count tag claims 2147483647 readings.
    const std::string text = "[TEST 1]\r\nCount=2147483647[0001]\r\n";
    ASSERT_EQ(34u, text.size());
    const std::string path = Write("tiny.qvp", text);
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
    // All eight combinations of the three counting flags must return 0.
    constexpr uint16_t kOffOn[] = {0, 1};
    for (const uint16_t invalid : kOffOn)
        for (const uint16_t awake : kOffOn)
            for (const uint16_t asleep : kOffOn)
                EXPECT_EQ(0, lib.GetBPCount(0, 1, invalid, awake, asleep)) << invalid << awake << asleep;
    uint16_t isAwake = 7;
    // A reading slot inside the claimed count but absent from the file fails like a damaged
    // reading.
    EXPECT_EQ(0, lib.BPIsAwake(0, 1, 1, &isAwake)) << "a slot the file lacks is damage";
    EXPECT_EQ(0, GetBP(0, 1, 1).result);
    // Reading never rewrites the file.
    EXPECT_EQ(text, Bytes(path));

    // The readings the file does hold still count, past a count that claims more.
    StudyText held;
    // Three readings, of which the tests below count two with the first flag off and both others
    // on, one with only the awake flag on, and one with all three on.
    held.Test(1, {At(10, 0), At(23, 30), At(12, 0, 1)});
    std::string heldText = held.str();
    // The count line is replaced whole, tag included, so only the number changes.
    const std::string count = "Count=" + Tagged("3", 1);
    ASSERT_NE(std::string::npos, heldText.find(count));
    heldText.replace(heldText.find(count), count.size(), "Count=" + Tagged("2147483647", 1));
    const std::string heldPath = Write("held.qvp", heldText);
    ASSERT_EQ(1, lib.OpenQVPFile(0, heldPath.c_str()));
    EXPECT_EQ(2, lib.GetBPCount(0, 1, 0, 1, 1));
    EXPECT_EQ(1, lib.GetBPCount(0, 1, 0, 1, 0));
    EXPECT_EQ(1, lib.GetBPCount(0, 1, 1, 1, 1));
}

}  // namespace
}  // namespace qvptest
