// A study named on the command line ("/F:") at the first showing: opened under its lease, or refused with the
// in-use text when another program holds it.
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"
#include "platform/MessageBoxes.h"
#include "platform/TextCodec.h"
#include "ui/study/CommandLineStudy.h"

#include "clinic/study/StudyAccessFixture.h"
#include "support/LeaseHeldElsewhere.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quelvin;
using testsupport::LeaseHeldElsewhere;
using testsupport::readBytes;
using testsupport::StudyAccessTest;

namespace {

// "/F:" at the first showing, with the main window's two steps recorded.
class CommandLineStudyTest : public StudyAccessTest {
protected:
    // Only resource text 509 is given, and every other number yields an empty string; each message
    // box is recorded as CP1252 text and answered with 1, so no dialog waits.
    void SetUp() override {
        StudyAccessTest::SetUp();
        SetResourceTextSource([](int number) {
            return number == 509 ? std::string("%s is in use by another user or program.") : std::string();
        });
        SetMessageResponder([this](const MessageRequest& box) {
            Boxes.push_back(ToCp1252(box.Text));
            return 1;
        });
    }
    // The responder and text source are cleared before the base tear-down, so they don't carry
    // over into later tests.
    void TearDown() override {
        SetMessageResponder({});
        SetResourceTextSource({});
        StudyAccessTest::TearDown();
    }
    // The first callback records the file and test number shown, the second records the start
    // picture; Steps shows which of the two ran, and in what order.
    bool Open(const std::string& path) {
        return OpenCommandLineStudy(
            path,
            [this] {
                Steps.push_back("show " + StudyFile().FileName() + " test " +
                                std::to_string(StudyFile().TestNumber()));
            },
            [this] { Steps.push_back("start picture"); });
    }

    std::vector<std::string> Boxes;
    std::vector<std::string> Steps;
};

TEST_F(CommandLineStudyTest, AFreeFileIsShownUnderItsLeaseUntilClosed) {
    const std::string a = MakeStudy("a.qvp");
    // Test number 2 is set before opening, yet the step shows "test 1", so the shown number comes
    // from the opened study.
    StudyFile().SetTestNumber(2);
    EXPECT_TRUE(Open(a));
    EXPECT_EQ(Steps, std::vector<std::string>{"show " + a + " test 1"});
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Exists(LockOf("a.qvp")));
    EXPECT_TRUE(TheStudyAccess().CanWrite());
    TheStudyAccess().Close();
    EXPECT_FALSE(Exists(LockOf("a.qvp")));
}

TEST_F(CommandLineStudyTest, AFileAnotherProgramHoldsIsRefusedWithText509) {
    const std::string a = MakeStudy("a.qvp");
    // Bytes are taken before the refusal, so the final check shows the refused open left the file
    // unchanged.
    const std::string bytes = readBytes(a);
    {
        LeaseHeldElsewhere other(a);
        ASSERT_TRUE(other.Held());
        EXPECT_FALSE(Open(a));
        // The box text is text 509 with its %s replaced by the path.
        EXPECT_EQ(Boxes, std::vector<std::string>{a + " is in use by another user or program."});
        EXPECT_EQ(Steps, std::vector<std::string>{"start picture"});
        EXPECT_FALSE(StudyFile().IsOpen());
        EXPECT_EQ(TFileLease::Current(), nullptr);
    }
    EXPECT_EQ(readBytes(a), bytes);
}

TEST_F(CommandLineStudyTest, AFileThatFailsToOpenIsClosedAndKeepsNoLease) {
    const std::string a = MakeStudy("a.qvp");
    {
        // The comment is changed without the CRC being written again, so the stored CRC no longer
        // matches the file's contents.
        TQuelvinProFile spoiler;
        spoiler.SetWriteGuard({});
        spoiler.Open(a);
        spoiler.SetReadingComment(1, "changed after the CRC");
    }
    // The CRC failure reaches the caller as an exception; neither step runs, and neither a lease
    // nor a lock file remains.
    EXPECT_THROW(Open(a), ECRCError);
    EXPECT_TRUE(Steps.empty());
    EXPECT_FALSE(StudyFile().IsOpen());
    EXPECT_EQ(TFileLease::Current(), nullptr);
    EXPECT_TRUE(LockFiles().empty());
}

TEST_F(CommandLineStudyTest, NoFileNoFolderAndNoNameOpenNothing) {
    // An empty name, a missing file and a folder each return false.
    for (const std::string& path : {std::string(), dir.file("missing.qvp"), dir.path().string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Open(path));
    }
    EXPECT_TRUE(Steps.empty());
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(LockFiles().empty());
}

}  // namespace
