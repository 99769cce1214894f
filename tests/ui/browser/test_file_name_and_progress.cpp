// The new-file-name dialog (a real settings file, boxes answered by a responder) and the progress box, on
// the offscreen platform.
#include "ui/browser/DlgGetFileName.h"
#include "ui/browser/FileNameFilter.h"
#include "ui/browser/ModelessDlg.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "platform/MessageBoxes.h"
#include "platform/TextCodec.h"

#include "support/FormInput.h"
#include "support/QtApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

// Each test gets a Qt application and a numbered text table. It also gets a temporary settings
// file whose patient path is the "patients/" folder. Boxes and beeps are caught and counted, so
// none is shown or sounded.
class NewFileName : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        // Only the numbers the dialog uses are mapped: 178 is the study extension, and 436 and 438
        // are the two box texts. Any other number gives an empty string.
        SetResourceTextSource([](int n) -> std::string {
            static const std::map<int, std::string> texts = {
                {178, ".qvp"}, {436, "The file %s already exists."}, {438, "Please enter a file name."}};
            const auto found = texts.find(n);
            return found == texts.end() ? std::string() : found->second;
        });
        // The trailing "/" matters, because every expected result is built as folder + prefix +
        // name.
        folder = dir.file("patients") + "/";
        std::filesystem::create_directories(folder);
        ConfigFile().Open(dir.file("quelcfg32.ini"));
        ConfigFile().SelectConfig("Default");
        ConfigFile().SetPatientFilePath(folder);
        // Each box text is kept in Cp1252 and answered with 1 at once, so no box blocks the test.
        SetMessageResponder([this](const MessageRequest& box) {
            Boxes.push_back(ToCp1252(box.Text));
            return 1;
        });
        FileNameFilter::SetBeep([this] { ++Beeps; });
    }
    // Each global hook is cleared, so a later test sees no responder, beep counter, settings file
    // or text table left over from this one.
    void TearDown() override {
        FileNameFilter::SetBeep({});
        SetMessageResponder({});
        ConfigFile().Open("");
        SetResourceTextSource({});
    }

    testsupport::TempDir dir;
    std::string folder;
    std::vector<std::string> Boxes;
    int Beeps = 0;
};

TEST_F(NewFileName, RefusedCharactersAreDroppedTypedOrPasted) {
    TdlgGetFileName dialog("", "PR");
    QLineEdit* edit = testsupport::Child<QLineEdit>(dialog, "edFileName");
    ASSERT_NE(edit, nullptr);
    // The paste drops "/" and the tab but beeps once for the whole paste. Typing the ten refused
    // characters one by one beeps once each, which brings the count from 1 to 11. The closing "x"
    // is accepted.
    QApplication::clipboard()->setText(QStringLiteral("ab/\tc"));
    edit->paste();
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_EQ(Beeps, 1);
    for (const QChar c : QStringLiteral("\"%*/:<>?\\|x")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &key);
    }
    EXPECT_EQ(edit->text(), "abcx");
    EXPECT_EQ(Beeps, 11);
    // Text that reached the edit another way is checked again at OK.
    edit->setText(QStringLiteral("d/e"));
    ASSERT_TRUE(dialog.CheckName());
    EXPECT_EQ(dialog.Result(), folder + "PRde.qvp");
}

TEST_F(NewFileName, NameGetsThePrefixTheFolderAndTheStudyExtension) {
    std::string name = "x.txt";
    // AskPatientFileName runs the dialog in its own modal loop, so OK is clicked from a zero-delay
    // timer that fires inside that loop. "x.txt" loses its extension and gains the prefix, the
    // patient folder and ".qvp".
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TdlgGetFileName*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        testsupport::Click(*dialog, "btOkay");
    });
    EXPECT_TRUE(AskPatientFileName(name, "PR"));
    EXPECT_EQ(name, folder + "PRx.qvp");
    EXPECT_TRUE(Boxes.empty());
    // A successful answer only names the file; the caller must create it.
    EXPECT_FALSE(std::filesystem::exists(name)) << "only named, not made";
}

TEST_F(NewFileName, EmptyOrTakenNamesKeepTheDialogOpen) {
    // A name of spaces counts as empty, which gives box 438. The taken name then gives box 436
    // with the full path put in for %s, and Result stays empty after each refusal.
    TdlgGetFileName dialog("  ", "PR");
    EXPECT_FALSE(dialog.CheckName());
    dir.write("patients/PRtaken.qvp", "");
    testsupport::Type(dialog, "edFileName", QStringLiteral("taken"));
    EXPECT_FALSE(dialog.CheckName());
    EXPECT_EQ(Boxes, (std::vector<std::string>{"Please enter a file name.",
                                               "The file " + folder + "PRtaken.qvp already exists."}));
    EXPECT_TRUE(dialog.Result().empty());
    // A name outside ASCII: the file system's UTF-8 on disk, its own letters in the box.
    dir.write("patients/PRt\xC3\xA4ken.qvp", "");
    testsupport::Type(dialog, "edFileName", QStringLiteral("t\u00E4ken"));
    EXPECT_FALSE(dialog.CheckName());
    EXPECT_EQ(Boxes.back(), "The file " + folder + "PRt\xE4ken.qvp already exists.");
    // Leading dots would hide the file from the browser: dropped, and dots alone are no name.
    testsupport::Type(dialog, "edFileName", QStringLiteral(". .hidden.txt"));
    ASSERT_TRUE(dialog.CheckName());
    EXPECT_EQ(dialog.Result(), folder + "PRhidden.qvp");
    testsupport::Type(dialog, "edFileName", QStringLiteral("..."));
    EXPECT_FALSE(dialog.CheckName());
    EXPECT_EQ(Boxes.back(), "Please enter a file name.");
}

// Text typed before Cancel does not reach the caller's name, and AskPatientFileName answers false.
TEST_F(NewFileName, CancelLeavesTheNameAlone) {
    std::string name = "kept";
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TdlgGetFileName*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        testsupport::Type(*dialog, "edFileName", QStringLiteral("other"));
        testsupport::Click(*dialog, "btCancel");
    });
    EXPECT_FALSE(AskPatientFileName(name, "PR"));
    EXPECT_EQ(name, "kept");
    TdlgGetFileName dialog("x", "");
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
    // A rejected dialog returns 2 from exec, not QDialog::Rejected's 0.
    EXPECT_EQ(dialog.exec(), 2);
}

TEST(ProgressBox, PercentOfTheRangeAndEmptyRangesDone) {
    testsupport::EnsureQtApp();
    const struct {
        int position, maximum, minimum;
        const char* percent;
    } cases[] = {
        {3, 4, 0, "75 %"}, {0, 4, 0, "0 %"}, {4, 4, 0, "100 %"}, {0, 0, 0, "100 %"}, {7, 9, 5, "175 %"}};
    for (const auto& c : cases) {
        TModelessDlg box(c.position, c.maximum, c.minimum);
        EXPECT_EQ(box.lblPct->text(), c.percent) << c.position << " of " << c.minimum << ".." << c.maximum;
        EXPECT_EQ(box.Meter->value(), std::clamp(c.position, c.minimum, c.maximum));
    }
    TModelessDlg box(0, 4, 0);
    box.SetRange(2, 9);
    // After SetRange(2, 9), Step answers 8, which equals 9 − 2 + 1.
    EXPECT_EQ(box.Step(), 8);
    EXPECT_EQ(box.Meter->minimum(), 2);
    EXPECT_EQ(box.Meter->maximum(), 9);
}

TEST(ProgressBox, LongPathsAreShortenedInTheMiddle) {
    testsupport::EnsureQtApp();
    TModelessDlg box(0, 1, 0);
    const QString path = QStringLiteral("/home/clinic/patients/") + QString(300, QLatin1Char('a')) +
                         QStringLiteral("/study.qvp");
    // The path is over 300 characters. Of the three lines, only the first two are kept.
    box.SetText(path + QStringLiteral("\nsecond\nthird"));
    const QStringList lines = box.Text->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("/home/")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("study.qvp")));
    // The path is shortened in the middle with an ellipsis (U+2026). Its start and its file name
    // are kept, and the line fits the label's width.
    EXPECT_TRUE(lines[0].contains(QChar(0x2026)));
    EXPECT_LE(box.Text->fontMetrics().horizontalAdvance(lines[0]), box.Text->width());
    EXPECT_EQ(lines[1], "second");
}

}  // namespace
