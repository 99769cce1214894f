// The readings grid and graph as one view on the real main window: excluding readings, diary comments, the
// context menu, a read-only study, paging the graph, dragging on it, its legend and the graph type.
#include "ReviewFixture.h"

#include "graphs/ScrollBoxExt.h"
#include "platform/canvas/Color.h"
#include "ui/review/ReadingsViewRules.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

using namespace quelvin;
using reviewtest::ReviewTest;
using testsupport::JuneReading;

namespace {

// Statuses 0, 0, 1, 2 (no pressure), 3 (event), 0, then two valid ones.
std::vector<TBPRec> Readings() {
    // Eight readings half an hour apart from 8:00 on day 3; grid row n (row 0 is the header) shows
    // file reading n, and graph reading index n-1 is the same reading, so row 6 is ReadingX(5).
    return {JuneReading(3, 8, 0),
            JuneReading(3, 8, 30, 125, 82, 71),
            JuneReading(3, 9, 0, 131, 85, 72, bpsExcluded),
            JuneReading(3, 9, 30, 0, 0, 0, bpsNoBloodPressure),
            JuneReading(3, 10, 0, 0, 0, 0, bpsEventMarker),
            JuneReading(3, 10, 30, 118, 77, 66),
            JuneReading(3, 11, 0, 121, 78, 67),
            JuneReading(3, 11, 30, 122, 79, 68)};
}

// Opens a fresh file object on the path, so the statuses come from what was committed to disk, not
// from the window's copy; element n-1 holds reading n.
std::vector<uint8_t> FileStatuses(const std::string& path) {
    TQuelvinProFile file;
    file.Open(path);
    std::vector<uint8_t> statuses;
    for (int32_t n = 1; n <= file.GetReadingCount(); ++n) statuses.push_back(file.GetReadingStatus(n));
    return statuses;
}

// Reads the comment from disk after selecting test 1; the readings here are downloaded into it.
std::string FileComment(const std::string& path, int32_t n) {
    TQuelvinProFile file;
    file.Open(path);
    file.SetTestNumber(1);
    return file.GetReadingComment(n);
}

// The event is sent synchronously, so the view's handler has finished when this returns; y is
// fixed at 10 because only the x position picks a reading or column.
void SendMouse(QWidget* widget, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers) {
    const QPointF pos(x, 10);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

class ReadingsViewTest : public ReviewTest {
protected:
    // Runs a full paint of the readings graph and counts the paint handler's runs with the caliper page in
    // front (the reselect hook is called from it).
    int PaintsAfter(const std::function<void()>& action) {
        int paints = 0;
        const auto reselect = window->PaintReselectHook;
        window->PaintReselectHook = [&paints] { ++paints; };
        window->ui->pageGraphControls->setCurrentWidget(window->ui->tabCalipers);
        // Flushing any paint already due before counting means only paints caused by the action
        // are measured.
        window->GraphBP()->Graph->repaint();  // nothing stale yet: no run
        paints = 0;
        action();
        // repaint paints at once rather than queuing, so the count is final when this returns.
        window->GraphBP()->Graph->repaint();
        window->PaintReselectHook = reselect;
        return paints;
    }
};

}  // namespace

TEST_F(ReadingsViewTest, Column0TogglesValidAndExcludedInOneCommit) {
    const std::string path = Download("toggle.qvp", Readings());
    Show(path);
    ASSERT_EQ(FileStatuses(path), (std::vector<uint8_t>{0, 0, 1, 2, 3, 0, 0, 0}));
    // Row 2 (valid) becomes excluded and row 3 (excluded) valid, each with one commit; rows 4 and
    // 5 (no pressure, event) show "!" and refuse the toggle, so nothing is written.
    const struct {
        int row;
        const char* mark;
        uint8_t status;
        bool writes;
    } cases[] = {{2, "*", 1, true}, {3, "", 0, true}, {4, "!", 2, false}, {5, "!", 3, false}};
    for (const auto& c : cases) {
        // Kept so the refused toggles can be checked to leave the file byte for byte unchanged.
        const std::string before = testsupport::readBytes(path);
        // Brings the statistics up to date first, so the Stale check below proves the click itself
        // marked them stale.
        window->StatisticsPage().Current();
        // Commits() then counts only the writes of this one click.
        IniDocument::ResetProcessCounters();
        const int paints = PaintsAfter([&] { emit Grid().ClickCell(0, c.row); });
        EXPECT_EQ(CellText(0, c.row), c.mark) << c.row;
        EXPECT_EQ(FileStatuses(path)[static_cast<size_t>(c.row - 1)], c.status) << c.row;
        EXPECT_EQ(Commits(), c.writes ? 1u : 0u) << c.row;
        EXPECT_TRUE(CrcValid(path)) << c.row;
        EXPECT_TRUE(window->StatisticsPage().Stale()) << c.row;
        EXPECT_GE(paints, 1) << c.row;  // the graph is drawn again
        if (!c.writes) {
            EXPECT_EQ(testsupport::readBytes(path), before) << c.row;
        }
    }
    // Graph index 1 is row 2, now excluded (status 1).
    EXPECT_EQ(Graph().get_tag(1), 1);  // the graph shows the new statuses

    // The context menu offers the toggle on valid and excluded readings only.
    for (int row = 1; row <= 5; ++row) {
        Grid().SetRow(row);
        window->UpdatePopupMenu();
        const bool toggles = row <= 3;
        EXPECT_EQ(window->ui->miToggleTag->isEnabled(), toggles) << row;
        EXPECT_TRUE(window->ui->miSetComment->isEnabled()) << row;
    }
    Grid().SetRow(1);
    // Enabled by hand so the trigger runs the command itself; row 1 goes from valid to excluded.
    window->ui->miToggleTag->setEnabled(true);
    window->ui->miToggleTag->trigger();
    EXPECT_EQ(FileStatuses(path)[0], 1);
    EXPECT_EQ(CellText(0, 1), "*");
}

TEST_F(ReadingsViewTest, ExcludedRowsAreSilverAndPressureColumnsTakeTheTableColours) {
    Show(Download("colours.qvp", Readings()));
    const TGraphColors& colors = Graph().Colors;
    // What the grid's model answers for a cell (grid rows: row 0 the header).
    const auto role = [this](int column, int row, int which) {
        return Grid().model()->index(row - 1, column).data(which);
    };
    // On a valid row the systolic and diastolic columns take foreground and background from fixed
    // entries of the graph colour table.
    EXPECT_EQ(role(2, 1, Qt::ForegroundRole).value<QColor>(), ToQColor(colors[18]));
    EXPECT_EQ(role(2, 1, Qt::BackgroundRole).value<QColor>(), ToQColor(colors[19]));
    EXPECT_EQ(role(3, 1, Qt::ForegroundRole).value<QColor>(), ToQColor(colors[20]));
    EXPECT_EQ(role(3, 1, Qt::BackgroundRole).value<QColor>(), ToQColor(colors[21]));
    // Rows 3, 4 and 5 (statuses 1, 2, 3) draw the pressure in silver and leave the background to
    // the view.
    for (int row : {3, 4, 5}) {
        EXPECT_EQ(role(2, row, Qt::ForegroundRole).value<QColor>(), QColor(192, 192, 192)) << row;
        EXPECT_FALSE(role(2, row, Qt::BackgroundRole).isValid()) << row;
    }
    EXPECT_FALSE(role(0, 3, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(role(0, 3, Qt::BackgroundRole).isValid());
    EXPECT_FALSE(role(4, 1, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(role(4, 1, Qt::BackgroundRole).isValid());
    EXPECT_EQ(role(2, 1, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    EXPECT_NE(role(8, 1, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
}

TEST_F(ReadingsViewTest, ACommentTypedInRow5IsStoredInOneCommit) {
    const std::string path = Download("comment.qvp", Readings());
    Show(path);
    // Before any settings change the choices are the language library's comment lines.
    EXPECT_EQ(window->CommentChoices, library->GetLines("lbComments"));
    EXPECT_FALSE(window->CommentChoices.empty());
    ConfigFile().SetComments(ConfigFile().CurrentConfig(), {"Mine", "Other"});
    // The settings' own comment list replaces the library's once the settings are applied.
    window->ApplySettings();
    EXPECT_EQ(window->CommentChoices, (std::vector<std::string>{"Mine", "Other"}));

    Grid().SetRow(5);
    emit Grid().ClickCell(8, 5);
    auto* editor = Grid().findChild<QComboBox*>("gridTabularDataCommentEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->count(), 2);
    EXPECT_EQ(editor->itemText(0), QStringLiteral("Mine"));
    // The editor holds UTF-8 text; the checks below expect the single-byte form in both the file
    // and the cell.
    editor->setEditText(QString::fromUtf8("Dizzy \xC3\xA4"));
    IniDocument::ResetProcessCounters();
    // commitData followed by closeEditor is the order in which a delegate finishes an edit; the
    // store happens on the commit.
    emit Grid().itemDelegate()->commitData(editor);
    emit Grid().itemDelegate()->closeEditor(editor);
    EXPECT_EQ(FileComment(path, 5), "Dizzy \xE4");
    EXPECT_EQ(CellText(8, 5), "Dizzy \xE4");
    EXPECT_EQ(Commits(), 1u);
    EXPECT_TRUE(CrcValid(path));

    // The context menu's comment command through the diary-comment dialog.
    std::vector<std::string> asked;
    // The dialog seam gets the current comment to edit in place and the configured choices;
    // returning 1 stores the edited text, and 2 (below) stores nothing.
    Entries().EditDiaryComment = [&](TfrmMain&, std::string& comment,
                                     const std::vector<std::string>& choices) {
        asked.push_back(comment);
        EXPECT_EQ(choices, (std::vector<std::string>{"Mine", "Other"}));
        comment = "x";
        return 1;
    };
    Grid().SetRow(5);
    IniDocument::ResetProcessCounters();
    window->ui->miSetComment->trigger();
    EXPECT_EQ(asked, std::vector<std::string>{"Dizzy \xE4"});
    EXPECT_EQ(FileComment(path, 5), "x");
    EXPECT_EQ(CellText(8, 5), "x");
    EXPECT_EQ(Commits(), 1u);
    EXPECT_TRUE(CrcValid(path));

    // Cancel stores nothing.
    Entries().EditDiaryComment = [](TfrmMain&, std::string& comment, const std::vector<std::string>&) {
        comment = "y";
        return 2;
    };
    window->ui->miSetComment->trigger();
    EXPECT_EQ(FileComment(path, 5), "x");
}

TEST_F(ReadingsViewTest, AReadOnlyStudyOffersNoEditAndStaysByteIdentical) {
    const std::string path = Download("readonly.qvp", Readings());
    const std::string before = testsupport::readBytes(path);
    // The second argument opens the study read-only, as the CanWrite check confirms.
    Show(path, true);
    ASSERT_FALSE(TheStudyAccess().CanWrite());
    // Every dialog seam counts its calls, so a zero count at the end shows no edit path got as far
    // as asking.
    int asked = 0;
    Entries().EditDiaryComment = [&](TfrmMain&, std::string&, const std::vector<std::string>&) {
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
    window->UpdatePopupMenu();
    EXPECT_FALSE(window->ui->miToggleTag->isEnabled());
    EXPECT_FALSE(window->ui->miSetComment->isEnabled());
    EXPECT_FALSE(window->ui->btSetThresholdLimits->isEnabled());
    EXPECT_FALSE(window->ui->btSetThresholdTimes->isEnabled());
    EXPECT_FALSE(window->ui->btPedThresholds->isEnabled());

    // The clicks on the toggle column and the comment column must neither change a status nor open
    // the comment editor.
    emit Grid().ClickCell(0, 1);
    emit Grid().ClickCell(8, 2);
    EXPECT_EQ(Grid().findChild<QComboBox*>("gridTabularDataCommentEditor"), nullptr);
    EXPECT_FALSE(window->gridTabularDataCanEditCell(8, 2));
    window->StoreReadingComment("typed", 2);
    // The menu items are forced on so the commands' own handlers are shown to refuse on a
    // read-only study.
    window->ui->miToggleTag->setEnabled(true);
    window->ui->miSetComment->setEnabled(true);
    window->ui->miToggleTag->trigger();
    window->ui->miSetComment->trigger();
    window->Summary().SetThresholdLimits(1);
    window->Summary().PedThresholds();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(CellText(0, 1), "");
    // The file is unchanged byte for byte and no message boxes were recorded.
    EXPECT_EQ(testsupport::readBytes(path), before);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ReadingsViewTest, SelectingARowMovesTheCursorAndDraggingSelectsRows) {
    Show(Download("drag.qvp", Readings()));
    TTimeGraph& graph = Graph();
    ASSERT_GT(graph.Width, 100);
    Grid().SetRow(6);
    // Selecting row 6 puts the time cursor on graph reading 5.
    EXPECT_EQ(graph.TimeCursorStart(), graph.XToTime(graph.ReadingX(5)));

    QWidget* view = window->GraphBP()->Graph;
    // A press, a one-pixel move and a release at a reading's x, then the row the grid selected.
    const auto drag = [&](int reading, Qt::KeyboardModifiers modifiers) {
        const int x = graph.ReadingX(reading);
        SendMouse(view, QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton, modifiers);
        SendMouse(view, QEvent::MouseMove, x + 1, Qt::NoButton, Qt::LeftButton, modifiers);
        SendMouse(view, QEvent::MouseButtonRelease, x + 1, Qt::LeftButton, Qt::NoButton, modifiers);
        return Grid().Row();
    };
    // A plain drag follows every reading; with Shift only those whose status is not 0 (rows 3, 4, 5).
    for (int reading = 0; reading < 8; ++reading) EXPECT_EQ(drag(reading, Qt::NoModifier), reading + 1);
    // From reading 1 the Shift drag lands on row 3 (status 1); from reading 3 on row 4 itself
    // (status 2); from reading 6 on row 5 (status 3), the only non-zero reading at or before it.
    EXPECT_EQ(drag(1, Qt::ShiftModifier), 3);
    EXPECT_EQ(drag(3, Qt::ShiftModifier), 4);
    EXPECT_EQ(drag(6, Qt::ShiftModifier), 5);
    // The release clears the anchor, and the cursor follows the last selected row, 5, at reading
    // 4.
    EXPECT_EQ(window->DragAnchor, -1);
    EXPECT_EQ(graph.TimeCursorStart(), graph.XToTime(graph.ReadingX(4)));

    // In caliper mode a drag selects the columns between anchor and pointer and shows the range's values;
    // the release ends the drag (no caliper list here: nothing is made).
    window->ui->lblCaliperSampleCount->clear();
    // In caliper mode the anchor is the press's pixel column, not a reading.
    window->SetCaliperMode(true);
    SendMouse(view, QEvent::MouseButtonPress, 40, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(window->DragAnchor, 40);
    SendMouse(view, QEvent::MouseMove, 60, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // Moving to 60 sets every column from 40 to 60 inclusive and hides the time cursor while the
    // drag lasts.
    EXPECT_TRUE(graph.bit_is_set(40) && graph.bit_is_set(50) && graph.bit_is_set(60));
    EXPECT_FALSE(graph.bit_is_set(39) || graph.bit_is_set(61));
    EXPECT_TRUE(graph.SuppressTimeCursor);
    EXPECT_FALSE(window->ui->lblCaliperSampleCount->text().isEmpty());
    SendMouse(view, QEvent::MouseButtonRelease, 60, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The release ends caliper mode as well as the drag and lets the cursor show again.
    EXPECT_FALSE(window->InCaliperMode());
    EXPECT_EQ(window->DragAnchor, -1);
    EXPECT_FALSE(graph.SuppressTimeCursor);
}

// A stand-alone frame with a 5000-pixel-wide graph, so the scroll positions depend on nothing the
// window shows.
TEST_F(ReadingsViewTest, ScrollingToATimeEndsOnAnyScrollBox) {
    TFrameGraph frame;
    frame.resize(600, 300);
    frame.BackgroundResize();
    TTimeGraph& graph = frame.Graph->Graph();
    frame.Graph->resize(5000, 200);
    frame.Graph->FollowSize();
    graph.StartTime = 0;
    graph.EndTime = 4980;  // one unit per column
    frame.Scroller->resize(1, 100);
    frame.Scroller->horizontalScrollBar()->setRange(0, 4999);
    frame.Scroller->horizontalScrollBar()->setValue(10);
    // With a scroll box one pixel wide both calls return and leave the bar where it stood.
    window->ScrollGraphTo(frame, 3500);
    window->ScrollGraphTo(frame, 1);
    EXPECT_EQ(frame.Scroller->horizontalScrollBar()->value(), 10);

    frame.Scroller->resize(1000, 220);
    frame.Scroller->horizontalScrollBar()->setRange(0, 4000);
    frame.Scroller->horizontalScrollBar()->setValue(0);
    // With a 1000-pixel box the graph's x 3500 scrolls the bar to 2970; x 100 would need a
    // negative position and stops at 0.
    window->ScrollGraphTo(frame, graph.XToTime(3500));
    EXPECT_EQ(frame.Scroller->horizontalScrollBar()->value(), 2970);
    window->ScrollGraphTo(frame, graph.XToTime(100));
    EXPECT_EQ(frame.Scroller->horizontalScrollBar()->value(), 0);
}

TEST_F(ReadingsViewTest, LegendDrawsFiveEntriesFromX5) {
    TGraphColors colors = DefaultGraphColors;
    // Colour 0 is written to the settings so the legend draws the systolic line with it.
    colors[0] = 0x0000C0;
    ConfigFile().SetGraphColors(colors);
    const QImage legend = window->ui->BPGraphLegend->grab().toImage();
    const int y = window->ui->BPGraphLegend->PictureCanvas().TextHeight("X");
    ASSERT_GT(y, 2);
    const QColor sys = ToQColor(colors[0]);
    // The line covers columns 5 to 19 exactly, at text height and one pixel above and below.
    for (int dy : {-1, 0, 1}) {
        EXPECT_EQ(legend.pixelColor(5, y + dy), sys) << dy;
        EXPECT_EQ(legend.pixelColor(19, y + dy), sys) << dy;
        EXPECT_NE(legend.pixelColor(4, y + dy), sys) << dy;
        EXPECT_NE(legend.pixelColor(20, y + dy), sys) << dy;
    }
    // The caption starts at x 25: nothing drawn between the lines and it, something just after.
    const QColor background = legend.pixelColor(22, 1);
    int first = -1;
    for (int x = 20; x < 40 && first < 0; ++x)
        for (int row = y - y / 2; row < y + y / 2 && first < 0; ++row)
            if (legend.pixelColor(x, row) != background) first = x;
    EXPECT_GE(first, 25);
    EXPECT_LE(first, 27);
}

TEST_F(ReadingsViewTest, GraphTypeTogglesAndOtherValuesBecomeLines) {
    Show(Download("type.qvp", Readings()));
    // The toggle swaps type 1 and 2, through the menu and through the button alike.
    ConfigFile().SetGraphType(1);
    window->ui->miToggleGraphType->trigger();
    EXPECT_EQ(ConfigFile().GetGraphType(), 2);
    window->ui->miToggleGraphType_Button->click();
    EXPECT_EQ(ConfigFile().GetGraphType(), 1);
    // Any other stored type is taken as 1 and toggles to 2, then back to 1 here because the test
    // triggers once from each.
    for (int other : {0, 3}) {
        ConfigFile().SetGraphType(other);
        window->ui->miToggleGraphType->trigger();
        EXPECT_EQ(ConfigFile().GetGraphType(), 1) << other;
    }
}

// After a restore the cursor is allowed again and stands on the selected row's reading.
TEST_F(ReadingsViewTest, RestoreBringsTheCursorBackToTheSelectedRow) {
    // Row 7 is reading index 6, whose time the cursor must stand on after the restore.
    Show(Download("restore.qvp", Readings()));
    Grid().SetRow(7);
    Graph().SetTimeCursor(false);
    // Both the cursor and its suppression are cleared by hand, so the restore has to turn the
    // cursor on and allow it again.
    Graph().SuppressTimeCursor = true;
    Entries().AppRestore(*window);
    EXPECT_FALSE(Graph().SuppressTimeCursor);
    EXPECT_TRUE(Graph().TimeCursor());
    EXPECT_EQ(Graph().TimeCursorStart(), Graph().get_prs_time(6));
}

}  // namespace
