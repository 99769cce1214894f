// The patient-file browser on the offscreen platform, over real study files, a real settings file and real
// leases (a forked child holds the file of another program); boxes answered by a responder, the test picker
// and the key prompt recorded.
#include "ui/browser/DlgSelectPatient.h"

#include "clinic/study/StudyAccess.h"
#include "core/crypto/QuelEncoder.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"
#include "ui/models/PatientFilesModel.h"
#include "ui/widgets/ModelGrid.h"

#include "clinic/browser/BrowserStudies.h"
#include "clinic/study/StudyAccessReset.h"
#include "support/FormInput.h"
#include "support/LeaseHeldElsewhere.h"
#include "support/QtApp.h"
#include "support/RunEvents.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace quelvin;
using testsupport::Click;

namespace {

// A cell without a check box gives an invalid value, which reads as 0 and so as Unchecked. Tests
// that must tell "no box" apart from "unticked" check isValid instead.
Qt::CheckState Tick(const QModelIndex& cell) {
    return static_cast<Qt::CheckState>(cell.data(Qt::CheckStateRole).toInt());
}

// Each test gets real study files, a real settings file in path mode 1 and real leases under the
// installed guards. Every box is recorded and answered with 7. The test picker and the key prompt
// are replaced by recorders, so no real prompt is shown.
class SelectPatient : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        testsupport::InstallTestKeys();
        TheStudyAccess().InstallGuards();
        // Only the numbers the browser asks for are mapped: the file patterns and extensions, the
        // key and name formats, and the in-use box. Any other number gives an empty string.
        SetResourceTextSource([](int n) -> std::string {
            static const std::map<int, std::string> texts = {
                {176, "*.qvp;*.enc;*.qzw"}, {178, ".qvp"},       {179, ".enc"},  {180, ".qzw"},
                {183, ".imported"},         {184, "Key for %s"}, {185, "%d-%s"}, {409, "Convert?"},
                {509, "%s is in use."}};
            const auto found = texts.find(n);
            return found == texts.end() ? std::string() : found->second;
        });
        patients = dir.file("patients") + "/";
        other = dir.file("other") + "/";
        std::filesystem::create_directories(patients);
        std::filesystem::create_directories(other);
        ConfigFile().Open(dir.file("quelcfg32.ini"));
        ConfigFile().SelectConfig("Default");
        ConfigFile().SetPatientFilePath(patients);
        ConfigFile().SetPathMode(1);
        SetMessageResponder([this](const MessageRequest& box) {
            Boxes.push_back(ToCp1252(box.Text));
            return 7;
        });
        dialog = std::make_unique<TdlgSelectPatient>();
        // The picker records the file name and whether a leave-out time was passed. While PickTest
        // is 0 it answers 2, which keeps the dialog open and opens nothing. Otherwise it sets that
        // test number on the study and answers 1.
        dialog->PickTest = [this](TQuelvinProFile& study, TDateTime leaveOut) {
            Picks.push_back(std::filesystem::path(study.FileName()).filename().string() +
                            (leaveOut == 0 ? " none left out" : " a test left out"));
            if (PickTest == 0) return 2;
            study.SetTestNumber(PickTest);
            return 1;
        };
        // Only the prompt's last path element is kept, so the tests can compare plain names.
        // Answering false with the key untouched acts as a cancelled prompt.
        dialog->Scanner().Prompts.AskKey = [this](const std::string& prompt, std::string&) {
            KeyPrompts.push_back(std::filesystem::path(prompt).filename().string());
            return false;
        };
    }
    // The dialog is destroyed first, while the study access, settings file and texts it used still
    // exist.
    void TearDown() override {
        dialog.reset();
        SetMessageResponder({});
        testsupport::ResetStudyAccess();
        ConfigFile().Open("");
        SetResourceTextSource({});
    }

    std::string MakeStudy(const std::string& path, const std::string& patient, int tests = 1) {
        return browsertest::MakeStudy(path, patient, "ID-" + patient, tests);
    }

    // Waits for the scan the dialog runs on its worker, if any, to end.
    void WaitForScan() {
        // A spy made after ScanFinished had already been emitted would wait the whole bound. So
        // when no scan runs, the wait is skipped.
        if (!dialog->Scanning()) return;
        QSignalSpy finished(dialog.get(), &TdlgSelectPatient::ScanFinished);
        // The bound only keeps a broken scan from hanging the test.
        ASSERT_TRUE(finished.wait(60000));
    }
    // Runs `inside` once the dialog's modal loop runs and its scan ended; `entry` is the call that shows the
    // dialog.
    int WhileShown(const std::function<int()>& entry, const std::function<void()>& inside) {
        // The zero-delay timer fires only once entry() has started the modal loop. Because the
        // dialog is its context, the timer is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog.get(), [this, inside] {
            WaitForScan();
            inside();
            // Whatever `inside` left open ends here, so that a failed expectation never hangs the test.
            if (dialog->isVisible()) dialog->done(99);
        });
        // Whatever entry returns is passed on unchanged: 1 after OK and 2 after Cancel or Escape
        // in these tests, or 99 from the forced close above.
        return entry();
    }
    int OpenFile() { return dialog->OpenPatientFile(true); }
    // The grid row of a file name (column 4 without " *"), 0 when not listed.
    int RowOf(const std::string& fileName) const {
        // Grid row 0 is the header row, so files start at row 1. Row r of the grid is row r − 1 of
        // the model, as Choose uses.
        const ModelGrid* grid = dialog->Grid();
        for (int row = 1; row < grid->RowCount(); ++row)
            if (grid->Cell(TdlgSelectPatient::colFile, row).remove(QStringLiteral(" *")) ==
                QString::fromStdString(fileName))
                return row;
        return 0;
    }
    void Choose(const std::string& fileName) {
        const int row = RowOf(fileName);
        ASSERT_GT(row, 0) << fileName;
        dialog->Grid()->setCurrentIndex(dialog->Files()->index(row - 1, TdlgSelectPatient::colName));
    }

    testsupport::TempDir dir;
    std::string patients;
    std::string other;
    std::unique_ptr<TdlgSelectPatient> dialog;
    std::vector<std::string> Boxes;
    std::vector<std::string> Picks;
    std::vector<std::string> KeyPrompts;
    int PickTest = 0;
};

// In path mode 1 the first open starts in the patient folder. Opening b from "other" leases it for
// writing, stores "other" as the previous path and clears FirstPick. The next open then starts in
// "other", and Cancel answers 2.
TEST_F(SelectPatient, PathModeOneStartsInThePatientFolderThenWhereTheLastFileWas) {
    MakeStudy(patients + "a.qvp", "Ann");
    const std::string b = MakeStudy(other + "b.qvp", "Bob");
    EXPECT_EQ(WhileShown([this] { return OpenFile(); },
                         [this] {
                             EXPECT_EQ(dialog->Folder(), patients);
                             EXPECT_GT(RowOf("a.qvp"), 0);
                             dialog->ChangeFolder(other);
                             WaitForScan();
                             Choose("b.qvp");
                             Click(*dialog, "btOkay");
                         }),
              1);
    EXPECT_EQ(StudyFile().FileName(), b);
    EXPECT_TRUE(TheStudyAccess().CanWrite());
    EXPECT_EQ(ConfigFile().GetPreviousPath(), other);
    EXPECT_FALSE(dialog->FirstPick);

    std::string seen;
    EXPECT_EQ(WhileShown([this] { return OpenFile(); },
                         [&] {
                             seen = dialog->Folder();
                             dialog->reject();
                         }),
              2);
    EXPECT_EQ(seen, other);
}

TEST_F(SelectPatient, FileHeldElsewhereShowsInUseAndChangesNothing) {
    // A name outside ASCII (the file system's UTF-8) shows its own letters in the box.
    const std::string held = MakeStudy(patients + "h\xC3\xA9ld.qvp", "Hal");
    // The bytes are read before the lease is taken. Comparing them at the end shows that the
    // refused open wrote nothing into the study.
    const std::string bytes = testsupport::readBytes(held);
    const testsupport::LeaseHeldElsewhere otherProgram(held);
    ASSERT_TRUE(otherProgram.Held());
    bool stayedOpen = false;
    EXPECT_EQ(WhileShown([this] { return OpenFile(); },
                         [&] {
                             const int row = RowOf("h\xC3\xA9ld.qvp");
                             ASSERT_GT(row, 0);
                             // A file leased by another program is greyed (128, 128, 128) in
                             // column 1 before any attempt to open it.
                             EXPECT_EQ(
                                 dialog->Files()->index(row - 1, 1).data(Qt::ForegroundRole).value<QColor>(),
                                 QColor(128, 128, 128));
                             Choose("h\xC3\xA9ld.qvp");
                             Click(*dialog, "btOkay");
                             stayedOpen = dialog->isVisible();
                             dialog->reject();
                         }),
              2);
    EXPECT_TRUE(stayedOpen);
    // The é of the UTF-8 name appears as the Cp1252 byte \xE9 in the box. The dialog stays open,
    // nothing is opened, and FirstPick stays set, because no pick succeeded.
    EXPECT_EQ(Boxes, std::vector<std::string>{patients + "h\xE9ld.qvp is in use."});
    EXPECT_FALSE(StudyFile().IsOpen());
    EXPECT_EQ(testsupport::readBytes(held), bytes);
    EXPECT_TRUE(dialog->FirstPick);
}

// A file with two tests calls the picker on each OK, both times with no test left out. The first
// answer, 2, changes nothing. The second, with PickTest 2, opens the study for writing at test 2
// and stores the patient folder as the previous path.
TEST_F(SelectPatient, FileOfTwoTestsAsksThePickerFirst) {
    const std::string two = MakeStudy(patients + "two.qvp", "Tia", 2);
    bool openAfterNo = true;
    EXPECT_EQ(WhileShown([this] { return OpenFile(); },
                         [&] {
                             Choose("two.qvp");
                             Click(*dialog, "btOkay");
                             // A closed dialog or an open study would each mean the picker's 2 had
                             // not been honoured.
                             openAfterNo = !dialog->isVisible() || StudyFile().IsOpen();
                             PickTest = 2;
                             Click(*dialog, "btOkay");
                         }),
              1);
    EXPECT_FALSE(openAfterNo) << "the picker's 2 keeps the dialog open and opens nothing";
    EXPECT_EQ(Picks, std::vector<std::string>(2, "two.qvp none left out"));
    EXPECT_EQ(StudyFile().FileName(), two);
    EXPECT_EQ(StudyFile().TestNumber(), 2);
    EXPECT_TRUE(TheStudyAccess().CanWrite());
    EXPECT_EQ(ConfigFile().GetPreviousPath(), patients);
}

// PickPatientFile only answers the chosen path. The picker is not called, no study is opened and
// no ".lease" file appears beside it. Entry returns 0 here only because WhileShown needs an int.
TEST_F(SelectPatient, PickModeAnswersThePathWithoutOpeningOrLeasing) {
    const std::string two = MakeStudy(patients + "two.qvp", "Tia", 2);
    std::string path;
    bool picked = false;
    WhileShown(
        [&] {
            picked = dialog->PickPatientFile(path);
            return 0;
        },
        [&] {
            Choose("two.qvp");
            Click(*dialog, "btOkay");
        });
    EXPECT_TRUE(picked);
    EXPECT_EQ(path, two);
    EXPECT_TRUE(Picks.empty());
    EXPECT_FALSE(StudyFile().IsOpen());
    EXPECT_FALSE(std::filesystem::exists(two + ".lease"));
}

TEST_F(SelectPatient, SortingByTestsKeepsTheHeaderRow) {
    MakeStudy(patients + "a.qvp", "Ann", 3);
    MakeStudy(patients + "b.qvp", "Bob", 1);
    MakeStudy(patients + "c.qvp", "Cyd", 2);
    std::vector<QString> tests;
    QString header;
    WhileShown([this] { return OpenFile(); },
               [&] {
                   ModelGrid* grid = dialog->Grid();
                   grid->model()->setHeaderData(TdlgSelectPatient::colTests, Qt::Horizontal,
                                                QStringLiteral("Tests"));
                   header = grid->Cell(TdlgSelectPatient::colTests, 0);
                   // Emitting sectionClicked directly starts the sort the grid ties to a header
                   // click, without a mouse event.
                   emit grid->horizontalHeader()->sectionClicked(TdlgSelectPatient::colTests);
                   for (int row = 0; row < grid->RowCount(); ++row)
                       tests.push_back(grid->Cell(TdlgSelectPatient::colTests, row));
                   dialog->reject();
               });
    EXPECT_EQ(header, "Tests");
    // One click sorts the file rows by test count in ascending order, 1, 2, 3, while the header
    // text stays in row 0.
    EXPECT_EQ(tests, (std::vector<QString>{"Tests", "1", "2", "3"}));
}

// The browser opens on its start folder: chosen, opened and in view in a tree of at most a third of the
// dialog, which stays rooted at the file system's root (so mounted sticks and shares stay reachable); the
// table has the keys.
TEST_F(SelectPatient, OpensOnItsStartFolderInViewBesideTheTable) {
    MakeStudy(patients + "a.qvp", "Ann");
    std::filesystem::create_directories(patients + "inner");
    bool checked = false;
    WhileShown([this] { return OpenFile(); },
               [&] {
                   QTreeView* tree = dialog->Tree();
                   const auto* folders = qobject_cast<QFileSystemModel*>(tree->model());
                   ASSERT_NE(folders, nullptr);
                   // The tree's root index has an empty path, and the model's root is "/". So the
                   // whole file system stays in the tree above the start folder.
                   EXPECT_EQ(folders->filePath(tree->rootIndex()), QString());
                   EXPECT_EQ(folders->rootPath(), "/");
                   const QModelIndex current = tree->currentIndex();
                   EXPECT_EQ(folders->filePath(current) + "/", QString::fromStdString(patients));
                   EXPECT_TRUE(tree->isExpanded(current));
                   // The folders are read in the background; the start folder comes into view once read.
                   EXPECT_TRUE(testsupport::RunEventsUntil([&] {
                       return tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex()));
                   }));
                   EXPECT_LE(tree->width(), dialog->width() / 3);
                   EXPECT_GT(dialog->Grid()->width(), tree->width());
                   // The keys go to the table: it has the focus after opening, not the tree.
                   EXPECT_EQ(dialog->focusWidget(), dialog->Grid());
                   checked = true;
                   dialog->reject();
               });
    EXPECT_TRUE(checked);
}

// Long names stay whole: every column of the table, the file names' included, fits its text and the table.
TEST_F(SelectPatient, TheFileColumnShowsWholeNames) {
    MakeStudy(patients + "Whitfield Anna - 24-hour test.qvp", "Anna Whitfield");
    MakeStudy(patients + "Reyes Thomas - first generation.qvp", "Thomas Reyes");
    bool checked = false;
    WhileShown([this] { return OpenFile(); },
               [&] {
                   ModelGrid* grid = dialog->Grid();
                   QHeaderView* header = grid->horizontalHeader();
                   for (int row = 1; row < grid->RowCount(); ++row) {
                       const QString name = grid->Cell(TdlgSelectPatient::colFile, row);
                       // Each file name fits its column's width in the grid's own font, so no name
                       // is cut short.
                       EXPECT_GE(header->sectionSize(TdlgSelectPatient::colFile),
                                 grid->fontMetrics().horizontalAdvance(name))
                           << name.toStdString();
                   }
                   // The file column's right edge stays within the viewport, so the widened column
                   // needs no horizontal scrolling.
                   EXPECT_LE(header->sectionViewportPosition(TdlgSelectPatient::colFile) +
                                 header->sectionSize(TdlgSelectPatient::colFile),
                             grid->viewport()->width());
                   checked = true;
                   dialog->reject();
               });
    EXPECT_TRUE(checked);
}

// Enter opens the selected file as OK does, wherever in the dialog it is pressed.
TEST_F(SelectPatient, EnterOpensTheSelectedFile) {
    MakeStudy(patients + "a.qvp", "Ann");
    const std::string b = MakeStudy(patients + "b.qvp", "Bob");
    EXPECT_EQ(WhileShown([this] { return OpenFile(); },
                         [this] {
                             Choose("b.qvp");
                             // Return sent to the grid opens b and ends the dialog with 1, as OK
                             // does.
                             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                             QCoreApplication::sendEvent(dialog->Grid(), &enter);
                         }),
              1);
    EXPECT_EQ(StudyFile().FileName(), b);
    EXPECT_EQ(WhileShown([this] { return OpenFile(); },
                         [this] {
                             Choose("a.qvp");
                             // The keypad's Enter sent to the tree opens a file just as Return on
                             // the grid does.
                             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
                             QCoreApplication::sendEvent(dialog->Tree(), &enter);
                         }),
              1);
    EXPECT_EQ(StudyFile().FileName(), patients + "a.qvp");
}

// A double-click on a row opens its file as OK does; in a multi pick it neither ends the dialog nor ticks.
TEST_F(SelectPatient, DoubleClickOpensTheRowOutsideAMultiPick) {
    MakeStudy(patients + "a.qvp", "Ann");
    const std::string b = MakeStudy(patients + "b.qvp", "Bob");
    // The helper scrolls the row into view first, so that its visual rectangle lies in the
    // viewport and the clicks land on it.
    const auto doubleClick = [this](const std::string& fileName) {
        ModelGrid* grid = dialog->Grid();
        const QModelIndex cell = grid->model()->index(RowOf(fileName) - 1, TdlgSelectPatient::colName);
        grid->scrollTo(cell);
        // As the window system sends a double-click: press, release, press, double-click, release.
        QWidget* area = grid->viewport();
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, at);
        // The last release is sent only if the dialog is still shown. Outside a multi pick, the
        // double-click has already ended it.
        if (dialog->isVisible()) QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, at);
    };
    EXPECT_EQ(WhileShown([this] { return OpenFile(); }, [&] { doubleClick("b.qvp"); }), 1);
    EXPECT_EQ(StudyFile().FileName(), b);

    std::vector<std::string> files;
    bool stayedOpen = false;
    // The value starts as PartiallyChecked, so the check below proves a real read rather than the
    // initial value.
    Qt::CheckState tick = Qt::PartiallyChecked;
    EXPECT_EQ(
        WhileShown([&] { return dialog->SelectPatientFiles(files, "Pick files", false); },
                   [&] {
                       doubleClick("a.qvp");
                       stayedOpen = dialog->isVisible();
                       tick = Tick(dialog->Files()->index(RowOf("a.qvp") - 1, TdlgSelectPatient::colCheck));
                       Click(*dialog, "btOkay");
                   }),
        1);
    EXPECT_TRUE(stayedOpen);
    // The double-click neither ticked a file nor ended the pick, so OK with nothing ticked answers
    // 1 with an empty list.
    EXPECT_EQ(tick, Qt::Unchecked);
    EXPECT_TRUE(files.empty());
}

TEST_F(SelectPatient, EscapeGivesTwo) {
    MakeStudy(patients + "a.qvp", "Ann");
    // Escape sent to the dialog rejects it with 2 and opens no study.
    EXPECT_EQ(WhileShown([this] { return OpenFile(); },
                         [this] {
                             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                             QCoreApplication::sendEvent(dialog.get(), &escape);
                         }),
              2);
    EXPECT_FALSE(StudyFile().IsOpen());
}

// The multi pick lists a, b and the held file, but not the encrypted copy, which it neither
// decrypts nor deletes. The held file has no box to tick. b, passed in, starts ticked. The caption
// is shown only while the dialog runs, and no box appears.
TEST_F(SelectPatient, MultiPickTicksOnlyFreeFilesAndListsNoCopies) {
    const std::string a = MakeStudy(patients + "a.qvp", "Ann");
    const std::string b = MakeStudy(patients + "b.qvp", "Bob");
    const std::string held = MakeStudy(patients + "held.qvp", "Hal");
    TQuelEncoder encoder;
    encoder.Key = "k";
    encoder.EncryptFile(a, patients + "z.qvp.enc");
    const testsupport::LeaseHeldElsewhere otherProgram(held);
    ASSERT_TRUE(otherProgram.Held());
    std::vector<std::string> files = {b};
    QString caption;
    const int result =
        WhileShown([&] { return dialog->SelectPatientFiles(files, "Pick files", false); },
                   [&] {
                       caption = dialog->windowTitle();
                       ModelGrid* grid = dialog->Grid();
                       // Four rows means the header plus a, b and held.qvp; z.qvp.enc takes no
                       // row.
                       EXPECT_EQ(grid->RowCount(), 4);
                       const QModelIndex heldCheck = grid->model()->index(RowOf("held.qvp") - 1, 0);
                       // A file held elsewhere is not checkable and has no check state at all, so
                       // it cannot be ticked by any means.
                       EXPECT_FALSE(heldCheck.flags() & Qt::ItemIsUserCheckable);
                       EXPECT_FALSE(heldCheck.data(Qt::CheckStateRole).isValid());
                       EXPECT_EQ(Tick(grid->model()->index(RowOf("b.qvp") - 1, 0)), Qt::Checked);
                       const QModelIndex aCheck = grid->model()->index(RowOf("a.qvp") - 1, 0);
                       EXPECT_EQ(Tick(aCheck), Qt::Unchecked);
                       grid->model()->setData(aCheck, Qt::Checked, Qt::CheckStateRole);
                       Click(*dialog, "btOkay");
                   });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(caption, "Pick files");
    EXPECT_NE(dialog->windowTitle(), "Pick files");
    // The given b stays first and the newly ticked a follows it, even though a's row comes before
    // b's.
    EXPECT_EQ(files, (std::vector<std::string>{b, a}));
    EXPECT_TRUE(std::filesystem::exists(patients + "z.qvp.enc"));
    EXPECT_FALSE(std::filesystem::exists(patients + "z.qvp"));
    EXPECT_TRUE(Boxes.empty());
}

// The keys tick as a click does: Space on a free file's box ticks it and unticks it again; a file held
// elsewhere has no box to tick.
TEST_F(SelectPatient, MultiPickSpaceTicksTheBoxOfAFreeFileOnly) {
    const std::string a = MakeStudy(patients + "a.qvp", "Ann");
    const std::string held = MakeStudy(patients + "held.qvp", "Hal");
    const testsupport::LeaseHeldElsewhere otherProgram(held);
    ASSERT_TRUE(otherProgram.Held());
    std::vector<std::string> files;
    std::vector<Qt::CheckState> ticks;
    const int result = WhileShown(
        [&] { return dialog->SelectPatientFiles(files, "Pick files", false); },
        [&] {
            ModelGrid* grid = dialog->Grid();
            const auto space = [&](const std::string& fileName) {
                grid->setCurrentIndex(grid->model()->index(RowOf(fileName) - 1, 0));
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
                QCoreApplication::sendEvent(grid, &key);
                ticks.push_back(Tick(grid->model()->index(RowOf("a.qvp") - 1, 0)));
            };
            space("a.qvp");
            space("a.qvp");
            // Space on the held file's row changes nothing: a stays unticked, and the held row
            // still has no check state afterwards.
            space("held.qvp");
            space("a.qvp");
            EXPECT_FALSE(grid->model()->index(RowOf("held.qvp") - 1, 0).data(Qt::CheckStateRole).isValid());
            Click(*dialog, "btOkay");
        });
    EXPECT_EQ(result, 1);
    // The ticks read a's box after each Space: on, off, unchanged by the held row, on again.
    EXPECT_EQ(ticks, (std::vector<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::Unchecked, Qt::Checked}));
    EXPECT_EQ(files, std::vector<std::string>{a});
}

// The copy's key is not stored in it, so the scan asks for the key, and the recorder cancels the
// prompt. An activation without a folder change does not ask again. Leaving the folder and coming
// back asks again, and so does a changed folder on the next activation.
TEST_F(SelectPatient, CancelledKeyPromptIsAskedAgainOnlyAfterTheFolderChanged) {
    const std::string source = MakeStudy(other + "k.qvp", "Kim");
    TQuelEncoder encoder;
    encoder.Key = "secret";
    encoder.IncludeKey = false;
    encoder.EncryptFile(source, patients + "k.qvp.enc");
    WhileShown([this] { return OpenFile(); },
               [&] {
                   EXPECT_EQ(KeyPrompts.size(), 1u);
                   // The window is activated again after the prompt (and whenever the user comes back).
                   QEvent activate(QEvent::WindowActivate);
                   QCoreApplication::sendEvent(dialog.get(), &activate);
                   // Both the window-system activation and a direct FormActivate are tried. Since
                   // the folder is unchanged, neither starts a scan that prompts.
                   dialog->FormActivate();
                   WaitForScan();
                   EXPECT_EQ(KeyPrompts.size(), 1u);
                   // Another folder chosen in the tree, and back: a new scan asks again.
                   auto* folders = qobject_cast<QFileSystemModel*>(dialog->Tree()->model());
                   ASSERT_NE(folders, nullptr);
                   // Choosing a folder in the tree changes the dialog's folder and starts a new
                   // scan of it.
                   dialog->Tree()->setCurrentIndex(folders->index(QString::fromStdString(other)));
                   WaitForScan();
                   EXPECT_EQ(dialog->Folder(), other);
                   EXPECT_GT(RowOf("k.qvp"), 0);
                   dialog->Tree()->setCurrentIndex(folders->index(QString::fromStdString(patients)));
                   WaitForScan();
                   EXPECT_EQ(dialog->Folder(), patients);
                   EXPECT_EQ(KeyPrompts.size(), 2u);
                   // A change in the folder: the next activation scans and asks again.
                   MakeStudy(patients + "new.qvp", "Nat");
                   dialog->FormActivate();
                   WaitForScan();
                   EXPECT_EQ(KeyPrompts.size(), 3u);
                   EXPECT_GT(RowOf("new.qvp"), 0);
                   dialog->reject();
               });
    // Every prompt named the encrypted copy. Since each prompt was cancelled, the copy is still on
    // disk.
    EXPECT_EQ(KeyPrompts, std::vector<std::string>(3, "k.qvp.enc"));
    EXPECT_TRUE(std::filesystem::exists(patients + "k.qvp.enc"));
}

TEST_F(SelectPatient, KeyPromptShowsACopysNameOutsideASCII) {
    const std::string source = MakeStudy(other + "k.qvp", "Kim");
    TQuelEncoder encoder;
    encoder.Key = "secret";
    encoder.IncludeKey = false;
    encoder.EncryptFile(source, patients + "k\xC3\xB6.qvp.enc");
    WhileShown([this] { return OpenFile(); }, [this] { dialog->reject(); });
    // The UTF-8 ö of the name reaches the prompt as the Cp1252 byte \xF6.
    EXPECT_EQ(KeyPrompts, std::vector<std::string>{"k\xF6.qvp.enc"});
}

TEST_F(SelectPatient, TakesItsTextsFromTheLanguageLibrary) {
    // The fixture's dialog is dropped and a new one is made after the library has loaded. So the
    // title and headers compared here come from the new dialog's construction.
    dialog.reset();
    const std::unique_ptr<TResourceDLL> library =
        LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
    ASSERT_NE(library, nullptr);
    dialog = std::make_unique<TdlgSelectPatient>();
    EXPECT_EQ(dialog->windowTitle(), GetLineQ(*library, "dlgSelectPatient", 0));
    const QStringList headers = GetLinesQ(*library, "gridSelectPatientCols");
    ASSERT_EQ(headers.size(), TdlgSelectPatient::ColumnCount);
    for (int column = 0; column < TdlgSelectPatient::ColumnCount; ++column)
        EXPECT_EQ(dialog->Grid()->Cell(column, 0), headers[column]);
    EXPECT_EQ(headers[TdlgSelectPatient::colTests], "Tests");
    EXPECT_EQ(headers[TdlgSelectPatient::colFile], "File");
    // The dialog is destroyed before the library, which is declared later in this scope and freed
    // when the scope ends.
    dialog.reset();
}

}  // namespace

// Records the state of the dialog's scan when an event posted to it is handled.
class ScanProbe : public QObject {
public:
    // The probe keeps a reference, so the dialog must outlive it.
    explicit ScanProbe(const TdlgSelectPatient& dialog) : dialog_(dialog) {}
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        Handled = true;
        // The scan's state is taken at the moment the posted event is handled, not when it was
        // posted.
        ScanningThen = dialog_.Scanning();
        return true;
    }
    bool Handled = false;
    bool ScanningThen = false;

private:
    const TdlgSelectPatient& dialog_;
};

// With 300 files, FirstRowsShown is emitted once, while the scan still runs and with some but not
// all rows shown. An event posted after the scan started is handled while it is still running.
// When the scan ends, every file has its row.
TEST_F(SelectPatient, TheWindowHandlesEventsWhileAFolderOfManyFilesIsScanned) {
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i)
        MakeStudy(patients + "p" + std::to_string(i) + ".qvp", "P" + std::to_string(i));
    dialog->show();
    dialog->SetFolder(patients);
    QSignalSpy first(dialog.get(), &TdlgSelectPatient::FirstRowsShown);
    QSignalSpy finished(dialog.get(), &TdlgSelectPatient::ScanFinished);
    int rowsAtFirst = -1;
    bool endedAtFirst = true;
    // The lambda reads the row count, minus the header row, and the scan state at the time
    // FirstRowsShown is handled.
    QObject::connect(dialog.get(), &TdlgSelectPatient::FirstRowsShown, dialog.get(), [&] {
        rowsAtFirst = dialog->Grid()->RowCount() - 1;
        endedAtFirst = !dialog->Scanning();
    });
    ScanProbe probe(*dialog);
    dialog->ScanFolder();
    // Posted once the scan has begun: a scan on the window's thread would handle it only after its end.
    QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_TRUE(probe.Handled);
    EXPECT_TRUE(probe.ScanningThen);
    // The first screen came before the rest of the folder.
    ASSERT_EQ(first.size(), 1);
    EXPECT_FALSE(endedAtFirst);
    EXPECT_GT(rowsAtFirst, 0);
    EXPECT_LT(rowsAtFirst, kFiles);
    // The header row is subtracted, so the count is the number of files.
    EXPECT_EQ(dialog->Grid()->RowCount() - 1, kFiles);
    EXPECT_GT(RowOf("p299.qvp"), 0);
}

TEST_F(SelectPatient, ANewScanOrTheDialogsEndStopsTheScanRunning) {
    constexpr int kFiles = 150;
    for (int i = 0; i < kFiles; ++i)
        MakeStudy(patients + "p" + std::to_string(i) + ".qvp", "P" + std::to_string(i));
    MakeStudy(other + "b.qvp", "Bob");
    dialog->show();
    dialog->SetFolder(patients);
    dialog->ScanFolder();
    // A folder of 150 files is still being scanned right after ScanFolder returns.
    EXPECT_TRUE(dialog->Scanning());
    // Another folder while the first scan runs: only the new folder's rows are shown.
    dialog->ChangeFolder(other);
    WaitForScan();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->Grid()->RowCount() - 1, 1);
    EXPECT_GT(RowOf("b.qvp"), 0);
    // The dialog closed, then destroyed, while a scan runs: nothing of it is used afterwards (asan).
    dialog->ChangeFolder(patients);
    EXPECT_TRUE(dialog->Scanning());
    dialog->reject();
    // Reject stops the scan before it returns.
    EXPECT_FALSE(dialog->Scanning());
    dialog->ScanFolder();
    // A scan is started and the dialog is destroyed at once. Processing the events afterwards
    // delivers anything the stopped scan had queued, which must no longer touch the dialog.
    dialog.reset();
    QCoreApplication::processEvents();
}

// OK pressed while the scan waits on a prompt: the scan ends before the pick takes its lock, the answer given
// after that stop changes nothing, and a pick that leaves the dialog open (a file in use) scans the folder
// afresh, so that the grid is whole again.
TEST_F(SelectPatient, APickWhileTheScanAsksEndsTheScanFirstAndItsLateAnswerChangesNothing) {
    constexpr int kFiles = 60;  // more than the first batch: rows are in the grid when the prompt comes
    for (int i = 0; i < kFiles; ++i)
        MakeStudy(patients + "p" + std::to_string(100 + i) + ".qvp", "P" + std::to_string(i));
    const std::string held = MakeStudy(patients + "held.qvp", "Hal");
    const testsupport::LeaseHeldElsewhere otherProgram(held);
    ASSERT_TRUE(otherProgram.Held());
    const std::string source = MakeStudy(dir.file("source.qvp"), "Zed");
    TQuelEncoder encoder;
    encoder.Key = "secret";
    encoder.IncludeKey = false;
    encoder.EncryptFile(source, patients + "z.enc");
    // The copy's bytes are kept to show at the end that the late key did not decrypt or alter it.
    const std::string copyBytes = testsupport::readBytes(patients + "z.enc");

    std::vector<std::string> scanningAtPick;
    // The prompt picks a file and presses OK from inside the scan. The first time it picks the
    // held file: the in-use box appears, the dialog stays open and a fresh scan runs, which gives
    // "rescanning". The second time it picks p100.qvp, which opens and ends the dialog, giving
    // "ended". The key is only returned after the stop.
    dialog->Scanner().Prompts.AskKey = [&](const std::string&, std::string& key) {
        // First the file in use (the dialog stays open), then one that opens.
        Choose(KeyPrompts.empty() ? "held.qvp" : "p100.qvp");
        KeyPrompts.push_back("asked");
        Click(*dialog, "btOkay");
        scanningAtPick.push_back(dialog->isVisible() && dialog->Scanning() ? "rescanning" : "ended");
        key = "secret";
        return true;
    };
    // Each refused pick restarts the scan, so the loop waits until the dialog closes or no scan
    // runs.
    EXPECT_EQ(WhileShown([this] { return OpenFile(); },
                         [this] {
                             while (dialog->isVisible() && dialog->Scanning()) WaitForScan();
                         }),
              1);
    EXPECT_EQ(scanningAtPick, (std::vector<std::string>{"rescanning", "ended"}));
    EXPECT_EQ(Boxes, std::vector<std::string>{held + " is in use."});
    EXPECT_EQ(StudyFile().FileName(), patients + "p100.qvp");
    EXPECT_FALSE(dialog->Scanning());
    // The key came after the stop: the copy is neither decrypted nor deleted.
    EXPECT_EQ(testsupport::readBytes(patients + "z.enc"), copyBytes);
    // No decrypted study appears beside the copy, so the answer given after the stop was not used.
    EXPECT_FALSE(std::filesystem::exists(patients + "z.qvp"));
}
