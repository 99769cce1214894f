// Copy and delete of study files (the trash in a temporary XDG_DATA_HOME), the website address check, the
// about box's texts, and a throwing handler caught by the program's application object.
#include "MainWindowFixture.h"
#include "download/MonitorRecorders.h"

#include "core/runtime/FileVersionInfo.h"
#include "support/Scoped.h"
#include "ui/DlgAbout.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <stdexcept>

namespace {

using namespace quelvin;
using mainwintest::MainWindowTest;
namespace fs = std::filesystem;

namespace {

// Returns "(missing)" for a path that is absent or not a regular file, so a failed expectation
// shows that word instead of throwing or comparing against empty content.
std::string Read(const fs::path& path) {
    return fs::is_regular_file(path) ? testsupport::readBytes(path.string()) : "(missing)";
}

// Opens in binary mode so the bytes land unchanged, replacing any existing file at that path.
void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Points XDG_DATA_HOME at the temporary folder's "data" subfolder, so trashed files land under the
// test folder. It also creates the "patients" and "target" folders that the tests pick from and
// copy into.
class FilesTest : public MainWindowTest {
protected:
    FilesTest() : data_(dir.path() / "data"), xdg_("XDG_DATA_HOME", (dir.path() / "data").string()) {
        fs::create_directories(data_);
        fs::create_directories(dir.path() / "patients");
        fs::create_directories(dir.path() / "target");
    }
    fs::path Patient(const std::string& name) const { return dir.path() / "patients" / name; }
    // The path where a trashed file is expected to appear: inside Trash/files under the data
    // folder named by XDG_DATA_HOME.
    fs::path Trashed(const std::string& name) const { return data_ / "Trash" / "files" / name; }

    fs::path data_;
    testsupport::EnvVar xdg_;
};

}  // namespace

// The open study survives even when it is picked twice, once under its own name and once through a
// hard link. OPEN.qvp, whose name differs only in letter case, is trashed, so the check compares
// the files themselves, not their names.
TEST_F(FilesTest, DeleteTrashesThePickedFilesButTheOpenStudy) {
    OpenStudy("patients/open.qvp");
    Write(Patient("other.qvp"), "other");
    Write(Patient("OPEN.qvp"), "another file, named like the open one in other letters");
    // The hard link makes link.qvp the same file on disk as open.qvp.
    fs::create_hard_link(Patient("open.qvp"), Patient("link.qvp"));
    PickedFiles = {Patient("open.qvp").string(), Patient("other.qvp").string(), Patient("OPEN.qvp").string(),
                   Patient("link.qvp").string()};
    // Going through the menu item also checks the picker call and its caption (text 188); an empty
    // Boxes means no message was shown for the skipped study.
    window->Form().miDelete->trigger();
    EXPECT_EQ(Calls, std::vector<std::string>{"SelectPatientFiles Delete caption (188)"});
    EXPECT_TRUE(fs::exists(Patient("open.qvp")));
    EXPECT_TRUE(fs::exists(Patient("link.qvp")));  // the open study under another name
    EXPECT_FALSE(fs::exists(Patient("other.qvp")));
    EXPECT_FALSE(fs::exists(Patient("OPEN.qvp")));
    EXPECT_EQ(Read(Trashed("other.qvp")), "other");
    EXPECT_TRUE(fs::exists(Trashed("OPEN.qvp")));
    EXPECT_EQ(Boxes, std::vector<std::string>{});

    // Only the open study picked: nothing happens.
    PickedFiles = {Patient("open.qvp").string()};
    // With the open study as the only pick, nothing is trashed and no message appears.
    window->DeleteFiles();
    EXPECT_TRUE(fs::exists(Patient("open.qvp")));
    EXPECT_EQ(Boxes, std::vector<std::string>{});
}

TEST_F(FilesTest, AFailingTrashShowsText175AndKeepsTheFile) {
    fs::create_directories(dir.path() / "cwd");
    // Runs from an empty current folder, so the last check can catch a failed trash that leaves
    // something behind relative to the working directory.
    const testsupport::CurrentFolder cwd(dir.path() / "cwd");
    Write(Patient("other.qvp"), "other");
    PickedFiles = {Patient("other.qvp").string()};
    // No trash under a data folder that is a file, nor under one whose "Trash" is a file.
    for (bool dataIsFile : {true, false}) {
        SCOPED_TRACE(dataIsFile);
        // Clears the previous round's data folder so each case starts from the one obstacle it
        // sets up.
        fs::remove_all(data_);
        if (dataIsFile) {
            Write(data_, "not a folder");
        } else {
            fs::create_directories(data_);
            Write(data_ / "Trash", "not a folder");
        }
        Boxes.clear();
        window->DeleteFiles();
        EXPECT_EQ(Read(Patient("other.qvp")), "other");
        EXPECT_EQ(Boxes, std::vector<std::string>{"Not deleted (175)"});
        // Nothing may be created in the current folder when the trash cannot be reached.
        EXPECT_TRUE(fs::is_empty(dir.path() / "cwd"));  // nothing left in the current folder
    }
}

// An existing name is never reused. a.qvp and a (2).qvp already exist, so the new a.qvp goes to a
// (3).qvp, while b.qvp has no clash and keeps its name.
TEST_F(FilesTest, CopyNeverWritesOverAFile) {
    Write(Patient("a.qvp"), "new a");
    Write(Patient("b.qvp"), "new b");
    Write(dir.path() / "target" / "a.qvp", "old a");
    Write(dir.path() / "target" / "a (2).qvp", "old a 2");
    PickedFiles = {Patient("a.qvp").string(), Patient("b.qvp").string()};
    ChosenFolder = QString::fromStdString((dir.path() / "target").string());
    window->Form().miCopy->trigger();
    EXPECT_EQ(Calls, (std::vector<std::string>{"SelectPatientFiles Copy caption (186) offer",
                                               "ChooseFolder Folder caption (403)"}));
    EXPECT_EQ(Read(dir.path() / "target" / "a.qvp"), "old a");
    EXPECT_EQ(Read(dir.path() / "target" / "a (2).qvp"), "old a 2");
    EXPECT_EQ(Read(dir.path() / "target" / "a (3).qvp"), "new a");
    EXPECT_EQ(Read(dir.path() / "target" / "b.qvp"), "new b");
    EXPECT_EQ(Boxes, std::vector<std::string>{"Copied (172)"});

    // A target that cannot take files (a file in place of the folder): text 173.
    Boxes.clear();
    // A regular file chosen as the target folder makes the copy fail with text 173 and leaves that
    // file's content intact.
    ChosenFolder = QString::fromStdString((dir.path() / "target" / "b.qvp").string());
    window->CopyFiles();
    EXPECT_EQ(Read(dir.path() / "target" / "b.qvp"), "new b");
    EXPECT_EQ(Boxes, std::vector<std::string>{"Not copied (173)"});

    // Cancelled folder dialog or browser: nothing.
    Boxes.clear();
    // An empty ChosenFolder acts as a cancelled folder dialog, and an empty PickedFiles as a
    // cancelled file browser; neither may show a box.
    ChosenFolder.clear();
    window->CopyFiles();
    PickedFiles.clear();
    window->CopyFiles();
    EXPECT_EQ(Boxes, std::vector<std::string>{});
}

// Each row gives the "Web Address" setting, the URLs expected to open and the new log lines. An
// empty setting falls back to text 6. A file: URL or a plain path is refused and logged, and
// nothing opens.
TEST_F(MainWindowTest, WebsiteOpensOnlyWebAddresses) {
    struct Row {
        const char* setting;
        std::vector<QString> opened;
        std::vector<std::string> log;
    };
    const std::vector<Row> rows = {
        {"https://x.test/", {"https://x.test/"}, {"Go to website menu item selected."}},
        {"", {"https://fallback.test/"}, {"Go to website menu item selected."}},  // text 6
        {"file:///etc/passwd",
         {},
         {"Go to website menu item selected.", "Web address refused: file:///etc/passwd"}},
        {"/usr/bin/xterm", {}, {"Go to website menu item selected.", "Web address refused: /usr/bin/xterm"}},
    };
    // Discards the log lines written so far, so each row compares only the lines its own trigger
    // adds.
    NewLogLines();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting);
        ConfigFile().set_str("Web Address", row.setting);
        urls.Opened.clear();
        window->Form().miWebsite->trigger();
        EXPECT_EQ(urls.Opened, row.opened);
        EXPECT_EQ(NewLogLines(), row.log);
    }
    // Both the setting and text 6 empty: nothing at all.
    ConfigFile().set_str("Web Address", "");
    // Without the library, text 6 is empty too, so there is nothing to open and nothing to log.
    library.reset();
    urls.Opened.clear();
    window->OpenWebsite();
    EXPECT_EQ(urls.Opened, std::vector<QString>{});
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{});
}

TEST_F(MainWindowTest, AboutBoxTexts) {
    std::string version;
    FileVersionInfo.GetValue(3, version);
    // Builds the dialog directly, so its Setup arguments can be checked without running it
    // modally.
    DlgAbout box;
    box.Setup("About caption (230)", "Test Application", "Test Owner", QString::fromStdString(version),
              LoadIcon(*library, "QUELVIN_DESKTOP"));
    EXPECT_EQ(box.windowTitle(), "About caption (230)");
    EXPECT_EQ(box.ApplicationName->text(), "Test Application");
    EXPECT_FALSE(box.Icon->pixmap().isNull());
    EXPECT_FALSE(version.empty());
}

// An exception from a click reaches the application object, which shows its message; the window goes on.
TEST_F(MainWindowTest, AThrowingClickHandlerShowsItsMessageAndTheWindowStillAnswers) {
    // Replaces the open-study handler with one that throws, to show the exception is caught
    // outside the click and its message shown.
    Services.On.OpenStudyFile = [](TfrmMain&) { throw std::runtime_error("Study file damaged"); };
    window->show();
    QWidget* button = window->Form().SpeedBar1->widgetForAction(window->Form().sbtBPData);
    ASSERT_NE(button, nullptr);
    // The press position is the button's centre in its own coordinates, and the global point is
    // derived from it so both agree.
    const QPointF centre(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers synchronously, and the press followed by the release makes a click on the
    // toolbar button.
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].find("Study file damaged"), std::string::npos);
    EXPECT_TRUE(window->isEnabled());
    // Swaps in a recording handler, then triggers two more commands to show the window still runs
    // handlers after the exception.
    Services.On.OpenStudyFile = [this](TfrmMain&) { Calls.push_back("OpenStudyFile"); };
    ConfigFile().SetDevice(3);
    monitortest::DialogRecorder monitors(Calls);
    window->MonitorCommands().UseMonitors(monitors);
    NewLogLines();
    window->Form().miOpen->trigger();
    window->Form().miRetrieveData->trigger();
    EXPECT_EQ(NewLogLines(),
              (std::vector<std::string>{"Open file menu item selected", "Download menu item selected"}));
    EXPECT_EQ(Calls, (std::vector<std::string>{"OpenStudyFile", "ShowDownloadDialog"}));
}

// The about command shows the library's texts 230 (caption), 4 and 5, the file version and the icon.
TEST_F(MainWindowTest, AboutCommandShowsTheLibrarysTexts) {
    std::string version;
    FileVersionInfo.GetValue(3, version);
    window->show();
    QString caption, name, owner, shown;
    bool icon = false;
    // The about command is expected to show its box modally, so trigger() returns only after the
    // box closes. The timer reads the box's fields from inside that loop and then accepts it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<DlgAbout*>(QApplication::activeModalWidget());
        // Ticks that fire before the box appears do nothing.
        if (box == nullptr) return;
        caption = box->windowTitle();
        name = box->ApplicationName->text();
        owner = box->Owner->text();
        shown = box->Version->text();
        icon = !box->Icon->pixmap().isNull();
        box->accept();
    });
    poll.start(10);
    window->Form().miAbout->trigger();
    // Once trigger() has returned, the box has been accepted and the captured values can be
    // compared.
    poll.stop();
    EXPECT_EQ(caption, "About caption (230)");
    EXPECT_EQ(name, "Test Application");
    EXPECT_EQ(owner, "Test Owner");
    EXPECT_EQ(shown.toStdString(), version);
    EXPECT_TRUE(icon);
}

}  // namespace
