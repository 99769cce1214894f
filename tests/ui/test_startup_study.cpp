// "/F:" at the first showing of the real main window: a free study is shown under its lease, one that
// another program holds is refused with text 509 and the start picture stays. The first showing runs once per
// program, so the refusal is driven through the same routine with the window's own steps.
#include "MainWindowFixture.h"

#include "clinic/study/StudyAccess.h"
#include "core/studyfile/FileLease.h"
#include "ui/CommandLine.h"
#include "ui/study/CommandLineStudy.h"

#include "support/LeaseHeldElsewhere.h"
#include "support/StudyBuilder.h"

#include <filesystem>

using namespace quelvin;
using mainwintest::MainWindowTest;
using testsupport::readBytes;

namespace {

class StartupStudyTest : public MainWindowTest {
protected:
    StartupStudyTest() {
        // Not a first run: the test library carries no report formats.
        ConfigFile().SetFirstTime(false);
        ConfigFile().SetPatientFilePath(dir.path().string());
    }
    ~StartupStudyTest() override { SetProgramParams({}); }

    // A second-generation download of three readings, written by an object that asks no lease.
    std::string Download(const std::string& name) {
        const std::string path = Path(name);
        TQuelvinProFile maker;
        maker.SetWriteGuard({});
        maker.Open(path);
        testsupport::SaveDownload(maker, path, 3, [](int i) {
            // Reading 2 stored as valid without a pressure (both values 0).
            return i == 2 ? testsupport::JuneReading(15, 9, i, 0, 0) : testsupport::JuneReading(15, 9, i);
        });
        return path;
    }
    std::string LockOf(const std::string& name) const {
        return (std::filesystem::canonical(dir.path()) / (name + ".lease")).string();
    }
};

TEST_F(StartupStudyTest, AFreeStudyOfTheCommandLineIsShownUnderItsLease) {
    const std::string path = Download("a.qvp");
    SetProgramParams({"/F:" + path});
    window->StartUp();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(StudyFile().FileName(), path);
    EXPECT_EQ(StudyFile().TestNumber(), 1);
    EXPECT_FALSE(window->StartPictureShown());
    EXPECT_EQ(window->GridTabularData()->RowCount(), 4);
    EXPECT_TRUE(std::filesystem::exists(LockOf("a.qvp")));
    EXPECT_TRUE(TheStudyAccess().CanWrite());
    EXPECT_EQ(ToCp1252(window->GridTabularData()->Cell(0, 2)), "!");
    EXPECT_EQ(StudyFile().GetReadingStatus(2), bpsNoBloodPressure);

    window->CloseStudy();
    EXPECT_TRUE(window->StartPictureShown());
    EXPECT_FALSE(std::filesystem::exists(LockOf("a.qvp")));
}

TEST_F(StartupStudyTest, AStudyAnotherProgramHoldsIsRefusedAndTheStartPictureStays) {
    const std::string path = Download("a.qvp");
    const std::string bytes = readBytes(path);
    testsupport::LeaseHeldElsewhere other(path);
    ASSERT_TRUE(other.Held());
    window->ShowStartPicture(true);

    EXPECT_FALSE(OpenCommandLineStudy(
        path, [this] { window->ShowStudy(StudyFile()); }, [this] { window->ShowStartPicture(true); }));
    EXPECT_EQ(Boxes, std::vector<std::string>{"In use (509): " + path});
    EXPECT_TRUE(window->StartPictureShown());
    EXPECT_FALSE(StudyFile().IsOpen());
    EXPECT_EQ(TFileLease::Current(), nullptr);
    EXPECT_EQ(readBytes(path), bytes);
}

}  // namespace
