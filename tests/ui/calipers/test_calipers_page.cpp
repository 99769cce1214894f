// The caliper pages on the real main window: drawing a caliper (and not drawing one), the names it gets,
// the editor's answers and what reaches the study file, deleting, the limit of twelve, the show-again box,
// the statistics page's tables, read-only studies, and no message box from a repaint.
#include "CaliperFixture.h"

#include "core/runtime/ResourceDLL.h"
#include "core/text/Format.h"
#include "graphs/FrameStatistics.h"
#include "ui/review/CaliperTexts.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <set>

namespace {

using namespace quelvin;
using calipertest::CaliperTest;
using calipertest::FileBytes;

// Only a press is sent, with no release. Keys below Qt::Key_Escape are given their character as
// event text, so a letter arrives as typed input. Shift and other special keys arrive without
// text.
void SendKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                    key < Qt::Key_Escape ? QString(QChar(key)) : QString());
    QApplication::sendEvent(target, &press);
}

// The local point is also mapped to global coordinates, and the event is delivered synchronously,
// so its effect can be checked on the next line. `button` is the button that changed. `buttons` is
// the held state after the change: left during press and move, none after release.
void Mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// New calipers are named with this text plus the lowest free number; the tests below expect "1",
// then "2".
std::string Text500() {
    return GetResourceString(500);
}

// Clicking New and then releasing on the press column leaves caliper mode without adding anything.
// A key typed during a drag does the same. Each time the commands come back on and the editor is
// never called.
TEST_F(CaliperTest, AnEmptyDragOrAKeyCreatesNothing) {
    ShowStudy();
    ASSERT_TRUE(window->Form().btNewCalipers->isEnabled());
    window->Form().btNewCalipers->click();
    EXPECT_TRUE(window->InCaliperMode());
    EXPECT_FALSE(CommandsOn());
    // While caliper mode is on, the graph shows the split cursor. Ending the mode in any way
    // returns it to the arrow.
    EXPECT_EQ(window->GraphBP()->Graph->cursor().shape(), Qt::SplitHCursor);
    // Both ends are on column 300, so the dragged range is empty.
    Drag(300, 300);
    EXPECT_FALSE(window->InCaliperMode());
    EXPECT_TRUE(CommandsOn());
    EXPECT_EQ(window->GraphBP()->Graph->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(window->Calipers().List()->Count(), 0);

    // Shift is part of the gesture; a character ends the drag as an empty range.
    window->Form().btNewCalipers->click();
    // The press goes straight to the readings handler at x 100, so the drag anchor is set without
    // a real mouse event. The next line checks that anchor before any key is sent.
    window->Readings().GraphMouseDown(Qt::LeftButton, Qt::NoModifier, 100, 10);
    ASSERT_EQ(window->Readings().DragAnchor(), 100);
    // Keys are sent to the widget that has focus, as a user's typing would be. If the platform
    // leaves no focus widget, the window itself takes them.
    QApplication::setActiveWindow(window.get());
    window->GridTabularData()->setFocus();
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window.get();
    // Shift carries no text, so it counts as part of the gesture and the mode stays on.
    SendKey(focus, Qt::Key_Shift);
    EXPECT_TRUE(window->InCaliperMode());
    // A letter carries text, so it ends the drag as an empty range. The anchor goes back to -1 and
    // nothing is saved.
    SendKey(focus, Qt::Key_A);
    EXPECT_FALSE(window->InCaliperMode());
    EXPECT_TRUE(CommandsOn());
    EXPECT_EQ(window->Calipers().List()->Count(), 0);
    EXPECT_TRUE(Edited.empty());
    EXPECT_EQ(window->Readings().DragAnchor(), -1);
}

TEST_F(CaliperTest, ADragOnTheGraphDrawsACaliper) {
    ShowStudy();
    QWidget* graph = window->GraphBP()->Graph;
    window->Form().btNewCalipers->click();
    // The left button is pressed at x 150 and held while the mouse moves to x 300. Before release,
    // column 200 is already marked and the start label already shows the time at x 150, so the
    // page follows the drag live.
    Mouse(graph, QEvent::MouseButtonPress, {150, 40}, Qt::LeftButton, Qt::LeftButton);
    Mouse(graph, QEvent::MouseMove, {300, 40}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(Graph().bit_is_set(200));  // the dragged range is highlighted and its values shown
    EXPECT_EQ(window->Form().lblCaliperStartTime->text().toStdString(),
              CaliperTimeText(Graph().XToTime(150)));
    // The release ends the mode. The editor is then opened once, on the new name with the new flag
    // set, and the caliper reaches the study file.
    Mouse(graph, QEvent::MouseButtonRelease, {300, 40}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(window->InCaliperMode());
    EXPECT_TRUE(CommandsOn());
    ASSERT_EQ(Edited.size(), 1u);
    EXPECT_EQ(Edited[0], (EditorCall{Text500() + "1", true}));
    EXPECT_EQ(StoredNames(), std::vector<std::string>{Text500() + "1"});

    // A press and a release on the same column draw nothing.
    window->Form().btNewCalipers->click();
    // A press and release on the same column give an empty range. The mode ends, the editor count
    // stays at one and the list keeps one caliper.
    Mouse(graph, QEvent::MouseButtonPress, {200, 40}, Qt::LeftButton, Qt::LeftButton);
    Mouse(graph, QEvent::MouseButtonRelease, {200, 40}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(window->InCaliperMode());
    EXPECT_TRUE(CommandsOn());
    EXPECT_EQ(Edited.size(), 1u);
    EXPECT_EQ(window->Calipers().List()->Count(), 1);
}

TEST_F(CaliperTest, NewCalipersAreNumberedAndSavedInOneCommit) {
    ShowStudy();
    for (int n = 1; n <= 2; ++n) {
        window->Form().btNewCalipers->click();
        // Commits() counts writes to the study, so the difference checks that each added caliper
        // costs exactly one commit.
        const uint64_t before = Commits();
        Drag(400, 200);  // dragged leftwards: the range is still 200..400
        EXPECT_EQ(Commits() - before, 1u);
    }
    ASSERT_EQ(Edited.size(), 2u);
    EXPECT_EQ(Edited[0], (EditorCall{Text500() + "1", true}));
    EXPECT_EQ(Edited[1], (EditorCall{Text500() + "2", true}));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{Text500() + "1", Text500() + "2"}));
    // The last one is selected; its range is on the graph.
    EXPECT_EQ(Combo()->currentIndex(), 1);
    EXPECT_EQ(window->Calipers().GetSelectedCaliperName(), Text500() + "2");
    TCalipersRec second;
    window->Calipers().List()->GetItem(1, second);
    // A time maps back to a whole pixel, so the start is allowed to be one column off 200.
    EXPECT_NEAR(Graph().TimeToX(second.StartTime), 200, 1);
    EXPECT_LT(second.StartTime, second.StopTime);
    EXPECT_TRUE(window->Form().btEditCalipers->isEnabled());

    // Deleting the first frees its number.
    Combo()->setCurrentIndex(0);
    // This runs the combo's command as a user selection would. Answer = 6 then lets the delete go
    // ahead without another question.
    window->RunCommand("comboCalipersNames");
    Answer = 6;
    window->Form().btDeleteCalipers->click();
    window->Form().btNewCalipers->click();
    // The new caliper takes number 1 again, the lowest free one, and is stored after the remaining
    // "2".
    Drag(100, 150);
    EXPECT_EQ(Edited.back(), (EditorCall{Text500() + "1", true}));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{Text500() + "2", Text500() + "1"}));
}

TEST_F(CaliperTest, CancelledEditorsLeaveListAndFileAlone) {
    ShowStudy({Caliper("Morning", 30, 120)});
    const std::string bytes = FileBytes(StudyPath());
    // With answer 2 the editor is treated as cancelled. The caliper from the drag is taken back
    // and the file must match its earlier bytes exactly.
    EditorAnswer = 2;
    window->Form().btNewCalipers->click();
    Drag(100, 300);
    EXPECT_EQ(window->Calipers().List()->Count(), 1);
    EXPECT_EQ(FileBytes(StudyPath()), bytes);
    EXPECT_TRUE(CommandsOn());

    Combo()->setCurrentIndex(0);
    window->RunCommand("comboCalipersNames");
    // RenameTo is only kept when the editor answers 1. The editor's record shows the name as it
    // was when opened ("Morning") and the flag false, because the caliper already existed.
    RenameTo = "Renamed";
    window->Form().btEditCalipers->click();
    EXPECT_EQ(Edited.back(), (EditorCall{"Morning", false}));
    EXPECT_EQ(FileBytes(StudyPath()), bytes);

    // OK: the list is saved in one commit and the entry keeps its place.
    EditorAnswer = 1;
    // Saving an edited caliper writes the whole list in one commit, and the combo keeps the entry
    // at its old index.
    const uint64_t before = Commits();
    window->Form().btEditCalipers->click();
    EXPECT_EQ(Commits() - before, 1u);
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Renamed"});
    EXPECT_EQ(Combo()->currentIndex(), 0);
    EXPECT_EQ(window->Calipers().GetSelectedCaliperName(), "Renamed");
}

TEST_F(CaliperTest, DeleteAsksAndTheLastOneTakesThePagesAlong) {
    ShowStudy({Caliper("Morning", 30, 120)});
    const int statsTab = window->Form().PageControl->indexOf(window->Form().tabCalipersStats);
    EXPECT_TRUE(window->Form().PageControl->isTabVisible(statsTab));
    Combo()->setCurrentIndex(0);
    window->RunCommand("comboCalipersNames");
    const std::string bytes = FileBytes(StudyPath());
    Boxes.clear();
    // With answer 7 the question is declined. The question is text 491 filled with the name and
    // the start and stop clock times, and nothing changes in the list or on disk.
    Answer = 7;
    window->Form().btDeleteCalipers->click();
    EXPECT_EQ(Boxes, std::vector<std::string>{Format(GetResourceString(491), {"Morning", "08:30", "10:00"})});
    EXPECT_EQ(window->Calipers().List()->Count(), 1);
    EXPECT_EQ(FileBytes(StudyPath()), bytes);

    Answer = 6;
    // Deleting the last caliper hides the statistics tab and disables the combo and Edit. It also
    // resets the value labels to "-" and the time labels to a single space.
    window->Form().btDeleteCalipers->click();
    EXPECT_EQ(window->Calipers().List()->Count(), 0);
    EXPECT_TRUE(StoredNames().empty());
    EXPECT_FALSE(window->Form().PageControl->isTabVisible(statsTab));
    EXPECT_FALSE(Combo()->isEnabled());
    EXPECT_FALSE(window->Form().btEditCalipers->isEnabled());
    EXPECT_EQ(window->Form().lblCaliperSysAvg->text(), "-");
    EXPECT_EQ(window->Form().lblCaliperStartTime->text(), " ");
}

TEST_F(CaliperTest, NewIsOffAtTwelveAndAsksTheShowAgainBox) {
    std::vector<TCalipersRec> eleven;
    // Eleven short calipers ten minutes apart, so one more drag reaches twelve.
    for (int i = 0; i < 11; ++i) eleven.push_back(Caliper("C" + std::to_string(i), i * 10, i * 10 + 5));
    // With the help switch on, New asks the show-again box once before drawing, using texts 494
    // and 495.
    ConfigFile().SetCaliperHelp(true);
    ShowStudy(eleven);
    EXPECT_TRUE(window->Form().btNewCalipers->isEnabled());
    window->Form().btNewCalipers->click();
    ASSERT_EQ(ShowAgainAsked.size(), 1u);
    EXPECT_EQ(ShowAgainAsked[0].Caption, GetResourceString(494));
    EXPECT_EQ(ShowAgainAsked[0].Text, GetResourceString(495));
    EXPECT_TRUE(ShowAgainAsked[0].ShowAgain);
    // Whatever the box hands back is stored in the settings, so the switch reads off afterwards.
    EXPECT_FALSE(ConfigFile().GetCaliperHelp());  // the switch as the box returned it
    Drag(10, 40);
    EXPECT_EQ(window->Calipers().List()->Count(), 12);
    EXPECT_FALSE(window->Form().btNewCalipers->isEnabled());
    // At twelve, New is refused even when called directly: the mode stays off and the box is not
    // asked again.
    window->Calipers().NewCaliper();  // refused even when called
    EXPECT_FALSE(window->InCaliperMode());
    EXPECT_EQ(ShowAgainAsked.size(), 1u);
}

TEST_F(CaliperTest, ReadOnlyStudiesOfferNoCaliperEdits) {
    // The second argument opens the study read-only.
    ShowStudy({Caliper("Morning", 30, 120)}, true);
    Combo()->setCurrentIndex(0);
    window->RunCommand("comboCalipersNames");
    const std::string bytes = FileBytes(StudyPath());
    for (QPushButton* button :
         {window->Form().btNewCalipers, window->Form().btEditCalipers, window->Form().btDeleteCalipers})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // These direct calls do nothing: no mode, no editor, no change to the list or file.
    window->Calipers().NewCaliper();
    window->Calipers().EditSelectedCaliper();
    window->Calipers().DeleteSelectedCaliper();
    EXPECT_FALSE(window->InCaliperMode());
    EXPECT_TRUE(Edited.empty());
    EXPECT_EQ(window->Calipers().List()->Count(), 1);
    EXPECT_EQ(FileBytes(StudyPath()), bytes);
    // Showing it still works.
    EXPECT_EQ(window->Form().lblCaliperStartTime->text(), "08:30 06/01/2005");
}

TEST_F(CaliperTest, SelectedCaliperShowsItsValues) {
    // 08:30 to 10:00 holds readings 3 to 9; reading 4 is excluded.
    ShowStudy({Caliper("Morning", 30, 120)});
    Combo()->setCurrentIndex(0);
    window->RunCommand("comboCalipersNames");
    EXPECT_EQ(window->Form().lblCaliperStartTime->text(), "08:30 06/01/2005");
    EXPECT_EQ(window->Form().lblCaliperStopTime->text(), "10:00 06/01/2005");
    // Readings 3 to 9 are seven readings. Reading 4 is excluded, which leaves 6.
    EXPECT_EQ(window->Form().lblCaliperSampleCount->text(), "6");
    EXPECT_EQ(window->Form().lblCaliperDurationValue->text().toStdString(),
              Format(GetResourceString(513), {1, 30}));
    // Systolic 113, 115..119: mean 116.33, max 119, min 113.
    EXPECT_EQ(window->Form().lblCaliperSysAvg->text(), "116");
    EXPECT_EQ(window->Form().lblCaliperSysMax->text(), "119");
    EXPECT_EQ(window->Form().lblCaliperSysMin->text(), "113");
    TCalipersRec morning;
    window->Calipers().List()->GetItem(0, morning);
    // The highlight starts exactly at the caliper's first column; the column left of it stays
    // clear.
    const int first = Graph().TimeToX(morning.StartTime);
    EXPECT_TRUE(Graph().bit_is_set(first));
    EXPECT_FALSE(Graph().bit_is_set(first - 1));

    // The thresholds page clears the highlight.
    window->Form().pageGraphControls->setCurrentWidget(window->Form().tabThresholds);
    EXPECT_FALSE(Graph().bit_is_set(first));
}

TEST_F(CaliperTest, NoBoxFromARepaintOnlyFromTheUsersSelection) {
    ShowStudy({Caliper("Morning", 30, 120)});
    Combo()->setCurrentIndex(0);
    window->RunCommand("comboCalipersNames");
    Boxes.clear();
    // A graph shrunk below 20 pixels places no time.
    window->GraphBP()->Graph->setFixedWidth(10);
    window->GraphBP()->Graph->FollowSize();
    ASSERT_LT(Graph().TimeToX(0.5), 0);
    // Reselecting and repainting again and again must never raise a box.
    for (int i = 0; i < 3; ++i) {
        window->Calipers().ReselectCaliperRange();
        window->GraphBP()->Graph->repaint();
        QApplication::processEvents();
    }
    EXPECT_TRUE(Boxes.empty());
    // A selection made through the command is a user's selection, so exactly one box reports the
    // range.
    window->RunCommand("comboCalipersNames");
    EXPECT_EQ(Boxes, std::vector<std::string>{kInvalidCaliperRange});
}

TEST_F(CaliperTest, StatisticsPageHasATablePerCaliper) {
    // The middle caliper is disabled but still gets a table.
    ShowStudy({Caliper("Caliper A", 0, 90), Caliper("Off", 60, 120, false), Caliper("Caliper C", 120, 240)});
    window->Form().PageControl->setCurrentWidget(window->Form().tabCalipersStats);
    QApplication::processEvents();
    std::vector<TFrameStatistics*> frames;
    // The tables are named FrameStatistics0 to 2 after their places in the list.
    for (int i = 0; i < 3; ++i) {
        auto* frame = window->Form().scrollCalipersContents->findChild<TFrameStatistics*>(
            QStringLiteral("FrameStatistics%1").arg(i));
        ASSERT_NE(frame, nullptr) << i;
        frames.push_back(frame);
    }
    const int w = frames[0]->width();
    const int h = frames[0]->height();
    // The first column is 16 pixels from the left. The second column is one table width plus 32 in
    // (16 margin and 16 gap). The second row is one table height plus 16 down, as
    // CaliperTablePosition gives for 400 by 200: 16, 432 and 216.
    EXPECT_EQ(frames[0]->pos(), QPoint(16, 0));
    EXPECT_EQ(frames[1]->pos(), QPoint(w + 32, 0));
    EXPECT_EQ(frames[2]->pos(), QPoint(16, h + 16));

    // The disabled caliper's table stays empty; the others are drawn over the whole picture.
    const auto colours = [](TFrameStatistics* frame) {
        const QImage picture = frame->Image->Picture().copy();
        std::set<QRgb> seen;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) seen.insert(picture.pixel(x, y));
        return std::make_pair(seen.size(), picture.size());
    };
    EXPECT_EQ(colours(frames[1]).first, 1u);
    EXPECT_GT(colours(frames[0]).first, 1u);
    EXPECT_EQ(colours(frames[0]).second, frames[0]->Image->size());

    // Showing the page again replaces the tables.
    window->Calipers().ShowCaliperStatistics();
    EXPECT_EQ(window->Form().scrollCalipersContents->findChildren<TFrameStatistics*>().size(), 3u);

    TCalipersRec first;
    window->Calipers().List()->GetItem(0, first);
    // Twelve zero offsets.
    const std::array<int16_t, 12> offsets{};
    const StatisticsTableText table =
        CaliperTableText(window->StatisticsPage().Current(), StudyFile(), first, offsets);
    // The title must begin with the caliper's name between the \B and \b markers, followed by a
    // space.
    EXPECT_EQ(table.Title.rfind("\\BCaliper A\\b ", 0), 0u) << table.Title;
    const TStatistics& s = window->StatisticsPage().Current();
    // 08:00 to 09:30: seven readings, six valid; systolic above 135 none.
    EXPECT_EQ(table.Load, Format(GetResourceString(446),
                                 {0, s.GetThreshold(svSys, scAwake), s.GetThreshold(svSys, scAsleep), 0,
                                  s.GetThreshold(svDia, scAwake), s.GetThreshold(svDia, scAsleep)}));
    EXPECT_NE(table.Title.find("valid 6 of 7"), std::string::npos) << table.Title;
}

}  // namespace
