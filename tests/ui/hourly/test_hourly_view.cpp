// The hourly page without the main window: the view over widgets of its own, a study object, a comparison
// object and settings of the test's (not the program's), and services that record what the view asks of the
// window. The study is a real file on disk with two tests; the statistics are computed from it.
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/Statistics.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "graphs/FrameGraph.h"
#include "graphs/ImageBox.h"
#include "graphs/TimeGraphView.h"
#include "graphs/model/FrameMargins.h"
#include "graphs/model/StudyComparison.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"
#include "ui/main/HourlyView.h"
#include "ui/widgets/ModelGrid.h"

#include "support/QtApp.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using namespace quelvin;

// Records what the view asks; the picker answers as the test sets.
class FakeServices : public HourlyServices {
public:
    struct State {
        std::vector<std::string> Calls;
        std::vector<TDateTime> PickerAsked;
        int PickerAnswer = 1;
        int PickedTest = 2;
        TStatistics* Statistics = nullptr;
    };
    explicit FakeServices(State& state) : s_(state) {}

    TStatistics& Statistics() override {
        s_.Calls.push_back("Statistics");
        return *s_.Statistics;
    }
    int SelectComparisonTest(TQuelvinProFile& comparison, TDateTime leaveOut) override {
        s_.PickerAsked.push_back(leaveOut);
        if (s_.PickerAnswer == 1) comparison.SetTestNumber(s_.PickedTest);
        return s_.PickerAnswer;
    }
    void MoveCursorToReading(TFrameGraph&, int reading) override {
        s_.Calls.push_back("Cursor " + std::to_string(reading));
    }
    void ScrollGraphTo(TFrameGraph&, TDateTime) override { s_.Calls.push_back("Scroll"); }

private:
    State& s_;
};

class HourlyViewTest : public ::testing::Test, public testsupport::QtAppFirst {
protected:
    HourlyViewTest() {
        library_ = LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        settings.Open(dir.file("quelcfg32.ini"));
        settings.SelectConfig("Default");
        settings.SetHourlyAvgSys(true);
        settings.SetHourlyAvgDia(false);
        BuildWidgets();
        // Two tests of readings every 20 minutes from 08:00 for a day, on June 3 and June 10.
        path = dir.file("two.qvp");
        study.SetWriteGuard({});
        study.Open(path);
        for (int day : {3, 10})
            testsupport::SaveDownload(study, path, 72,
                                      [day](int i) { return testsupport::VariedReading(i - 1, day, 20); });
        study.SetTestNumber(1);
        statistics.Calculate(&study, &settings);
        statistics.ComputeSummary();
        statistics.ComputeLoads();
        state.Statistics = &statistics;
        view = std::make_unique<HourlyView>(w, study, comparison, settings,
                                            std::make_unique<FakeServices>(state));
        top.resize(1000, 700);
        top.show();
        QApplication::setActiveWindow(&top);
        QApplication::processEvents();
        w.HourlyAvgs->SetAxisMargins(HourlyFrameMargins);
        w.HourlyAvgs->BackgroundResize();
    }
    ~HourlyViewTest() override { view.reset(); }

    void BuildWidgets() {
        auto* layout = new QVBoxLayout(&top);
        w.GridHourlyAvgs = new ModelGrid(&top);
        w.HourlyAvgs = new TFrameGraph(&top);
        w.HourlyAvgs->setMinimumSize(800, 300);
        w.HourlyAvgLegend = new TImageBox(&top);
        w.btGetCompStudy = new QPushButton(&top);
        w.rbHourlyAverages = new QRadioButton(&top);
        w.rbBothStudies = new QRadioButton(&top);
        w.rbDifference = new QRadioButton(&top);
        w.cbEnableWhiteCoatAnalysis = new QCheckBox(&top);
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 w.GridHourlyAvgs, w.HourlyAvgs, w.HourlyAvgLegend, w.btGetCompStudy, w.rbHourlyAverages,
                 w.rbBothStudies, w.rbDifference, w.cbEnableWhiteCoatAnalysis})
            layout->addWidget(widget);
    }

    // The study shown anew and the page brought to the front.
    void ShowPage() {
        view->StartOnStudy();
        view->PageShown();
    }

    std::string Cell(int column, int row) const { return ToCp1252(w.GridHourlyAvgs->Cell(column, row)); }
    TTimeGraph& Graph() const { return w.HourlyAvgs->Graph->Graph(); }
    std::string DateOf(TQuelvinProFile& test) const {
        return FormatDateTime(GetResourceString(153), test.GetTestBeginDate());
    }
    void Paint() {
        w.HourlyAvgs->Graph->Repaint();
        w.HourlyAvgs->Graph->repaint();
    }

    testsupport::TempDir dir;
    std::unique_ptr<TResourceDLL> library_;
    TConfigFile settings;
    TQuelvinProFile study;
    TQuelvinProFile comparison;
    TStatistics statistics;
    std::string path;
    QWidget top;
    HourlyWidgets w;
    FakeServices::State state;
    std::unique_ptr<HourlyView> view;
};

// A shown study starts the comparison on its own test in the hourly-averages mode; the page shows the test's
// hours from its begin, with the statistics asked of the window.
TEST_F(HourlyViewTest, ANewStudyStartsOnItsOwnTest) {
    w.rbDifference->setChecked(true);
    w.rbBothStudies->setEnabled(true);
    ShowPage();
    EXPECT_EQ(comparison.FileName(), study.FileName());
    EXPECT_EQ(comparison.TestNumber(), 1);
    EXPECT_EQ(view->GetCompareMode(), cmHourlyAverages);
    EXPECT_TRUE(w.btGetCompStudy->isEnabled());
    EXPECT_FALSE(w.rbBothStudies->isEnabled());
    EXPECT_FALSE(w.rbDifference->isEnabled());
    // No curve was checked: systolic and diastolic as the settings say.
    EXPECT_EQ(view->GetAvgGraphLines(), TAvgGraph{agSys});

    EXPECT_EQ(state.Calls, std::vector<std::string>{"Statistics"});
    EXPECT_EQ(Cell(0, ComparisonFirstHourRow), "8:00 - 8:59");
    EXPECT_EQ(Cell(1, ComparisonFirstHourRow), "3");
    EXPECT_EQ(w.HourlyAvgs->Title(), Format(GetResourceString(389), {DateOf(study)}));
    EXPECT_EQ(Graph().ReadingCount(), HourlySlots);

    // Checked curves stay as they are for the next study; a study of one test has no comparison to pick.
    TQuelvinProFile single;
    single.SetWriteGuard({});
    const std::string one = dir.file("one.qvp");
    single.Open(one);
    testsupport::SaveDownload(single, one, 5, [](int i) { return testsupport::VariedReading(i - 1, 3, 20); });
    study.Open(one);
    settings.SetHourlyAvgDia(true);
    view->StartOnStudy();
    EXPECT_FALSE(w.btGetCompStudy->isEnabled());
    EXPECT_EQ(view->GetAvgGraphLines(), TAvgGraph{agSys});
}

TEST_F(HourlyViewTest, NothingIsFilledWhileNoStudyIsOpen) {
    study.Open("");
    view->Refill();
    EXPECT_EQ(state.Calls, std::vector<std::string>{});
    EXPECT_EQ(w.HourlyAvgs->Title(), "");
}

// The picker is asked for a test other than the shown one's begin; a chosen test enables the comparison modes
// and turns the hourly-averages mode into "both studies", a comparison mode stays; a cancel changes nothing.
TEST_F(HourlyViewTest, ComparisonPicker) {
    struct Case {
        int answer;
        int modeBefore;
        int modeAfter;
        bool modesEnabled;
    };
    for (const Case& c :
         {Case{2, cmHourlyAverages, cmHourlyAverages, false}, Case{1, cmHourlyAverages, cmBothStudies, true},
          Case{1, cmDifference, cmDifference, true}}) {
        SCOPED_TRACE(std::to_string(c.answer) + " in mode " + std::to_string(c.modeBefore));
        ShowPage();
        view->SetCompareMode(c.modeBefore);
        state.PickerAsked.clear();
        state.PickerAnswer = c.answer;
        view->GetComparisonStudy();
        ASSERT_EQ(state.PickerAsked.size(), 1u);
        EXPECT_DOUBLE_EQ(state.PickerAsked[0], study.GetTestBeginDate());
        EXPECT_EQ(view->GetCompareMode(), c.modeAfter);
        EXPECT_EQ(w.rbBothStudies->isEnabled(), c.modesEnabled);
        EXPECT_EQ(w.rbDifference->isEnabled(), c.modesEnabled);
        EXPECT_EQ(comparison.TestNumber(), c.answer == 1 ? 2 : 1);
    }
    // The page shows the mode's title over both tests.
    EXPECT_EQ(w.HourlyAvgs->Title(), Format(GetResourceString(390), {DateOf(comparison)}));
    view->SetCompareMode(cmBothStudies);
    view->Refill();
    EXPECT_EQ(w.HourlyAvgs->Title(), Format(GetResourceString(388), {DateOf(study), DateOf(comparison)}));
}

// Hour rows move the window's cursor to the hour's reading (row 4 the first), once per cell; a click on a row
// scrolls to the cursor; a click on a header box switches its curve and its setting.
TEST_F(HourlyViewTest, GridRowsAndHeaderBoxes) {
    ShowPage();
    state.Calls.clear();
    ModelGrid& grid = *w.GridHourlyAvgs;
    emit grid.SelectCell(1, 10);
    emit grid.SelectCell(1, 10);
    emit grid.SelectCell(1, 2);  // a summary row leaves the cursor
    emit grid.SelectCell(1, ComparisonFirstHourRow);
    emit grid.ClickCell(1, 12);
    emit grid.DblClickCell(1, 12);
    EXPECT_EQ(state.Calls, (std::vector<std::string>{"Cursor 7", "Cursor 1", "Scroll", "Scroll"}));

    state.Calls.clear();
    struct Click {
        int column;
        TAvgGraph lines;
    };
    for (const Click& click : {Click{4, TAvgGraph{agSys, agHrt}}, Click{2, TAvgGraph{agHrt}},
                               Click{1, TAvgGraph{agHrt}}, Click{7, TAvgGraph{agHrt, agPRP}}}) {
        SCOPED_TRACE(click.column);
        emit grid.ClickCell(click.column, 0);
        EXPECT_EQ(view->GetAvgGraphLines(), click.lines);
    }
    emit grid.DblClickCell(7, 0);
    EXPECT_EQ(view->GetAvgGraphLines(), TAvgGraph{agHrt});
    EXPECT_FALSE(settings.GetHourlyAvgSys());
    EXPECT_TRUE(settings.GetHourlyAvgHrt());
    EXPECT_FALSE(settings.GetHourlyAvgPrp());
    EXPECT_EQ(state.Calls, std::vector<std::string>{});

    // The page brought to the front again puts the cursor at the selected hour row.
    grid.SetRow(10);
    state.Calls.clear();
    view->PageShown();
    EXPECT_EQ(state.Calls, (std::vector<std::string>{"Statistics", "Cursor 7"}));
}

// A press or a drag with the left button over the graph selects the nearest hour's row and moves the cursor
// there; past the last hour row, row 1.
TEST_F(HourlyViewTest, TheMouseOnTheGraphSelectsTheHour) {
    ShowPage();
    Paint();
    TimeGraphView& graph = *w.HourlyAvgs->Graph;
    emit graph.MouseDown(Qt::LeftButton, Qt::NoModifier, Graph().ReadingX(5), 10);
    EXPECT_EQ(w.GridHourlyAvgs->Row(), ComparisonFirstHourRow + 5);
    EXPECT_DOUBLE_EQ(Graph().TimeCursorStart(), Graph().XToTime(Graph().ReadingX(5)));
    emit graph.MouseMove(Qt::NoButton, Qt::NoModifier, Graph().ReadingX(7), 10);
    EXPECT_EQ(w.GridHourlyAvgs->Row(), ComparisonFirstHourRow + 5);
    emit graph.MouseMove(Qt::LeftButton, Qt::NoModifier, Graph().ReadingX(24), 10);
    EXPECT_EQ(w.GridHourlyAvgs->Row(), 1);
}

// Each painting scales the graph for the mode; the right axis only while the rate product is ticked.
TEST_F(HourlyViewTest, PaintingScalesForTheMode) {
    ShowPage();
    struct Case {
        int mode;
        bool rateProduct;
        int minPrs, maxPrs;
    };
    for (const Case& c : {Case{cmDifference, false, -100, 100}, Case{cmHourlyAverages, true, 0, 280},
                          Case{cmBothStudies, false, 0, 280}}) {
        SCOPED_TRACE(c.mode);
        w.rbBothStudies->setEnabled(true);
        w.rbDifference->setEnabled(true);
        view->SetCompareMode(c.mode);
        w.GridHourlyAvgs->SetHeaderChecked(7, c.rateProduct);
        Graph().MinPrs = 1;
        Graph().MaxPrs = 2;
        Paint();
        EXPECT_EQ(Graph().MinPrs, c.minPrs);
        EXPECT_EQ(Graph().MaxPrs, c.maxPrs);
        EXPECT_EQ(w.HourlyAvgs->RightAxis(), c.rateProduct);
    }
}

// A report hides the graph's cursor and puts it back as it was.
TEST_F(HourlyViewTest, TheCursorComesBackAsItWas) {
    ShowPage();
    Paint();
    Graph().SetTimeCursorStart(Graph().XToTime(Graph().ReadingX(3)));
    for (bool shown : {true, false, true}) {
        Graph().SetTimeCursor(shown);
        view->HideTimeCursor();
        EXPECT_FALSE(Graph().TimeCursor());
        view->RestoreTimeCursor();
        EXPECT_EQ(Graph().TimeCursor(), shown);
    }
}

// The widgets outlive the view: their signals and paintings no longer reach it.
TEST_F(HourlyViewTest, WidgetsOutliveTheView) {
    ShowPage();
    view.reset();
    state.Calls.clear();
    emit w.GridHourlyAvgs->SelectCell(1, 10);
    emit w.GridHourlyAvgs->ClickCell(1, 10);
    Paint();
    EXPECT_EQ(state.Calls, std::vector<std::string>{});
}

}  // namespace
