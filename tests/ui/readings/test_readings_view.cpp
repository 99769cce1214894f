// The readings grid and graph without the main window: the view over widgets of its own, a study object and
// settings of the test's (not the program's), and services that record what the view asks of the window.
// The study is a real file on disk; the graph is a real graph frame filled from it. Excluding readings,
// diary comments, the context menu's items, a study that may not be written, dragging on the graph (rows, or
// a caliper), the key that ends a caliper drag, paging the graph, the legend and the graph type.
#include "core/ini/IniDocument.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/ImageBox.h"
#include "graphs/ScrollBoxExt.h"
#include "graphs/TimeGraphView.h"
#include "graphs/model/StudyGraph.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Color.h"
#include "ui/main/GraphCursor.h"
#include "ui/main/ReadingsView.h"
#include "ui/models/ReadingsTableModel.h"
#include "ui/widgets/ModelGrid.h"

#include "ReadingsStudy.h"

#include "support/QtApp.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

using namespace quelvin;
using readingstest::FileComment;
using readingstest::Readings;
using testsupport::JuneReading;

std::vector<uint8_t> FileStatuses(const std::string& path) {
    TQuelvinProFile file;
    file.Open(path);
    std::vector<uint8_t> statuses;
    for (int32_t n = 1; n <= file.GetReadingCount(); ++n) statuses.push_back(file.GetReadingStatus(n));
    return statuses;
}

bool CrcValid(const std::string& path) {
    TQuelvinProFile check;
    check.Open(path);
    return check.ReadStoredCRC() == check.CalcFileCRC();
}

uint64_t Commits() {
    return IniDocument::ProcessCounters().Commits;
}

void SendMouse(QWidget* widget, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers) {
    const QPointF pos(x, 10);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Records what the view asks; answers as the test sets. A status change fills the graph from the study
// again, as the window does, and the graph's paint counts the caliper range's reselections.
class RecordingReadings final : public ReadingsServices {
public:
    struct State {
        std::vector<std::string> Calls;
        bool Writable = true;
        bool CaliperMode = false;
        int Reselects = 0;
        bool StatisticsStale = false;
        TFrameGraph* Graph = nullptr;
        TConfigFile* Settings = nullptr;
        std::function<int(std::string&, const std::vector<std::string>&)> Diary;
    };
    explicit RecordingReadings(State& state) : s_(state) {}

    bool StudyWritable() override { return s_.Writable; }
    void ReadingStatusChanged(TQuelvinProFile& study) override {
        s_.Calls.push_back("ReadingStatusChanged");
        FillStudyGraph(s_.Graph->Graph->Graph(), study, *s_.Settings, true, true);
        s_.StatisticsStale = true;
    }
    int EditDiaryComment(std::string& comment, const std::vector<std::string>& choices) override {
        s_.Calls.push_back("EditDiaryComment " + comment);
        return s_.Diary ? s_.Diary(comment, choices) : 2;
    }
    bool InCaliperMode() override { return s_.CaliperMode; }
    void ShowCaliperValues(int firstColumn, int lastColumn) override {
        s_.Calls.push_back("ShowCaliperValues " + std::to_string(firstColumn) + " " +
                           std::to_string(lastColumn));
    }
    void FinishCaliperDrag(int anchor, int x) override {
        s_.Calls.push_back("FinishCaliperDrag " + std::to_string(anchor) + " " + std::to_string(x));
        s_.CaliperMode = false;
    }
    void ReselectCaliperRange() override { ++s_.Reselects; }

private:
    State& s_;
};

class ReadingsViewTest : public ::testing::Test, public testsupport::QtAppFirst {
protected:
    ReadingsViewTest() {
        library_ = LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        settings.Open(dir.file("quelcfg32.ini"));
        settings.SelectConfig("Default");
        BuildWidgets();
        state.Graph = bp;
        state.Settings = &settings;
    }
    ~ReadingsViewTest() override { view.reset(); }

    void BuildWidgets() {
        auto* layout = new QVBoxLayout(&top);
        bp = new TFrameGraph(&top);
        bp->setMinimumSize(800, 300);
        layout->addWidget(bp);
        grid = new ModelGrid(&top);
        grid->setModel(new ReadingsTableModel(bp->Graph->Graph().Colors, grid));
        layout->addWidget(grid);
        auto* controls = new QTabWidget(&top);
        auto* calipersTab = new QWidget;
        controls->addTab(new QWidget, "Thresholds");
        controls->addTab(calipersTab, "Calipers");
        layout->addWidget(controls);
        legend = new TImageBox(&top);
        legend->setFixedSize(200, 120);
        layout->addWidget(legend);
        w.GridTabularData = grid;
        w.GraphBP = bp;
        w.BPGraphLegend = legend;
        w.cbEnableWhiteCoatAnalysis = new QCheckBox(&top);
        w.pageGraphControls = controls;
        w.tabCalipers = calipersTab;
        w.BPGraphPopupMenu = new QMenu(&top);
        w.miToggleTag = w.BPGraphPopupMenu->addAction("Toggle");
        w.miSetComment = w.BPGraphPopupMenu->addAction("Comment");
    }

    // A second-generation download of the readings (statuses as given) with its CRC, opened on the test's own
    // study object, the graph filled from it and the view made on it with the readings shown.
    void Show(const std::string& name, const std::vector<TBPRec>& readings = Readings()) {
        path = dir.file(name);
        study.SetWriteGuard({});
        study.Open(path);
        testsupport::SaveDownload(study, path, static_cast<int>(readings.size()),
                                  [&](int i) { return readings[static_cast<size_t>(i - 1)]; });
        top.resize(1000, 800);
        top.show();
        QApplication::processEvents();
        FillStudyGraph(Graph(), study, settings, true, true);
        bp->Graph->FollowSize();
        view = std::make_unique<ReadingsView>(w, study, settings, std::make_unique<RecordingReadings>(state));
        view->ShowReadings();
        QApplication::processEvents();
    }

    TTimeGraph& Graph() const { return bp->Graph->Graph(); }
    std::string CellText(int column, int row) const { return ToCp1252(grid->Cell(column, row)); }

    testsupport::TempDir dir;
    std::unique_ptr<TResourceDLL> library_;
    TConfigFile settings;
    TQuelvinProFile study;
    std::string path;
    QWidget top;
    TFrameGraph* bp = nullptr;  // GraphBP
    ModelGrid* grid = nullptr;
    TImageBox* legend = nullptr;
    ReadingsWidgets w;
    RecordingReadings::State state;
    std::unique_ptr<ReadingsView> view;
};

TEST_F(ReadingsViewTest, Column0TogglesValidAndExcludedInOneCommit) {
    Show("toggle.qvp");
    ASSERT_EQ(FileStatuses(path), (std::vector<uint8_t>{0, 0, 1, 2, 3, 0, 0, 0}));
    const struct {
        int row;
        const char* mark;
        uint8_t status;
        bool writes;
    } cases[] = {{2, "*", 1, true}, {3, "", 0, true}, {4, "!", 2, false}, {5, "!", 3, false}};
    for (const auto& c : cases) {
        const std::string before = testsupport::readBytes(path);
        state.StatisticsStale = false;
        state.Calls.clear();
        IniDocument::ResetProcessCounters();
        emit grid->ClickCell(0, c.row);
        EXPECT_EQ(CellText(0, c.row), c.mark) << c.row;
        EXPECT_EQ(FileStatuses(path)[static_cast<size_t>(c.row - 1)], c.status) << c.row;
        EXPECT_EQ(Commits(), c.writes ? 1u : 0u) << c.row;
        EXPECT_TRUE(CrcValid(path)) << c.row;
        EXPECT_EQ(state.Calls, std::vector<std::string>{"ReadingStatusChanged"}) << c.row;
        EXPECT_TRUE(state.StatisticsStale) << c.row;
        if (!c.writes) {
            EXPECT_EQ(testsupport::readBytes(path), before) << c.row;
        }
    }
    EXPECT_EQ(Graph().get_tag(1), 1);  // the graph shows the new statuses

    // The context menu offers the toggle on valid and excluded readings only.
    for (int row = 1; row <= 5; ++row) {
        grid->SetRow(row);
        view->UpdatePopupMenu();
        const bool toggles = row <= 3;
        EXPECT_EQ(w.miToggleTag->isEnabled(), toggles) << row;
        EXPECT_TRUE(w.miSetComment->isEnabled()) << row;
    }
    grid->SetRow(1);
    view->ToggleSelectedReading();
    EXPECT_EQ(FileStatuses(path)[0], 1);
    EXPECT_EQ(CellText(0, 1), "*");
}

// The graph's paint selects the caliper's range again only with the caliper page in front.
TEST_F(ReadingsViewTest, ThePaintReselectsTheCaliperRangeWithTheCaliperPageInFront) {
    Show("paint.qvp");
    for (bool calipers : {false, true}) {
        w.pageGraphControls->setCurrentIndex(calipers ? 1 : 0);
        state.Reselects = 0;
        bp->Graph->Repaint();
        bp->Graph->repaint();
        EXPECT_EQ(state.Reselects, calipers ? 1 : 0);
    }
    // A picture that is not stale is shown again without the paint handler.
    state.Reselects = 0;
    bp->Graph->repaint();
    EXPECT_EQ(state.Reselects, 0);
}

TEST_F(ReadingsViewTest, ExcludedRowsAreSilverAndPressureColumnsTakeTheTableColours) {
    Show("colours.qvp");
    const TGraphColors& colors = Graph().Colors;
    // What the grid's model answers for a cell (grid rows: row 0 the header).
    const auto role = [this](int column, int row, int which) {
        return grid->model()->index(row - 1, column).data(which);
    };
    EXPECT_EQ(role(2, 1, Qt::ForegroundRole).value<QColor>(), ToQColor(colors[18]));
    EXPECT_EQ(role(2, 1, Qt::BackgroundRole).value<QColor>(), ToQColor(colors[19]));
    EXPECT_EQ(role(3, 1, Qt::ForegroundRole).value<QColor>(), ToQColor(colors[20]));
    EXPECT_EQ(role(3, 1, Qt::BackgroundRole).value<QColor>(), ToQColor(colors[21]));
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
    Show("comment.qvp");
    EXPECT_EQ(view->CommentChoices(), library_->GetLines("lbComments"));
    EXPECT_FALSE(view->CommentChoices().empty());
    // The choices come from the settings the view was given.
    settings.SetComments(settings.CurrentConfig(), {"Mine", "Other"});
    view->FillCommentEditor();
    EXPECT_EQ(view->CommentChoices(), (std::vector<std::string>{"Mine", "Other"}));

    grid->SetRow(5);
    emit grid->ClickCell(8, 5);
    auto* editor = grid->findChild<QComboBox*>("gridTabularDataCommentEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->count(), 2);
    EXPECT_EQ(editor->itemText(0), QStringLiteral("Mine"));
    editor->setEditText(QString::fromUtf8("Dizzy \xC3\xA4"));
    IniDocument::ResetProcessCounters();
    emit grid->itemDelegate()->commitData(editor);
    emit grid->itemDelegate()->closeEditor(editor);
    EXPECT_EQ(FileComment(path, 5), "Dizzy \xE4");
    EXPECT_EQ(CellText(8, 5), "Dizzy \xE4");
    EXPECT_EQ(Commits(), 1u);
    EXPECT_TRUE(CrcValid(path));

    // The context menu's comment command through the diary-comment dialog; Cancel stores nothing.
    state.Diary = [](std::string& comment, const std::vector<std::string>& choices) {
        EXPECT_EQ(choices, (std::vector<std::string>{"Mine", "Other"}));
        comment = "x";
        return 1;
    };
    grid->SetRow(5);
    IniDocument::ResetProcessCounters();
    view->EditSelectedComment();
    EXPECT_EQ(state.Calls, std::vector<std::string>{"EditDiaryComment Dizzy \xE4"});
    EXPECT_EQ(FileComment(path, 5), "x");
    EXPECT_EQ(CellText(8, 5), "x");
    EXPECT_EQ(Commits(), 1u);
    EXPECT_TRUE(CrcValid(path));
    state.Diary = [](std::string& comment, const std::vector<std::string>&) {
        comment = "y";
        return 2;
    };
    view->EditSelectedComment();
    EXPECT_EQ(FileComment(path, 5), "x");
}

// Without the lease nothing is offered or written, and a reading kept valid without a pressure is only
// marked.
TEST_F(ReadingsViewTest, AStudyThatMayNotBeWrittenOffersNoEditAndStaysByteIdentical) {
    state.Writable = false;
    std::vector<TBPRec> readings = Readings();
    readings.push_back(JuneReading(3, 12, 0, 0, 0, 0, bpsValid));
    Show("readonly.qvp", readings);
    const std::string before = testsupport::readBytes(path);
    EXPECT_EQ(FileStatuses(path)[8], 0);
    EXPECT_EQ(CellText(0, 9), "!");

    grid->SetRow(1);
    view->UpdatePopupMenu();
    EXPECT_FALSE(w.miToggleTag->isEnabled());
    EXPECT_FALSE(w.miSetComment->isEnabled());
    emit grid->ClickCell(0, 1);
    emit grid->ClickCell(8, 2);
    EXPECT_EQ(grid->findChild<QComboBox*>("gridTabularDataCommentEditor"), nullptr);
    EXPECT_FALSE(view->CanEditCell(8, 2));
    view->StoreReadingComment("typed", 2);
    view->ToggleSelectedReading();
    view->EditSelectedComment();
    EXPECT_EQ(state.Calls, std::vector<std::string>{});
    EXPECT_EQ(CellText(0, 1), "");
    EXPECT_EQ(testsupport::readBytes(path), before);

    // Under the lease the showing stores it as "no blood pressure", with the CRC, in one commit.
    state.Writable = true;
    IniDocument::ResetProcessCounters();
    view->ShowReadings();
    EXPECT_EQ(FileStatuses(path)[8], bpsNoBloodPressure);
    EXPECT_EQ(Commits(), 1u);
    EXPECT_TRUE(CrcValid(path));
}

TEST_F(ReadingsViewTest, SelectingARowMovesTheCursorAndDraggingSelectsRows) {
    Show("drag.qvp");
    TTimeGraph& graph = Graph();
    ASSERT_GT(graph.Width, 100);
    grid->SetRow(6);
    EXPECT_EQ(graph.TimeCursorStart(), graph.XToTime(graph.ReadingX(5)));

    QWidget* plot = bp->Graph;
    const auto drag = [&](int reading, Qt::KeyboardModifiers modifiers) {
        const int x = graph.ReadingX(reading);
        SendMouse(plot, QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton, modifiers);
        SendMouse(plot, QEvent::MouseMove, x + 1, Qt::NoButton, Qt::LeftButton, modifiers);
        SendMouse(plot, QEvent::MouseButtonRelease, x + 1, Qt::LeftButton, Qt::NoButton, modifiers);
        return grid->Row();
    };
    // A plain drag follows every reading; with Shift only those whose status is not 0 (rows 3, 4, 5).
    for (int reading = 0; reading < 8; ++reading) EXPECT_EQ(drag(reading, Qt::NoModifier), reading + 1);
    EXPECT_EQ(drag(1, Qt::ShiftModifier), 3);
    EXPECT_EQ(drag(3, Qt::ShiftModifier), 4);
    EXPECT_EQ(drag(6, Qt::ShiftModifier), 5);
    EXPECT_EQ(view->DragAnchor(), -1);
    EXPECT_EQ(graph.TimeCursorStart(), graph.XToTime(graph.ReadingX(4)));
    EXPECT_EQ(state.Calls, std::vector<std::string>{});

    // In caliper mode a drag selects the columns between anchor and pointer and reports them to the caliper
    // page; the release hands the anchor over and the view has none.
    state.CaliperMode = true;
    SendMouse(plot, QEvent::MouseButtonPress, 40, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(view->DragAnchor(), 40);
    SendMouse(plot, QEvent::MouseMove, 60, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(graph.bit_is_set(40) && graph.bit_is_set(50) && graph.bit_is_set(60));
    EXPECT_FALSE(graph.bit_is_set(39) || graph.bit_is_set(61));
    EXPECT_TRUE(graph.SuppressTimeCursor);
    EXPECT_EQ(grid->Row(), 5);  // the rows stay as they were
    SendMouse(plot, QEvent::MouseButtonRelease, 60, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(state.Calls, (std::vector<std::string>{"ShowCaliperValues 40 60", "FinishCaliperDrag 40 60"}));
    EXPECT_EQ(view->DragAnchor(), -1);

    // The cursor comes back at the selected row's reading and is shown again.
    view->CursorToSelectedRow();
    EXPECT_FALSE(graph.SuppressTimeCursor);
    EXPECT_TRUE(graph.TimeCursor());
    EXPECT_EQ(graph.TimeCursorStart(), graph.get_prs_time(4));
}

// While a caliper is drawn a character or Escape ends the drag as an empty range; Shift (part of the
// gesture) and keys that type nothing do not; outside caliper mode no key is taken.
TEST_F(ReadingsViewTest, AKeyThatTypesEndsACaliperDrag) {
    Show("keys.qvp");
    const struct {
        int key;
        bool caliperMode;
        bool ends;
    } cases[] = {{Qt::Key_A, true, true},      {Qt::Key_Escape, true, true},  {Qt::Key_Return, true, true},
                 {Qt::Key_Shift, true, false}, {Qt::Key_Left, true, false},   {Qt::Key_F1, true, false},
                 {Qt::Key_A, false, false},    {Qt::Key_Escape, false, false}};
    for (const auto& c : cases) {
        state.Calls.clear();
        state.CaliperMode = c.caliperMode;
        if (c.caliperMode) view->GraphMouseDown(Qt::LeftButton, Qt::NoModifier, 100, 10);
        EXPECT_EQ(view->KeyPreview(c.key, Qt::NoModifier), c.ends) << c.key;
        EXPECT_EQ(state.Calls,
                  c.ends ? std::vector<std::string>{"FinishCaliperDrag -1 0"} : std::vector<std::string>{})
            << c.key;
        if (c.ends) {
            EXPECT_EQ(view->DragAnchor(), -1) << c.key;
        }
    }
}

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
    ScrollGraphTo(frame, 3500);
    ScrollGraphTo(frame, 1);
    EXPECT_EQ(frame.Scroller->horizontalScrollBar()->value(), 10);

    frame.Scroller->resize(1000, 220);
    frame.Scroller->horizontalScrollBar()->setRange(0, 4000);
    frame.Scroller->horizontalScrollBar()->setValue(0);
    ScrollGraphTo(frame, graph.XToTime(3500));
    EXPECT_EQ(frame.Scroller->horizontalScrollBar()->value(), 2970);
    ScrollGraphTo(frame, graph.XToTime(100));
    EXPECT_EQ(frame.Scroller->horizontalScrollBar()->value(), 0);
}

// The legend takes its colours from the settings the view was given.
TEST_F(ReadingsViewTest, LegendDrawsFiveEntriesFromX5) {
    TGraphColors colors = DefaultGraphColors;
    colors[0] = 0x0000C0;
    settings.SetGraphColors(colors);
    Show("legend.qvp");
    const QImage image = legend->grab().toImage();
    const int y = legend->PictureCanvas().TextHeight("X");
    ASSERT_GT(y, 2);
    const QColor sys = ToQColor(colors[0]);
    for (int dy : {-1, 0, 1}) {
        EXPECT_EQ(image.pixelColor(5, y + dy), sys) << dy;
        EXPECT_EQ(image.pixelColor(19, y + dy), sys) << dy;
        EXPECT_NE(image.pixelColor(4, y + dy), sys) << dy;
        EXPECT_NE(image.pixelColor(20, y + dy), sys) << dy;
    }
    // The caption starts at x 25: nothing drawn between the lines and it, something just after.
    const QColor background = image.pixelColor(22, 1);
    int first = -1;
    for (int x = 20; x < 40 && first < 0; ++x)
        for (int row = y - y / 2; row < y + y / 2 && first < 0; ++row)
            if (image.pixelColor(x, row) != background) first = x;
    EXPECT_GE(first, 25);
    EXPECT_LE(first, 27);
}

TEST_F(ReadingsViewTest, GraphTypeTogglesAndOtherValuesBecomeLines) {
    Show("type.qvp");
    settings.SetGraphType(1);
    view->ToggleGraphType();
    EXPECT_EQ(settings.GetGraphType(), 2);
    view->ToggleGraphType();
    EXPECT_EQ(settings.GetGraphType(), 1);
    for (int other : {0, 3}) {
        settings.SetGraphType(other);
        view->ToggleGraphType();
        EXPECT_EQ(settings.GetGraphType(), 1) << other;
    }
}

}  // namespace
