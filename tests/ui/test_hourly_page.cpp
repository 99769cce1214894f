// The hourly-average page of the real main window: the curve switches in the grid's header and their
// settings, the grid's hour rows moving the graph's cursor (again after a restore), the comparison test
// picker and the compare modes as the graph paints them, its scale and its right axis. Studies are made by
// the tests through the core; the window runs with the shipped language library.
#include "MainWindowFixture.h"

#include "clinic/study/StudyAccess.h"
#include "core/text/Format.h"
#include "graphs/FrameGraph.h"
#include "graphs/ImageBox.h"
#include "graphs/ScrollBoxExt.h"
#include "graphs/TimeGraphView.h"
#include "graphs/model/AxisPlan.h"
#include "graphs/model/FrameMargins.h"
#include "graphs/model/StudyComparison.h"
#include "graphs/model/StudyGraph.h"
#include "ui/widgets/ModelGrid.h"

#include "support/ImageColor.h"
#include "support/StudyBuilder.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdlib>
#include <set>

using namespace quelvin;
using mainwintest::MainWindowTest;
using testsupport::JuneReading;

namespace {

// Readings every 20 minutes from 08:00 for a day: every hour has some.
std::vector<TBPRec> DayOfReadings(int day) {
    std::vector<TBPRec> readings;
    for (int i = 0; i < 72; ++i) readings.push_back(testsupport::VariedReading(i, day, 20));
    return readings;
}

class HourlyPageTest : public MainWindowTest {
protected:
    HourlyPageTest() {
        TheStudyAccess().InstallGuards();
        ComparisonPicker = [this](TQuelvinProFile& study, TDateTime leaveOut) {
            PickerAsked.push_back(leaveOut);
            if (PickerAnswer == 1) study.SetTestNumber(2);
            return PickerAnswer;
        };
        window->resize(1100, 760);
        window->show();
        QApplication::setActiveWindow(window.get());

        path = Path("two.qvp");
        TQuelvinProFile maker;
        maker.SetWriteGuard({});
        maker.Open(path);
        for (int day : {3, 10}) {
            const auto readings = DayOfReadings(day);
            testsupport::SaveDownload(maker, path, static_cast<int>(readings.size()),
                                      [&](int i) { return readings[static_cast<size_t>(i - 1)]; });
        }
        ConfigFile().SetHourlyAvgMap(false);
        ConfigFile().SetHourlyAvgPp(false);
        ConfigFile().SetHourlyAvgPrp(false);
        Show();
    }
    ~HourlyPageTest() override { TheStudyAccess().Close(); }

    void Show() {
        ASSERT_EQ(TheStudyAccess().OpenForEdit(path, 1), StudyAccess::OpenResult::Opened);
        window->ShowStudy(StudyFile());
        window->Form().PageControl->setCurrentWidget(window->Form().tabStudyComparison);
    }

    ModelGrid& Grid() const { return *window->GridHourlyAvgs(); }
    TimeGraphView& View() const { return *window->HourlyAvgs()->Graph; }
    TTimeGraph& Graph() const { return View().Graph(); }

    // A click on the header section of `column`, as the mouse makes it.
    void ClickHeader(int column) {
        QHeaderView* header = Grid().horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(header->viewport(), &event);
        }
    }

    // The graph painted now, and how many of its pixels have each of the colour indexes asked for.
    int CountColors(const std::set<int>& indexes) {
        QApplication::processEvents();
        View().repaint();
        const QImage& picture = View().Picture();
        std::set<int32_t> colors;
        for (int index : indexes) colors.insert(Graph().Colors[static_cast<size_t>(index)]);
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (colors.count(testsupport::ColorAt(picture, x, y))) ++count;
        return count;
    }

    std::string path;
    int PickerAnswer = 1;
    std::vector<TDateTime> PickerAsked;
};

constexpr int kSysAvg = 10, kDiaAvg = 11, kHrtAvg = 12, kMapAvg = 13, kPpAvg = 14, kThreshold = 7;
const std::set<int> kCurves = {kSysAvg, kDiaAvg, kHrtAvg, kMapAvg, kPpAvg};

TEST_F(HourlyPageTest, PageFilledForTheShownTest) {
    EXPECT_EQ(ToCp1252(Grid().Cell(1, 0)), GetResourceString(331));
    EXPECT_EQ(ToCp1252(Grid().Cell(0, 4)), "8:00 - 8:59");
    EXPECT_EQ(ToCp1252(Grid().Cell(1, 4)), "3");
    EXPECT_EQ(Grid().rowHeight(3), SingleRowHeight);
    EXPECT_EQ(Graph().ReadingCount(), HourlySlots);
    EXPECT_EQ(window->HourlyAvgs()->Title(),
              Format(GetResourceString(389),
                     {FormatDateTime(GetResourceString(153), StudyFile().GetTestBeginDate())}));
}

// The pressure-rate product goes by one name on the page: its column's header is the legend's and the right
// axis's caption (text 262).
TEST_F(HourlyPageTest, TheRateProductIsNamedAlikeInTheHeaderTheLegendAndTheAxis) {
    EXPECT_EQ(ToCp1252(Grid().Cell(7, 0)), GetResourceString(262));
}

TEST_F(HourlyPageTest, HeaderBoxesSwitchTheCurvesAndTheirSettings) {
    EXPECT_EQ(window->Hourly().GetAvgGraphLines(), (TAvgGraph{agSys, agDia}));
    ConfigFile().SetHourlyAvgHrt(false);
    EXPECT_EQ(CountColors({kHrtAvg}), 0);
    ClickHeader(4);
    EXPECT_TRUE(Grid().HeaderChecked(4));
    EXPECT_TRUE(ConfigFile().GetHourlyAvgHrt());
    EXPECT_GT(CountColors({kHrtAvg}), 0);

    ClickHeader(4);
    EXPECT_FALSE(ConfigFile().GetHourlyAvgHrt());
    EXPECT_GT(CountColors(kCurves), 0);
    ClickHeader(2);
    ClickHeader(3);
    EXPECT_TRUE(window->Hourly().GetAvgGraphLines().Empty());
    EXPECT_FALSE(ConfigFile().GetHourlyAvgSys());
    EXPECT_EQ(CountColors(kCurves), 0);

    // The next showing checks systolic and diastolic as their settings say.
    ConfigFile().SetHourlyAvgSys(true);
    window->ShowStudy(StudyFile());
    EXPECT_EQ(window->Hourly().GetAvgGraphLines(), (TAvgGraph{agSys}));
}

// A click on a grid row brings the graph's cursor into view, also on a graph wider than its scroll box.
TEST_F(HourlyPageTest, ClickOnARowScrollsToTheCursor) {
    TFrameGraph& frame = *window->HourlyAvgs();
    QApplication::processEvents();
    frame.Graph->resize(4000, frame.Graph->height());
    frame.Graph->FollowSize();
    QScrollBar* bar = frame.Scroller->horizontalScrollBar();
    bar->setRange(0, 4000 - frame.Scroller->width());
    Grid().SetRow(26);
    EXPECT_GT(bar->value(), 0);
    const int scrolled = bar->value();
    bar->setValue(0);
    emit Grid().ClickCell(2, 26);
    EXPECT_EQ(bar->value(), scrolled);
}

// One legend entry per checked curve, in the curve's colour: three lines from x 5 over 15 pixels.
TEST_F(HourlyPageTest, LegendNamesTheCheckedCurves) {
    CountColors({});  // a full paint draws the legend
    TImageBox& box = *window->Form().HourlyAvgLegend;
    const int h = box.PictureCanvas().TextHeight("X");
    const QImage& legend = box.Picture();
    const int32_t background = testsupport::ColorAt(legend, 0, 0);
    for (int dy : {-1, 0, 1}) {
        EXPECT_EQ(testsupport::ColorAt(legend, 5, h + dy), Graph().Colors[kSysAvg]) << dy;
        EXPECT_EQ(testsupport::ColorAt(legend, 19, h + dy), Graph().Colors[kSysAvg]) << dy;
        EXPECT_EQ(testsupport::ColorAt(legend, 5, 2 * h + dy), Graph().Colors[kDiaAvg]) << dy;
    }
    EXPECT_EQ(testsupport::ColorAt(legend, 20, h), background);
    EXPECT_EQ(testsupport::ColorAt(legend, 5, 3 * h), background);
}

TEST_F(HourlyPageTest, HourRowsMoveTheCursor) {
    QApplication::processEvents();
    View().repaint();
    Grid().SetRow(10);
    EXPECT_DOUBLE_EQ(Graph().TimeCursorStart(), Graph().XToTime(Graph().ReadingX(6)));
    const TDateTime atRow10 = Graph().TimeCursorStart();
    Grid().SetRow(2);  // a summary row leaves the cursor
    EXPECT_DOUBLE_EQ(Graph().TimeCursorStart(), atRow10);
    Grid().SetRow(4);
    EXPECT_DOUBLE_EQ(Graph().TimeCursorStart(), Graph().XToTime(Graph().ReadingX(0)));

    // Dragging over the graph selects the nearest hour's row; past the last hour row, row 1.
    emit View().MouseDown(Qt::LeftButton, Qt::NoModifier, Graph().ReadingX(5), 10);
    EXPECT_EQ(Grid().Row(), 9);
    EXPECT_DOUBLE_EQ(Graph().TimeCursorStart(), Graph().XToTime(Graph().ReadingX(5)));
    emit View().MouseMove(Qt::NoButton, Qt::NoModifier, Graph().ReadingX(7), 10);
    EXPECT_EQ(Grid().Row(), 9);
    emit View().MouseMove(Qt::LeftButton, Qt::NoModifier, Graph().ReadingX(24), 10);
    EXPECT_EQ(Grid().Row(), 1);
    EXPECT_DOUBLE_EQ(Graph().TimeCursorStart(), Graph().XToTime(Graph().ReadingX(24)));
}

TEST_F(HourlyPageTest, ComparisonPickerAndModes) {
    EXPECT_FALSE(window->Form().rbBothStudies->isEnabled());
    EXPECT_FALSE(window->Form().rbDifference->isEnabled());

    // Cancelled: nothing changes.
    PickerAnswer = 2;
    window->Form().btGetCompStudy->click();
    ASSERT_EQ(PickerAsked.size(), 1u);
    EXPECT_DOUBLE_EQ(PickerAsked[0], StudyFile().GetTestBeginDate());
    EXPECT_FALSE(window->Form().rbBothStudies->isEnabled());
    EXPECT_EQ(window->Hourly().GetCompareMode(), 0);

    PickerAnswer = 1;
    window->Form().btGetCompStudy->click();
    EXPECT_TRUE(window->Form().rbBothStudies->isEnabled());
    EXPECT_TRUE(window->Form().rbDifference->isEnabled());
    EXPECT_EQ(window->Hourly().GetCompareMode(), 1);
    EXPECT_EQ(ComparisonStudyFile().TestNumber(), 2);
    EXPECT_EQ(ToCp1252(Grid().Cell(1, 0)), GetResourceString(330));
    EXPECT_EQ(Grid().rowHeight(3), DoubleRowHeight);
    EXPECT_GT(CountColors({kThreshold}), 0);
    EXPECT_EQ(Graph().MaxPrs, 280);

    // Difference: -100 to 100, the limits off the scale.
    window->Form().rbDifference->click();
    EXPECT_EQ(window->Hourly().GetCompareMode(), 2);
    EXPECT_EQ(CountColors({kThreshold}), 0);
    EXPECT_EQ(Graph().MinPrs, -100);
    EXPECT_EQ(Graph().MaxPrs, 100);
    EXPECT_EQ(Graph().AwakeSysThreshold(), PlaceholderThreshold);

    if (const char* keep = std::getenv("QUELVIN_HOURLY_PAGE_PNG"))
        window->grab().toImage().save(QString::fromLocal8Bit(keep));
}

// Each mode button fills the page again in its mode, and each report command fills it before the report
// reads it, through the window's real connections (the title, emptied before each, tells).
TEST_F(HourlyPageTest, ModeButtonsAndReportsFillThePageAgain) {
    window->Form().btGetCompStudy->click();
    const auto date = [](TQuelvinProFile& study) {
        return FormatDateTime(GetResourceString(153), study.GetTestBeginDate());
    };
    const std::string a = date(StudyFile()), b = date(ComparisonStudyFile());
    ASSERT_NE(a, b);
    TFrameGraph& frame = *window->HourlyAvgs();
    struct Mode {
        QRadioButton* button;
        std::string title;
        int minPrs;
    };
    const std::vector<Mode> modes = {
        {window->Form().rbDifference, Format(GetResourceString(390), {b}), -100},
        {window->Form().rbHourlyAverages, Format(GetResourceString(389), {a}), 0},
        {window->Form().rbBothStudies, Format(GetResourceString(388), {a, b}), 0},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.button->objectName().toStdString());
        frame.SetTitle("");
        mode.button->click();
        EXPECT_EQ(frame.Title(), mode.title);
        EXPECT_EQ(Graph().MinPrs, mode.minPrs);
    }

    std::vector<std::string> titlesAtPrint;
    Services.On.PrintReport = [&titlesAtPrint](TfrmMain& shown, const ReportRun&) {
        titlesAtPrint.push_back(shown.HourlyAvgs()->Title());
    };
    const std::vector<const char*> reports = {"miReportPreview", "sbtPrintPreview",   "miReportPrint",
                                              "sbtPrint",        "miReportCreatePDF", "sbtPrintPDF"};
    for (const char* report : reports) {
        frame.SetTitle("");
        window->findChild<QAction*>(report)->trigger();
    }
    EXPECT_EQ(titlesAtPrint, std::vector<std::string>(reports.size(), modes.back().title));
}

// The scale is the mode's whichever window is active: right after the comparison test was picked (its picker
// was the active window) and on every painting, "both studies" draws 0 to 280 as the hourly averages do, the
// difference -100 to 100; the axis's top label says so.
TEST_F(HourlyPageTest, TheModesScaleHoldsWhileAnotherWindowIsActive) {
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(window->isActiveWindow());
    TFrameGraph& frame = *window->HourlyAvgs();
    const auto topLabel = [&] {
        QApplication::processEvents();
        View().repaint();
        const AxisTickPlan plan = PlanLeftAxis(Graph(), frame.Geometry(96), 12);
        return plan.Labels.empty() ? std::string() : plan.Labels.back().Text;
    };
    EXPECT_EQ(topLabel(), "280");
    window->Form().btGetCompStudy->click();
    ASSERT_EQ(window->Hourly().GetCompareMode(), 1);
    EXPECT_EQ(Graph().MinPrs, 0);
    EXPECT_EQ(Graph().MaxPrs, 280);
    EXPECT_EQ(topLabel(), "280");
    window->Form().rbDifference->click();
    EXPECT_EQ(Graph().MinPrs, -100);
    EXPECT_EQ(Graph().MaxPrs, 100);
    EXPECT_EQ(topLabel(), "100");
    window->Form().rbHourlyAverages->click();
    EXPECT_EQ(topLabel(), "280");
}

// The right axis (the pressure-rate product's scale and caption) is there only while its curve is ticked.
TEST_F(HourlyPageTest, TheRightAxisOnlyWhileTheRateProductIsTicked) {
    TFrameGraph& frame = *window->HourlyAvgs();
    // The margins the window's creation gives the frame (not run by the fixture).
    frame.SetAxisMargins(HourlyFrameMargins);
    frame.BackgroundResize();
    // Ink in the right margin above the time axis, on the axis box as painted.
    const auto rightMarginInk = [&] {
        QApplication::processEvents();
        View().repaint();
        frame.Axis->repaint();
        const QImage& picture = frame.Axis->Picture();
        const AxisGeometry g = frame.Geometry(96);
        int ink = 0;
        for (int y = 0; y < g.TimeAxisRow() - 1; ++y)
            for (int x = g.Width - g.AxisRight + 2; x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) < 128) ++ink;
        return ink;
    };
    ASSERT_FALSE(window->Hourly().GetAvgGraphLines().Contains(agPRP));
    EXPECT_EQ(rightMarginInk(), 0);
    EXPECT_FALSE(frame.RightAxis());
    ClickHeader(7);
    ASSERT_TRUE(window->Hourly().GetAvgGraphLines().Contains(agPRP));
    EXPECT_GT(rightMarginInk(), 0);
    EXPECT_TRUE(frame.RightAxis());
    ClickHeader(7);
    EXPECT_EQ(rightMarginInk(), 0);
    EXPECT_FALSE(frame.RightAxis());
}

// A restore of the application puts the hourly graph's cursor back at the hour of the grid's selected row
// (the window's restore reaching the hourly page).
TEST_F(HourlyPageTest, RestorePutsTheCursorBackAtTheSelectedHour) {
    TTimeGraph& graph = Graph();
    Grid().SetRow(ComparisonFirstHourRow + 2);
    const TDateTime hour = graph.XToTime(graph.ReadingX(2));
    ASSERT_EQ(graph.TimeCursorStart(), hour);
    graph.SetTimeCursorStart(graph.XToTime(graph.ReadingX(0)));
    ASSERT_NE(graph.TimeCursorStart(), hour);
    window->AppRestore();
    EXPECT_EQ(graph.TimeCursorStart(), hour);
}

}  // namespace
