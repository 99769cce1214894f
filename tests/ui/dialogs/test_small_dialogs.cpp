// The comparison test picker, the diary-comment dialog and the do-not-show-again message, on real study files
// and real windows on the offscreen platform; and their entries in the main window's table.
#include "DialogFixture.h"

#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "platform/Localizer.h"
#include "platform/TextCodec.h"
#include "ui/ProgramWindowServices.h"
#include "ui/dialogs/DlgSelectTest.h"
#include "ui/dialogs/DlgSetComment.h"
#include "ui/dialogs/DlgShowAgain.h"
#include "ui_DlgSelectTest.h"
#include "ui_DlgSetComment.h"
#include "ui_DlgShowAgain.h"

#include "support/KeyInput.h"
#include "support/StudyBuilder.h"
#include "support/StudyTags.h"
#include "support/TempDir.h"

#include <QFontMetrics>
#include <QLineEdit>

namespace {

using namespace quelvin;
using dialogtest::WhenModal;

// A whole hour in June 2005; June(10, 9) is 10 June at 09:00, and adding 1 moves it one day on.
TDateTime June(int day, int hour) {
    return EncodeDate(2005, 6, static_cast<uint16_t>(day)) + EncodeTime(static_cast<uint16_t>(hour), 0, 0, 0);
}

class PickerTest : public dialogtest::DialogTest {
protected:
    // A study file whose test n begins at begins[n - 1] and ends a day later, opened in `study`.
    void MakeStudy(const std::vector<TDateTime>& begins, const std::string& name = "study.qvp") {
        // Each case passes its own file name, so every call writes a fresh study in the temp
        // folder.
        path = (dir.path() / name).string();
        TQuelvinProFile maker;
        maker.SetWriteGuard({});
        maker.Open(path);
        // One download per begin date, so test n begins at the nth date given and ends one day
        // later.
        for (TDateTime begin : begins)
            testsupport::SaveDownload(
                maker, path, 1, [](int) { return testsupport::JuneReading(1, 8, 0); },
                testsupport::TestDates{begin, begin + 1});
        maker.Open("");
        study.Open(path);
    }

    // The grid's rows below the header, column by column.
    static std::vector<std::vector<std::string>> Rows(TdlgSelectTest& dialog) {
        std::vector<std::vector<std::string>> rows;
        ModelGrid* grid = dialog.Form().gridSelectTest;
        for (int row = 1; row < grid->RowCount(); ++row)
            rows.push_back({grid->Cell(0, row).toStdString(), grid->Cell(1, row).toStdString(),
                            grid->Cell(2, row).toStdString()});
        return rows;
    }

    testsupport::TempDir dir;
    std::string path;
    TQuelvinProFile study;
};

TEST_F(PickerTest, OneTestGivesSevenWithoutAWindow) {
    MakeStudy({June(3, 8)});
    // With one test there is nothing to choose: the call returns 7, no dialog is shown and the
    // study stays on test 1.
    EXPECT_EQ(SelectComparisonTest(study, June(3, 8)), 7);
    EXPECT_TRUE(shown.Names.empty());
    EXPECT_EQ(study.TestNumber(), 1);
}

TEST_F(PickerTest, ListsTheTestsThatBeginAtAnotherTime) {
    struct Case {
        const char* what;
        std::vector<TDateTime> begins;
        std::vector<std::vector<std::string>> rows;
    };
    // The reference begin is June(10, 9), and any test beginning at exactly that time is left out
    // whatever the current test is: in the first case test 2, in the second tests 1 and 3, leaving
    // only test 2.
    const Case cases[] = {
        {"one left out",
         {June(3, 8), June(10, 9), June(17, 7)},
         {{"1", "03-Jun-05", "04-Jun-05"}, {"3", "17-Jun-05", "18-Jun-05"}}},
        {"two sharing the begin", {June(10, 9), June(3, 8), June(10, 9)}, {{"2", "03-Jun-05", "04-Jun-05"}}},
    };
    for (const Case& c : cases) {
        MakeStudy(c.begins, std::string(c.what) + ".qvp");
        // Each case opens a fresh file, so the current test is set again before the picker runs.
        study.SetTestNumber(2);
        std::vector<std::vector<std::string>> listed;
        WhenModal<TdlgSelectTest>([&](TdlgSelectTest& dialog) {
            listed = Rows(dialog);
            // Column 1 of the header row is entry 1 of the localised column list.
            EXPECT_EQ(dialog.Form().gridSelectTest->Cell(1, 0), GetLineQ(*library, "gridSelectTestCols", 1));
            EXPECT_EQ(study.TestNumber(), 2) << "listing leaves the study on its test";
            dialog.Form().btCancel->click();
        });
        // Cancel gives 2 and leaves test 2 current even though the listing read every test.
        EXPECT_EQ(SelectComparisonTest(study, June(10, 9)), 2) << c.what;
        EXPECT_EQ(listed, c.rows) << c.what;
        EXPECT_EQ(study.TestNumber(), 2) << c.what;
    }
}

TEST_F(PickerTest, OkAndDoubleClickSwitchToTheChosenTestCancelAndEscapeDoNot) {
    MakeStudy({June(3, 8), June(10, 9), June(17, 7)});
    struct Case {
        const char* how;
        std::function<void(TdlgSelectTest&)> act;
        int result;
        int32_t test;
    };
    // Rows count the listed tests only, so with test 2 left out row 2 is test 3 and row 1 is test
    // 1; Cancel and Escape give 2 and switch nothing.
    const Case cases[] = {
        {"OK on the second row",
         [](TdlgSelectTest& d) {
             d.Form().gridSelectTest->SetRow(2);
             d.Form().btOkay->click();
         },
         1, 3},
        {"double click on the first row",
         [](TdlgSelectTest& d) { emit d.Form().gridSelectTest->DblClickCell(1, 1); }, 1, 1},
        {"Cancel", [](TdlgSelectTest& d) { d.Form().btCancel->click(); }, 2, 2},
        {"Escape",
         [](TdlgSelectTest& d) {
             d.Form().gridSelectTest->setFocus();
             testsupport::PressKey(Qt::Key_Escape);
         },
         2, 2},
    };
    for (const Case& c : cases) {
        // OK and double click switch the study, so each case starts again from test 2.
        study.SetTestNumber(2);
        WhenModal<TdlgSelectTest>(c.act);
        EXPECT_EQ(SelectComparisonTest(study, June(10, 9)), c.result) << c.how;
        EXPECT_EQ(study.TestNumber(), c.test) << c.how;
    }
}

// Test 2's begin date carries test 3's tag: reading it raises, and the study is back on its test.
TEST_F(PickerTest, AReadErrorLeavesTheStudyOnItsTest) {
    MakeStudy({June(3, 8), June(10, 9), June(17, 7)});
    {
        TQuelvinProFile maker;
        maker.SetWriteGuard({});
        maker.Open(path);
        TNewINIFile& ini = *maker.GetIniFile();
        std::string value = ini.ReadString("TEST 2", "TestBeginDate", "");
        // The last occurrence of test 2's tag in the stored value is overwritten, six characters
        // long, by test 3's, and the file's checksum is written again after the change.
        const std::size_t tag = value.rfind(testsupport::Tag(2));
        ASSERT_NE(tag, std::string::npos) << value;
        value.replace(tag, 6, testsupport::Tag(3));
        const IniBatch batch = maker.Batch();
        ini.WriteString("TEST 2", "TestBeginDate", value);
        maker.WriteFileCRC();
    }
    study.Open(path);
    study.SetTestNumber(3);
    // The error leaves the call before any window is shown, and the study is back on test 3.
    EXPECT_THROW(SelectComparisonTest(study, June(17, 7)), ETagError);
    EXPECT_EQ(study.TestNumber(), 3);
    EXPECT_TRUE(shown.Names.empty());
}

class CommentTest : public dialogtest::DialogTest {};

TEST_F(CommentTest, OkTakesTheTextAsItStandsCancelAndEscapeKeepTheComment) {
    // The second choice holds Code page 1252 bytes; the drop-down lists it converted with
    // FromCp1252, and picking it gives back the same bytes.
    const std::vector<std::string> choices = {"Walking", "Caf\xe9"};
    struct Case {
        const char* how;
        std::function<void(TdlgSetComment&)> act;
        int result;
        std::string comment;
    };
    // OK returns 1 with the edit text exactly as it stands, empty or with leading and trailing
    // blanks; Cancel and Escape return 2 and leave the comment at "Old".
    const Case cases[] = {
        {"emptied",
         [](TdlgSetComment& d) {
             d.Form().comboComment->setEditText("");
             d.Form().btOkay->click();
         },
         1, ""},
        {"typed with blanks",
         [](TdlgSetComment& d) {
             d.Form().comboComment->lineEdit()->selectAll();
             testsupport::TypeText(" up ");
             d.Form().btOkay->click();
         },
         1, " up "},
        {"picked",
         [](TdlgSetComment& d) {
             d.Form().comboComment->setCurrentIndex(1);
             d.Form().btOkay->click();
         },
         1, "Caf\xe9"},
        {"Cancel",
         [](TdlgSetComment& d) {
             d.Form().comboComment->setEditText("changed");
             d.Form().btCancel->click();
         },
         2, "Old"},
        {"Escape",
         [](TdlgSetComment& d) {
             d.Form().comboComment->setEditText("changed");
             testsupport::PressKey(Qt::Key_Escape);
         },
         2, "Old"},
    };
    for (const Case& c : cases) {
        std::string comment = "Old";
        QStringList items;
        // At each showing the drop-down must list the choices in order, show the current comment
        // and hold the focus before the case acts.
        WhenModal<TdlgSetComment>([&](TdlgSetComment& d) {
            QComboBox* combo = d.Form().comboComment;
            for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
            EXPECT_EQ(combo->currentText(), "Old");
            EXPECT_EQ(QApplication::focusWidget(), combo) << "the drop-down has the focus";
            c.act(d);
        });
        EXPECT_EQ(EditDiaryComment(comment, choices), c.result) << c.how;
        EXPECT_EQ(comment, c.comment) << c.how;
        EXPECT_EQ(items, (QStringList{"Walking", FromCp1252("Caf\xe9")})) << c.how;
    }
}

class ShowAgainTest : public dialogtest::DialogTest {
protected:
    // One form serves every showing, so state kept between showings, such as the check box,
    // carries from one Execute to the next.
    TfrmShowAgain form;
};

TEST_F(ShowAgainTest, ShownOnlyWhileTheFlagIsOnTheCheckBoxTurnsItOff) {
    bool showAgain = false;
    // With the flag off no dialog is shown and 1 is returned at once.
    EXPECT_EQ(form.Execute("Calipers", "Drag on the graph.", showAgain), 1);
    EXPECT_FALSE(showAgain);
    EXPECT_TRUE(shown.Names.empty());

    showAgain = true;
    WhenModal<TfrmShowAgain>([](TfrmShowAgain& d) { d.Form().btOkay->click(); });
    // OK alone leaves the flag on; ticking the box before OK turns it off, and the record then
    // holds exactly these two showings.
    EXPECT_EQ(form.Execute("Calipers", "Drag on the graph.", showAgain), 1);
    EXPECT_TRUE(showAgain);

    WhenModal<TfrmShowAgain>([](TfrmShowAgain& d) {
        d.Form().cbDoNotShow->click();
        d.Form().btOkay->click();
    });
    EXPECT_EQ(form.Execute("Calipers", "Drag on the graph.", showAgain), 1);
    EXPECT_FALSE(showAgain);
    EXPECT_EQ(shown.Names, (std::vector<std::string>{"quelvin::TfrmShowAgain", "quelvin::TfrmShowAgain"}));

    // The check box keeps its state for the next showing.
    showAgain = true;
    // The box is still ticked from the last showing, so a plain OK turns the flag off again.
    bool checked = false;
    WhenModal<TfrmShowAgain>([&](TfrmShowAgain& d) {
        checked = d.Form().cbDoNotShow->isChecked();
        d.Form().btOkay->click();
    });
    form.Execute("Calipers", "Drag on the graph.", showAgain);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(showAgain);
}

TEST_F(ShowAgainTest, SizedToItsTextAtEachShowing) {
    struct Seen {
        QString caption, checkCaption;
        QRect panel, label, check, button;
        QSize form;
    };
    // Reads the captions and geometry while the form is shown for `text`, then closes it with OK.
    const auto show = [this](const std::string& text) {
        Seen seen;
        bool showAgain = true;
        WhenModal<TfrmShowAgain>([&](TfrmShowAgain& d) {
            Ui::frmShowAgain& f = d.Form();
            seen = {d.windowTitle(),
                    f.cbDoNotShow->text(),
                    f.pnlText->geometry(),
                    f.lblText->geometry(),
                    f.cbDoNotShow->geometry(),
                    f.btOkay->geometry(),
                    d.size()};
            f.btOkay->click();
        });
        form.Execute("Calipers", text, showAgain);
        return seen;
    };
    const QFontMetrics metrics(form.Form().lblText->font());
    const std::string longest = "a line much longer than the check box's caption, which sets the width";
    // Lines are separated by CR LF; the second is the widest, so it sets the form's width.
    const Seen three = show("First line\r\n" + longest + "\r\nthird");
    EXPECT_EQ(three.caption, "Calipers");
    EXPECT_EQ(three.checkCaption, GetLineQ(*library, "cbDoNotShow", 0));
    // 32 pixels are added to the lines' height, e.g. with 15-pixel lines the panel is 77 high; the
    // width is the widest line's advance with 32 on each side.
    EXPECT_EQ(three.panel.height(), 3 * metrics.height() + 32);
    EXPECT_EQ(three.panel.width(), three.form.width());
    EXPECT_EQ(three.form.width(), 32 + metrics.horizontalAdvance(QString::fromStdString(longest)) + 32);
    // Every line fits the label; the check box and the button follow 10 pixels apart, the button centred.
    EXPECT_GE(three.label.width(), metrics.horizontalAdvance(QString::fromStdString(longest)));
    EXPECT_TRUE(three.panel.contains(three.label.translated(three.panel.topLeft())));
    // QRect's bottom is its last row, so bottom() + 1 is the first row below and 10 more is the
    // gap.
    EXPECT_EQ(three.check.top(), three.panel.bottom() + 1 + 10);
    EXPECT_EQ(three.button.top(), three.check.bottom() + 1 + 10);
    // Integer division centres the button, rounding down when the spare width is odd.
    EXPECT_EQ(three.button.left(), (three.form.width() - three.button.width()) / 2);
    EXPECT_EQ(three.form.height(), three.button.bottom() + 1 + 38);
    EXPECT_LE(three.check.right(), three.form.width());

    // A shorter message makes the form smaller again: the check box's caption sets the width.
    const Seen one = show("Short");
    EXPECT_EQ(one.panel.height(), metrics.height() + 32);
    // With the check box's caption wider than the text, the width is that caption's advance plus
    // the check box's left offset, within the same 32-pixel margins.
    EXPECT_EQ(one.form.width(), 32 + metrics.horizontalAdvance(one.checkCaption) + one.check.left() + 32);
    EXPECT_LT(one.form.height(), three.form.height());
}

// The program's window services reach the two routines (the diary-comment dialog is the readings view's:
// tests/ui/readings; the calculator the summary view's: tests/ui/thresholds).
TEST(DialogEntries, TheProgramsServicesShowTheSmallDialogs) {
    // A plain test with no fixture, so it makes the application itself and records dialogs with
    // its own ShownDialogs; no language library is loaded.
    testsupport::EnsureQtApp();
    ProgramWindowServices entries;
    bool showAgain = false;
    dialogtest::ShownDialogs shown;
    // No modal hook is queued, so both calls have to return without a modal loop: ShowAgain with
    // the flag off gives 1, and the picker on an unopened study gives 7.
    EXPECT_EQ(entries.ShowAgain("caption", "text", showAgain), 1);
    EXPECT_FALSE(showAgain);
    TQuelvinProFile closed;
    EXPECT_EQ(entries.SelectComparisonTest(closed, 0), 7);
    EXPECT_TRUE(shown.Names.empty());
}

}  // namespace
