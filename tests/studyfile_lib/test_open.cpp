// Opening study files in the two slots, and the library's unload.
#include "QvpFixture.h"

namespace qvptest {
namespace {

using OpenTest = QvpTest;

// GetDLLVersion reports 2.
TEST_F(OpenTest, VersionIsTwo) {
    EXPECT_EQ(2, lib.GetDLLVersion());
}

// The open returns the number of tests counted from 1 up to the first gap, the same value
// GetStudyCount gives.
TEST_F(OpenTest, GivesTheTestsWithoutAGap) {
    const std::string three = Write("three.qvp", StudyText().Test(1, {Reading()}).Test(2, {}).Test(3, {}));
    const std::string gap = Write("gap.qvp", StudyText().Test(1, {}).Test(2, {}).Test(4, {}));
    EXPECT_EQ(3, lib.OpenQVPFile(0, three.c_str()));
    EXPECT_EQ(2, lib.OpenQVPFile(1, gap.c_str()));
    EXPECT_EQ(3, lib.GetStudyCount(0, nullptr));
    EXPECT_EQ(2, lib.GetStudyCount(1, nullptr));
}

// A missing path opens nothing, the slot reports no tests and no name, and no file is created.
TEST_F(OpenTest, MissingFileGivesNoTestsAndCreatesNothing) {
    const std::string missing = dir.file("missing.qvp");
    EXPECT_EQ(0, lib.OpenQVPFile(0, missing.c_str()));
    EXPECT_EQ(0, lib.GetStudyCount(0, nullptr));
    EXPECT_EQ("", PatientName(0).first);
    EXPECT_FALSE(Exists(missing));
}

// An empty path closes the slot: it reports no tests and no name, and NewTest on it fails.
TEST_F(OpenTest, EmptyPathClosesTheSlot) {
    const std::string path =
        Write("a.qvp", StudyText().Section("PATIENT DATA").Key("Name", "Ann").Test(1, {}));
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
    EXPECT_EQ(0, lib.OpenQVPFile(0, ""));
    EXPECT_EQ(0, lib.GetStudyCount(0, nullptr));
    EXPECT_EQ("", PatientName(0).first);
    EXPECT_EQ(0, lib.NewTest(0));  // closed
}

// A stored FileCRC that does not match makes the open return QVP_OPEN_FAILED, yet the tests and
// patient data are still read and the file is not changed.
TEST_F(OpenTest, WrongCrcFailsTheOpenButTheFileStillReads) {
    const std::string path = Write("bad.qvp", StudyText()
                                                  .Key("FileCRC", "12345678")
                                                  .Section("PATIENT DATA")
                                                  .Key("Name", "Ann Lee")
                                                  .Test(1, {Reading()}));
    const std::string before = Bytes(path);
    EXPECT_EQ(QVP_OPEN_FAILED, lib.OpenQVPFile(0, path.c_str()));
    EXPECT_EQ(1, lib.GetStudyCount(0, nullptr));
    EXPECT_EQ("Ann Lee", PatientName(0).first);
    EXPECT_EQ(1, GetBP(0, 1, 1).result);
    EXPECT_EQ(before, Bytes(path));
}

// Slot 0 is the first slot; 1, 7 and 0xFFFF all reach the same second slot.
TEST_F(OpenTest, EverySlotOtherThanZeroIsTheSecond) {
    const std::string a =
        Write("a.qvp", StudyText().Section("PATIENT DATA").Key("Name", "First").Test(1, {}));
    const std::string b =
        Write("b.qvp", StudyText().Section("PATIENT DATA").Key("Name", "Second").Test(1, {}).Test(2, {}));
    ASSERT_EQ(1, lib.OpenQVPFile(0, a.c_str()));
    ASSERT_EQ(2, lib.OpenQVPFile(7, b.c_str()));
    for (uint16_t slot : {uint16_t{1}, uint16_t{7}, uint16_t{0xFFFF}}) {
        EXPECT_EQ("Second", PatientName(slot).first) << slot;
        EXPECT_EQ(2, lib.GetStudyCount(slot, nullptr)) << slot;
    }
    EXPECT_EQ("First", PatientName(0).first);
}

}  // namespace
}  // namespace qvptest
