// The readings view on the real main window: the window's commands and context menu reach it, its services
// (the lease, the graph's refill and the statistics, the diary-comment dialog, the caliper page) are the
// window's, a read-only study, a drag that draws a caliper, and the restore. The view alone:
// readings/test_readings_view.cpp.
#include "ReviewFixture.h"
#include "readings/ReadingsStudy.h"

#include "ui/main/MainWindowReadingsHost.h"

#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

namespace {

using namespace quelvin;
using readingstest::FileComment;
using readingstest::Readings;
using reviewtest::ReviewTest;

uint8_t FileStatus(const std::string& path, int32_t n) {
    TQuelvinProFile file;
    file.Open(path);
    return file.GetReadingStatus(n);
}

void SendMouse(QWidget* widget, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPointF pos(x, 10);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

using ReadingsWindowTest = ReviewTest;

// The toggle command and column 0 write the file in one commit; the window fills the graph again (drawn
// again, the caliper range reselected with the caliper page in front) and the statistics go stale. The
// context menu asks the view which items it offers.
TEST_F(ReadingsWindowTest, TheToggleGoesThroughTheWindowsGraphAndStatistics) {
    const std::string path = Download("toggle.qvp", Readings());
    Show(path);
    window->Form().pageGraphControls->setCurrentWidget(window->Form().tabCalipers);
    window->GraphBP()->Graph->repaint();
    for (int row : {2, 3}) {
        window->StatisticsPage().Current();
        Reselects = 0;
        IniDocument::ResetProcessCounters();
        Grid().SetRow(row);
        emit Grid().customContextMenuRequested(QPoint(5, 5));
        auto* menu = window->findChild<QMenu*>("BPGraphPopupMenu");
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        menu->hide();
        ASSERT_TRUE(window->Form().miToggleTag->isEnabled()) << row;
        window->Form().miToggleTag->trigger();
        window->GraphBP()->Graph->repaint();
        EXPECT_EQ(FileStatus(path, row), row == 2 ? bpsExcluded : bpsValid) << row;
        EXPECT_EQ(CellText(0, row), row == 2 ? "*" : "") << row;
        EXPECT_EQ(Commits(), 1u) << row;
        EXPECT_TRUE(CrcValid(path)) << row;
        EXPECT_TRUE(window->StatisticsPage().Stale()) << row;
        EXPECT_GE(Reselects, 1) << row;  // the graph is drawn again
    }
    EXPECT_EQ(Graph().get_tag(1), 1);  // the graph shows the new statuses
    Grid().SetRow(5);
    emit Grid().customContextMenuRequested(QPoint(5, 5));
    window->findChild<QMenu*>("BPGraphPopupMenu")->hide();
    EXPECT_FALSE(window->Form().miToggleTag->isEnabled());
    EXPECT_TRUE(window->Form().miSetComment->isEnabled());
}

// The comment command asks the window's diary-comment dialog (the fixture's recorder) with the choices of the
// program's settings; Cancel stores nothing.
TEST_F(ReadingsWindowTest, TheCommentCommandGoesThroughTheDiaryCommentDialog) {
    const std::string path = Download("comment.qvp", Readings());
    Show(path);
    ConfigFile().SetComments(ConfigFile().CurrentConfig(), {"Mine", "Other"});
    window->ApplySettings();
    Grid().SetRow(5);
    window->Form().miSetComment->trigger();
    EXPECT_EQ(Calls, std::vector<std::string>{"EditDiaryComment"});
    EXPECT_EQ(FileComment(path, 5), "");

    std::vector<std::string> asked;
    DiaryComment = [&](std::string& comment, const std::vector<std::string>& choices) {
        asked.push_back(comment);
        EXPECT_EQ(choices, (std::vector<std::string>{"Mine", "Other"}));
        comment = "x";
        return 1;
    };
    IniDocument::ResetProcessCounters();
    window->Form().miSetComment->trigger();
    EXPECT_EQ(asked, std::vector<std::string>{""});
    EXPECT_EQ(FileComment(path, 5), "x");
    EXPECT_EQ(CellText(8, 5), "x");
    EXPECT_EQ(Commits(), 1u);
    EXPECT_TRUE(CrcValid(path));
}

// The program's readings services open the diary-comment dialog over the window.
TEST_F(ReadingsWindowTest, TheProgramsServicesOpenTheDiaryCommentDialog) {
    std::vector<std::string> windows;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&windows] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            windows.push_back(modal->objectName().toStdString());
            modal->close();
        }
    });
    closer.start(0);
    std::string comment = "old";
    EXPECT_EQ(MainWindowReadingsHost(*window)->EditDiaryComment(comment, {"Walking"}), 2);
    EXPECT_EQ(windows, std::vector<std::string>{"dlgSetComment"});
    EXPECT_EQ(comment, "old");
}

TEST_F(ReadingsWindowTest, AReadOnlyStudyOffersNoEditAndStaysByteIdentical) {
    const std::string path = Download("readonly.qvp", Readings());
    const std::string before = testsupport::readBytes(path);
    Show(path, true);
    ASSERT_FALSE(TheStudyAccess().CanWrite());
    int asked = 0;
    DiaryComment = [&](std::string&, const std::vector<std::string>&) {
        ++asked;
        return 1;
    };
    ThresholdsDialog = [&](int) {
        ++asked;
        return 1;
    };
    ThresholdCalculator = [&](ThresholdLimits&) {
        ++asked;
        return 1;
    };

    Grid().SetRow(1);
    emit Grid().customContextMenuRequested(QPoint(5, 5));
    window->findChild<QMenu*>("BPGraphPopupMenu")->hide();
    EXPECT_FALSE(window->Form().miToggleTag->isEnabled());
    EXPECT_FALSE(window->Form().miSetComment->isEnabled());
    EXPECT_FALSE(window->Form().btSetThresholdLimits->isEnabled());
    EXPECT_FALSE(window->Form().btSetThresholdTimes->isEnabled());
    EXPECT_FALSE(window->Form().btPedThresholds->isEnabled());

    emit Grid().ClickCell(0, 1);
    emit Grid().ClickCell(8, 2);
    EXPECT_EQ(Grid().findChild<QComboBox*>("gridTabularDataCommentEditor"), nullptr);
    window->Form().miToggleTag->setEnabled(true);
    window->Form().miSetComment->setEnabled(true);
    window->Form().miToggleTag->trigger();
    window->Form().miSetComment->trigger();
    window->Summary().SetThresholdLimits(1);
    window->Summary().PedThresholds();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(CellText(0, 1), "");
    EXPECT_EQ(testsupport::readBytes(path), before);
    EXPECT_TRUE(Boxes.empty());
}

// In caliper mode a drag on the graph shows the range's values on the caliper page, and the release ends the
// drag there (no caliper list here: nothing is made).
TEST_F(ReadingsWindowTest, ACaliperDragReachesTheCaliperPage) {
    Show(Download("drag.qvp", Readings()));
    TTimeGraph& graph = Graph();
    QWidget* view = window->GraphBP()->Graph;
    window->Form().lblCaliperSampleCount->clear();
    window->SetCaliperMode(true);
    SendMouse(view, QEvent::MouseButtonPress, 40, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(window->Readings().DragAnchor(), 40);
    SendMouse(view, QEvent::MouseMove, 60, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(graph.bit_is_set(50));
    EXPECT_TRUE(graph.SuppressTimeCursor);
    EXPECT_FALSE(window->Form().lblCaliperSampleCount->text().isEmpty());
    SendMouse(view, QEvent::MouseButtonRelease, 60, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(window->InCaliperMode());
    EXPECT_EQ(window->Readings().DragAnchor(), -1);
    EXPECT_FALSE(graph.SuppressTimeCursor);
}

TEST_F(ReadingsWindowTest, GraphTypeTogglesFromTheMenuAndTheButton) {
    Show(Download("type.qvp", Readings()));
    ConfigFile().SetGraphType(1);
    window->Form().miToggleGraphType->trigger();
    EXPECT_EQ(ConfigFile().GetGraphType(), 2);
    window->Form().miToggleGraphType_Button->click();
    EXPECT_EQ(ConfigFile().GetGraphType(), 1);
}

// After a restore the cursor is allowed again and stands on the selected row's reading.
TEST_F(ReadingsWindowTest, RestoreBringsTheCursorBackToTheSelectedRow) {
    Show(Download("restore.qvp", Readings()));
    Grid().SetRow(6);
    Graph().SetTimeCursor(false);
    Graph().SuppressTimeCursor = true;
    window->AppRestore();
    EXPECT_FALSE(Graph().SuppressTimeCursor);
    EXPECT_TRUE(Graph().TimeCursor());
    EXPECT_EQ(Graph().TimeCursorStart(), Graph().get_prs_time(5));
}

}  // namespace
