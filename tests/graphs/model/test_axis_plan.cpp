// The axis plans at 96 ppi: which pressure ticks and labels each scale gets, the time axis's ticks, labels
// and caption, the awake and asleep bar of the sample graph, the hit tests and the drag rule.
#include "graphs/model/AxisPlan.h"
#include "graphs/model/PaintGeometry.h"

#include "GraphFixtures.h"

#include "core/runtime/ResourceDLL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>

using namespace quelvin;
using graphtest::At;

namespace {

constexpr int32_t kDigit = 14;  // text height of "1"

// Labels measured as a small font at 96 ppi writes them: 7 pixels a character.
int32_t LabelWidthOf(std::string_view text) {
    return static_cast<int32_t>(7 * text.size());
}
const LabelWidth kLabelWidth = LabelWidthOf;

struct AxisPlanTest : ::testing::Test {
    TTimeGraph graph;
    AxisGeometry geometry;

    AxisPlanTest() {
        SetResourceTextSource([](int n) { return "T" + std::to_string(n); });
    }
    ~AxisPlanTest() override { SetResourceTextSource({}); }

    // A frame laid out as the main window's: the graph fills the scroll box but for 4 pixels.
    void Layout(int32_t graphWidth, int32_t graphHeight, int32_t left = 64, int32_t right = 0) {
        graph.Width = graphWidth;
        graph.Height = graphHeight;
        geometry.AxisLeft = left;
        geometry.AxisRight = right;
        geometry.AxisTop = 30;
        geometry.AxisBottom = 40;
        geometry.ScrollerWidth = graphWidth + 4;
        geometry.ScrollerHeight = graphHeight + 4;
        geometry.Width = left + geometry.ScrollerWidth + right;
        geometry.Height = 30 + geometry.ScrollerHeight + 40;
    }
    void OneReading() {
        graph.SetReadingCount(1);
        graph.set_prs_time(0, graph.StartTime);
    }
    void PressureGraph(int32_t height, int32_t minPrs = 0, int32_t maxPrs = 200) {
        graph.StartTime = At(2000, 4, 1, 8);
        graph.EndTime = graph.StartTime + 1;
        graph.MinPrs = minPrs;
        graph.MaxPrs = maxPrs;
        Layout(500, height, 64, 40);
        OneReading();
    }
    // One day whose quarter hour is `quarter` pixels wide.
    void TimeGraph(int32_t quarter) {
        graph.StartTime = At(2000, 4, 1, 8);
        graph.EndTime = graph.StartTime + 1;
        graph.MinPrs = 0;
        graph.MaxPrs = 200;
        Layout(96 * quarter + 20, 200);
        OneReading();
    }
};

const AxisLabel* LabelAtRow(const AxisTickPlan& plan, int32_t row) {
    for (const AxisLabel& label : plan.Labels)
        if (label.At.y == row) return &label;
    return nullptr;
}

bool HasTick(const AxisTickPlan& plan, const AxisTick& tick) {
    return std::find(plan.Ticks.begin(), plan.Ticks.end(), tick) != plan.Ticks.end();
}

}  // namespace

TEST(InchLengthTest, MultipliesBeforeDividing) {
    EXPECT_EQ(InchLength(96, 3, 32), 9);
    EXPECT_EQ(InchLength(120, 3, 32), 11);
    EXPECT_EQ(InchLength(120, 5, 32), 18);
    EXPECT_EQ(InchLength(96, 1, 8), 12);
}

TEST_F(AxisPlanTest, PressureTicksAndLabelsFollowTheScale) {
    struct Case {
        int32_t height;  // 5 mmHg spans height / 40 pixels
        int labelStep;   // labels and long ticks at multiples of this
        bool shortTicks;
    };
    for (const Case c : {Case{280, 20, false}, Case{320, 10, false}, Case{360, 10, true}}) {
        SCOPED_TRACE(c.height);
        PressureGraph(c.height);
        const AxisTickPlan left = PlanLeftAxis(graph, geometry, kDigit);
        const AxisTickPlan right = PlanRightAxis(graph, geometry, kDigit);
        const int32_t xl = 64, xr = geometry.Width - 40, top = 30;
        std::vector<std::string> labels, wanted;
        for (const AxisLabel& label : left.Labels) labels.push_back(label.Text);
        for (int p = 0; p <= 200; p += c.labelStep) wanted.push_back(std::to_string(p));
        EXPECT_EQ(labels, wanted);
        EXPECT_EQ(left.Ticks.size(), wanted.size() + (c.shortTicks ? 20 : 0));
        for (int p = 0; p <= 200; p += 5) {
            const int32_t y = graph.PressureToY(p) + top;
            if (p % c.labelStep == 0) {
                EXPECT_TRUE(HasTick(left, {{xl - 1, y}, {xl - 9, y}})) << p;
                EXPECT_TRUE(HasTick(right, {{xr + 1, y}, {xr + 9, y}})) << p;
                ASSERT_NE(LabelAtRow(left, y - kDigit / 2), nullptr) << p;
                EXPECT_EQ(LabelAtRow(left, y - kDigit / 2)->At.x, xl - 12);
                EXPECT_EQ(LabelAtRow(right, y - kDigit / 2)->At.x, xr + 12);
            } else if (p % 5 == 0 && p % 10 != 0) {
                EXPECT_EQ(HasTick(left, {{xl - 1, y}, {xl - 6, y}}), c.shortTicks) << p;
                EXPECT_EQ(HasTick(right, {{xr + 1, y}, {xr + 6, y}}), c.shortTicks) << p;
            }
        }
    }
    PressureGraph(320);
    const AxisTickPlan right = PlanRightAxis(graph, geometry, kDigit);
    EXPECT_EQ(LabelAtRow(right, graph.PressureToY(120) + 30 - kDigit / 2)->Text, "12.0");
    EXPECT_EQ(LabelAtRow(right, graph.PressureToY(0) + 30 - kDigit / 2)->Text, "0.0");
}

TEST_F(AxisPlanTest, NegativePressuresAreLabelledOnlyWhenTheGraphGoesBelowZero) {
    PressureGraph(320, -100, 100);
    AxisTickPlan plan = PlanLeftAxis(graph, geometry, kDigit);
    EXPECT_EQ(plan.Labels.front().Text, "-100");
    EXPECT_EQ(plan.Labels.back().Text, "100");
    EXPECT_EQ(PlanRightAxis(graph, geometry, kDigit).Labels.front().Text, "-10.0");
    // Only rows T..B: the scroll box's bottom row is the last one.
    for (const AxisTick& tick : plan.Ticks) {
        EXPECT_GE(tick.From.y, 30);
        EXPECT_LE(tick.From.y, geometry.BottomRow());
    }
    PressureGraph(320, 0, 200);
    plan = PlanLeftAxis(graph, geometry, kDigit);
    EXPECT_EQ(plan.Labels.front().Text, "0");
}

// Scrolled down, the axes show the rows in the scroll box and nothing below it.
TEST_F(AxisPlanTest, ScrolledPressureAxisStaysBesideTheScrollBox) {
    PressureGraph(1000);
    geometry.ScrollerHeight = 300;
    geometry.Height = 30 + 300 + 40;
    geometry.ScrollY = 400;
    const AxisTickPlan plan = PlanLeftAxis(graph, geometry, kDigit);
    ASSERT_FALSE(plan.Ticks.empty());
    for (const AxisTick& tick : plan.Ticks) {
        EXPECT_GE(tick.From.y, 30);
        EXPECT_LE(tick.From.y, 330);
    }
    // Pressure 120 sits at graph row 400, the top of the visible part.
    EXPECT_EQ(graph.PressureToY(120), 400);
    EXPECT_EQ(LabelAtRow(plan, 30 - kDigit / 2)->Text, "120");
    EXPECT_EQ(plan.Labels.back().Text, "120");
}

TEST_F(AxisPlanTest, TimeTicksAndLabelsFollowTheScale) {
    struct Case {
        int32_t quarter;
        bool oddHours, halves, quarters;
    };
    for (const Case c :
         {Case{5, false, false, false}, Case{7, true, true, false}, Case{8, true, true, true}}) {
        SCOPED_TRACE(c.quarter);
        TimeGraph(c.quarter);
        const AxisTickPlan plan = PlanTimeAxis(graph, geometry, 1000, false, kLabelWidth);
        const int32_t y = geometry.TimeAxisRow(), left = 64;
        int hourTicks = 0;
        for (int k = 0; k <= 96; ++k) {
            const int32_t x = left + k * c.quarter;
            const int minute = (k % 4) * 15;
            const int hour = (8 + k / 4) % 24;
            if (minute == 0) {
                hourTicks += HasTick(plan, {{x, y}, {x, y + 12}});
                const bool labelled =
                    std::find(plan.Labels.begin(), plan.Labels.end(),
                              AxisLabel{{x, y + 15}, std::to_string(hour)}) != plan.Labels.end();
                EXPECT_EQ(labelled, hour % 2 == 0 || c.oddHours) << hour;
            } else if (minute == 30) {
                EXPECT_EQ(HasTick(plan, {{x, y - 1}, {x, y + 9}}), c.halves) << k;
            } else {
                EXPECT_EQ(HasTick(plan, {{x, y - 1}, {x, y + 6}}), c.quarters) << k;
            }
        }
        EXPECT_EQ(hourTicks, 25);
        EXPECT_TRUE(plan.HasCaption);
        EXPECT_EQ(plan.Caption, (AxisLabel{{500, y + 38}, "T277"}));
        EXPECT_TRUE(plan.NightLine.empty());
    }
}

// A damaged study without its begin date spans from 1899 to its readings: a quarter-hour walk planned
// millions of ticks and labels (a report took most of a minute). Found by the report fuzz target
// (corpus/reportpages/timeout-century-long-graph).
// The labels still stand 1/16 inch apart: the step goes on past two weeks.
TEST_F(AxisPlanTest, ACenturyLongGraphPlansAtMostOneTickAColumn) {
    SetResourceTextSource([](int n) { return n == 517 ? std::string("m/d") : "T" + std::to_string(n); });
    TimeGraph(5);
    graph.StartTime = 0;
    graph.EndTime = At(2024, 6, 4, 17);
    const AxisTickPlan plan = PlanTimeAxis(graph, geometry, 1000, false, kLabelWidth);
    const int32_t left = geometry.GraphLeft(), right = geometry.RightColumn();
    ASSERT_FALSE(plan.Ticks.empty());
    EXPECT_LE(plan.Ticks.size(), static_cast<std::size_t>(right - left + 1));
    EXPECT_LE(plan.Labels.size(), plan.Ticks.size());
    for (std::size_t i = 1; i < plan.Ticks.size(); ++i)
        EXPECT_LT(plan.Ticks[i - 1].From.x, plan.Ticks[i].From.x);
    for (const AxisTick& tick : plan.Ticks) {
        EXPECT_GE(tick.From.x, left);
        EXPECT_LE(tick.From.x, right);
    }
    ASSERT_GE(plan.Labels.size(), 4u);
    for (std::size_t i = 1; i < plan.Labels.size(); ++i) {
        const AxisLabel& a = plan.Labels[i - 1];
        const AxisLabel& b = plan.Labels[i];
        EXPECT_GE(b.At.x - (LabelWidthOf(b.Text) + 1) / 2 - (a.At.x + (LabelWidthOf(a.Text) + 1) / 2), 6)
            << a.Text << " | " << b.Text;
    }
}

TEST_F(AxisPlanTest, SecondsAboveFiftyCountAsTheNextMinute) {
    struct Case {
        int h, m, s;
        int hour, minute;
    };
    for (const Case c : {Case{10, 59, 55, 11, 0}, Case{23, 59, 55, 0, 0}, Case{10, 14, 50, 10, 14},
                         Case{10, 14, 51, 10, 15}}) {
        const ClockMark mark = ClockMarkOf(At(2000, 4, 1, 0) + EncodeTime(c.h, c.m, c.s, 0));
        EXPECT_EQ(mark.Hour, c.hour) << c.h << ":" << c.m << ":" << c.s;
        EXPECT_EQ(mark.Minute, c.minute);
    }
}

TEST_F(AxisPlanTest, NightLineOfTheSampleGraph) {
    graphtest::MakeSample(graph);
    Layout(400, 200);
    ASSERT_EQ(geometry.Width, 468);
    ASSERT_EQ(geometry.Height, 274);
    const AxisTickPlan plan = PlanTimeAxis(graph, geometry, 468, true, kLabelWidth);
    ASSERT_FALSE(plan.NightLine.empty());
    int asleep = 0;
    for (const NightLineRect& rect : plan.NightLine) {
        EXPECT_EQ(rect.Box.Top, 234);
        EXPECT_EQ(rect.Box.Bottom, 239);
        EXPECT_GE(rect.Box.Left, 64);
        EXPECT_LE(rect.Box.Right, 468 + 1);
        if (rect.Asleep) {
            ++asleep;
            EXPECT_EQ(rect.Box.Left, 286);
            EXPECT_EQ(rect.Box.Right, 430);
        }
    }
    EXPECT_EQ(asleep, 1);
    EXPECT_EQ(plan.Caption.At, (TPoint{234, 234 + 38}));
}

TEST_F(AxisPlanTest, TitleAndCaptions) {
    PressureGraph(320);
    const int32_t left = 64, right = geometry.RightColumn();
    AxisTickPlan plan = PlanTitle(graph, geometry, "  Readings\r\nJohn Doe \r\n", 13);
    ASSERT_EQ(plan.Labels.size(), 4u);
    EXPECT_EQ(plan.Labels[0], (AxisLabel{{left, 0}, "T263"}));
    EXPECT_EQ(plan.Labels[1], (AxisLabel{{left + (right - left) / 2, 0}, "Readings"}));
    EXPECT_EQ(plan.Labels[2], (AxisLabel{{left + (right - left) / 2, 13}, "John Doe"}));
    EXPECT_EQ(plan.Labels[3], (AxisLabel{{right, 0}, "T262"}));
    geometry.AxisRight = 0;
    plan = PlanTitle(graph, geometry, "", 13);
    ASSERT_EQ(plan.Labels.size(), 1u);
    EXPECT_EQ(plan.Labels[0].Text, "T263");
}

TEST_F(AxisPlanTest, AGraphWithoutReadingsPlansNothing) {
    PressureGraph(320);
    graph.SetReadingCount(0);
    for (const AxisTickPlan& plan :
         {PlanLeftAxis(graph, geometry, kDigit), PlanRightAxis(graph, geometry, kDigit),
          PlanTitle(graph, geometry, "Title", 13), PlanTimeAxis(graph, geometry, 600, true, kLabelWidth)}) {
        EXPECT_TRUE(plan.Ticks.empty());
        EXPECT_TRUE(plan.Labels.empty());
        EXPECT_FALSE(plan.HasCaption);
        EXPECT_TRUE(plan.NightLine.empty());
    }
}

TEST(AxisHitTest, EdgesCountAsInside) {
    const TRect rect{10, 20, 30, 40};
    struct Case {
        TPoint p;
        bool widened, plain;
    };
    for (const Case c :
         {Case{{10, 20}, true, false}, Case{{30, 40}, true, false}, Case{{11, 21}, true, true},
          Case{{29, 39}, true, true}, Case{{9, 25}, false, false}, Case{{31, 25}, false, false},
          Case{{20, 19}, false, false}, Case{{20, 41}, false, false}}) {
        EXPECT_EQ(PointInRect(c.p, rect, true), c.widened) << c.p.x << "," << c.p.y;
        EXPECT_EQ(PointInRect(c.p, rect, false), c.plain) << c.p.x << "," << c.p.y;
    }
}

TEST(AxisHitTest, TheCornerOfLeftAndBottomAxesIsTheLeftAxis) {
    AxisGeometry g;
    g.Width = 468;
    g.Height = 274;
    g.AxisLeft = 64;
    g.AxisRight = 40;
    g.AxisTop = 30;
    g.AxisBottom = 40;
    EXPECT_EQ(HitAxis(g, {64, 234}), AxisHit::Pressure);
    EXPECT_EQ(HitAxis(g, {428, 234}), AxisHit::Pressure);  // right and bottom
    EXPECT_EQ(HitAxis(g, {0, 100}), AxisHit::Pressure);
    EXPECT_EQ(HitAxis(g, {467, 100}), AxisHit::Pressure);
    EXPECT_EQ(HitAxis(g, {200, 260}), AxisHit::Time);
    EXPECT_EQ(HitAxis(g, {65, 235}), AxisHit::Time);
    EXPECT_EQ(HitAxis(g, {200, 100}), AxisHit::None);  // over the graph
    EXPECT_EQ(HitAxis(g, {30, 10}), AxisHit::None);    // the title margin
    EXPECT_EQ(HitAxis(g, {30, 260}), AxisHit::None);   // the lower left corner
    EXPECT_TRUE(InLeftAxis(g, {64, 30}));
    EXPECT_FALSE(InLeftAxis(g, {65, 100}));
    EXPECT_TRUE(InRightAxis(g, {428, 30}));
    EXPECT_FALSE(InRightAxis(g, {428, 29}));
    EXPECT_TRUE(InBottomAxis(g, {428, 274}));
}

TEST(AxisDragTest, TwiceTheDistanceBetweenTheMinimumAndTheCap) {
    EXPECT_EQ(DraggedLength(400, 100, 130, 16384), 460);
    EXPECT_EQ(DraggedLength(400, 100, 70, 16384), 340);
    EXPECT_EQ(DraggedLength(400, 500, 0, 16384), 100);
    EXPECT_EQ(DraggedLength(16000, 0, 500, 16384), 16384);
    EXPECT_EQ(DraggedLength(200, 0, 2000000000, 4096), 4096);
    EXPECT_EQ(DraggedLength(200, 2000000000, -2000000000, 4096), 100);
}

// Studies of 1 to 30 days from 08:00, drawn as the report draws its readings graph (672 pixels) and as the
// main window shows it at 1280 and at 640 pixels: the labels' step follows the span, hours and then days,
// so no two labels come closer than 1/16 inch (6 pixels), and labels and grid reach across the whole span.
TEST_F(AxisPlanTest, TimeLabelsOfOneToThirtyDaysNeverOverlap) {
    SetResourceTextSource([](int n) { return n == 517 ? std::string("m/d") : "T" + std::to_string(n); });
    for (const int32_t width : {672, 1180, 560}) {
        for (int days = 1; days <= 30; ++days) {
            SCOPED_TRACE(std::to_string(width) + " pixels, " + std::to_string(days) + " days");
            graph.StartTime = At(2005, 6, 3, 8);
            graph.EndTime = graph.StartTime + days;
            graph.MinPrs = 50;
            graph.MaxPrs = 160;
            Layout(width, 300);
            OneReading();
            const AxisTickPlan plan = PlanTimeAxis(graph, geometry, geometry.Width, false, kLabelWidth);
            ASSERT_GE(plan.Labels.size(), 4u);

            std::vector<AxisLabel> labels = plan.Labels;
            std::sort(labels.begin(), labels.end(),
                      [](const AxisLabel& a, const AxisLabel& b) { return a.At.x < b.At.x; });
            int32_t spacing = std::numeric_limits<int32_t>::max();
            for (std::size_t i = 1; i < labels.size(); ++i) {
                const int32_t leftEnd = labels[i - 1].At.x + (LabelWidthOf(labels[i - 1].Text) + 1) / 2;
                const int32_t rightStart = labels[i].At.x - (LabelWidthOf(labels[i].Text) + 1) / 2;
                EXPECT_GE(rightStart - leftEnd, 6) << labels[i - 1].Text << " | " << labels[i].Text;
                spacing = std::min(spacing, labels[i].At.x - labels[i - 1].At.x);
            }
            // Below a day's step the labels are hours, from a day's step on dates at midnight.
            const bool dates = labels.front().Text.find('/') != std::string::npos;
            for (const AxisLabel& label : labels)
                EXPECT_EQ(label.Text.find('/') != std::string::npos, dates) << label.Text;
            if (dates) {
                EXPECT_EQ(labels.front().Text.substr(0, 2), "6/");
            }
            // The labels run from the start to the end: none of the ends is further from a label than the
            // labels are from each other.
            const int32_t plotLeft = geometry.GraphLeft();
            const int32_t plotRight = geometry.GraphLeft() + graph.PlotWidth();
            EXPECT_LE(labels.front().At.x - plotLeft, spacing);
            EXPECT_LE(plotRight - labels.back().At.x, spacing);

            // The dot grid covers the whole width, its columns evenly apart, at most 81 of them.
            std::set<int32_t> columns;
            for (const TPoint& p : GridPoints(graph)) columns.insert(p.x);
            ASSERT_GE(columns.size(), 2u);
            EXPECT_LE(columns.size(), 81u);
            const int32_t step = *std::next(columns.begin()) - *columns.begin();
            EXPECT_LE(*columns.begin(), step);
            EXPECT_GE(*columns.rbegin(), graph.PlotWidth() - step);
        }
    }
}

// The longer steps: a tick under each label, short ticks at the next shorter step when they stand 1/16
// inch apart, and no quarter or half-hour ticks.
TEST_F(AxisPlanTest, LongStepsTickTheirLabelsAndTheShorterStep) {
    SetResourceTextSource([](int n) { return n == 517 ? std::string("m/d") : "T" + std::to_string(n); });
    graph.StartTime = At(2005, 6, 3, 8);
    graph.EndTime = graph.StartTime + 22;
    graph.MinPrs = 50;
    graph.MaxPrs = 160;
    Layout(672, 300);
    OneReading();
    const AxisTickPlan plan = PlanTimeAxis(graph, geometry, geometry.Width, false, kLabelWidth);
    const int32_t y = geometry.TimeAxisRow();
    ASSERT_FALSE(plan.Labels.empty());
    for (const AxisLabel& label : plan.Labels)
        EXPECT_TRUE(HasTick(plan, {{label.At.x, y}, {label.At.x, y + 12}}));
    std::size_t longTicks = 0, shortTicks = 0;
    for (const AxisTick& tick : plan.Ticks) {
        EXPECT_EQ(tick.From.y, y);
        if (tick.To.y == y + 12)
            ++longTicks;
        else if (tick.To.y == y + 6)
            ++shortTicks;
        else
            ADD_FAILURE() << "tick to row " << tick.To.y;
    }
    EXPECT_EQ(longTicks, plan.Labels.size());
    // 22 days on 652 plot pixels: a day is about 30 pixels, too few for "6/9" beside "6/10", so the labels
    // come every second day, and the 11 midnights between them get short ticks.
    EXPECT_EQ(plan.Labels.front().Text, "6/5");  // even day numbers since the date-time origin
    EXPECT_EQ(plan.Labels[1].Text, "6/7");
    EXPECT_EQ(shortTicks, 11u);
}
