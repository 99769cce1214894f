// What the painters draw, as geometry: regions, bands, the curve clip, bars, hourly segments and the grid.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "GraphFixtures.h"
#include "core/text/Exceptions.h"
#include "graphs/model/PaintGeometry.h"

using namespace quelvin;
using namespace graphtest;

namespace {

// Returns the last four vertices of a region's polygon, which are the corners that close it, or an
// empty list when the polygon has fewer than four points.
std::vector<TPoint> LastFour(const TRegionShape& shape) {
    if (shape.Polygon.size() < 4) return {};
    return {shape.Polygon.end() - 4, shape.Polygon.end()};
}

// 100 pixels per hour over one day from 08:00; asleep from 22:00 for `asleepMinutes`.
void MakeBandGraph(TTimeGraph& graph, int asleepMinutes) {
    graph.Width = 2420;
    graph.Height = 50;
    graph.StartTime = At(2000, 4, 1, 8);
    graph.EndTime = At(2000, 4, 2, 8);
    graph.MinPrs = 0;
    graph.MaxPrs = 100;
    // The fifth time ends the night and the sixth starts it. For example, asleepMinutes 48 gives
    // EncodeTime(22, 48), so the night runs 22:00 to 22:48, which the band test measures as 80
    // pixels.
    graph.SetThresholds(135, 85, 120, 75, EncodeTime(22 + asleepMinutes / 60, asleepMinutes % 60, 0, 0),
                        EncodeTime(22, 0, 0, 0));
    // One reading at the start time gives the graph data to build its period regions from.
    graph.SetReadingCount(1);
    graph.set_prs_time(0, graph.StartTime);
    graph.BuildPeriodRegions();
}

// 25 hourly readings over a day from midnight: hour h at column 20 h; pressure p at row 200 - p.
void MakeHourlyGraph(TTimeGraph& graph) {
    // With 500 columns, 200 rows and a 0..200 scale, one mmHg is one row. The 25 slots run from
    // midnight to midnight.
    graph.Width = 500;
    graph.Height = 200;
    graph.StartTime = At(2000, 4, 1, 0);
    graph.EndTime = At(2000, 4, 2, 0);
    graph.MinPrs = 0;
    graph.MaxPrs = 200;
    graph.SetThresholds(135, 85, 120, 75, EncodeTime(7, 0, 0, 0), EncodeTime(22, 0, 0, 0));
    graph.SetReadingCount(HourlySlots);
    for (int32_t h = 0; h < HourlySlots; ++h) graph.set_prs_time(h, graph.StartTime + h / 24.0);
    // A value of 0 marks an hour without data. Study 0 has 100 + h except at hours 3 and 4, and
    // study 1 has 90 except at hour 10.
    for (int h = 0; h < 24; ++h) {
        graph.SetAvgSys(0, h, h == 3 || h == 4 ? 0 : 100 + h);
        graph.SetAvgSys(1, h, h == 10 ? 0 : 90);
    }
    // Fills the closing slot 24, which the curve segments and the time axis below both rely on.
    graph.CloseHourlyDay();
}

}  // namespace

TEST(TimeGraphGeometry, InterpolateAndClamp) {
    TPoint q{3, 99};
    // Here the true value is 3 · (-7) / 10 = -2.1, and the expected result is -3.
    InterpolateY({0, 0}, {10, -7}, q);
    EXPECT_EQ(q, (TPoint{3, -3}));  // truncation toward zero; flooring would give -2
    q = {3, 0};
    // The same slope with a positive sign: 2.1 is expected as 3. At x 5, between (10, 40) and (0,
    // 20), the result is exactly 30.
    InterpolateY({0, 0}, {10, 7}, q);
    EXPECT_EQ(q.y, 3);
    q = {5, 0};
    InterpolateY({10, 40}, {0, 20}, q);
    EXPECT_EQ(q.y, 30);
    // Two points with the same x, 4 and 4, give no slope, and the call throws Exception.
    EXPECT_THROW(InterpolateY({4, 0}, {4, 9}, q), Exception);

    EXPECT_EQ(ClampInt(5, 0, 10), 5);
    EXPECT_EQ(ClampInt(-1, 0, 10), 0);
    EXPECT_EQ(ClampInt(11, 0, 10), 10);
    EXPECT_EQ(ClampInt(5, 10, 0), 0);  // raised to low, then lowered to high
}

TEST(TimeGraphGeometry, SampleRegions) {
    TTimeGraph graph;
    MakeSample(graph);
    graph.BuildThresholdRegions();
    graph.BuildReadingRegions();
    graph.BuildPeriodRegions();

    const auto& sysAbove = graph.Region(TRegionSlot::SysThresholdAbove).Polygon;
    // The systolic threshold step line takes 15 vertices, and four closing corners follow them.
    // Regions above the line close through row -1, and regions below close through row 201. Both
    // close on the left through column -1, so the fill reaches past the picture's edges.
    ASSERT_EQ(sysAbove.size(), 19u);
    EXPECT_EQ(sysAbove[0], (TPoint{0, 83}));
    EXPECT_EQ(sysAbove[2], (TPoint{222, 110}));
    EXPECT_EQ(LastFour(graph.Region(TRegionSlot::SysThresholdAbove)),
              (std::vector<TPoint>{{381, 83}, {381, -1}, {-1, -1}, {-1, 83}}));
    EXPECT_EQ(LastFour(graph.Region(TRegionSlot::SysThresholdBelow)),
              (std::vector<TPoint>{{381, 83}, {381, 201}, {-1, 201}, {-1, 83}}));
    EXPECT_EQ(LastFour(graph.Region(TRegionSlot::DiaThresholdAbove)),
              (std::vector<TPoint>{{381, 152}, {381, -1}, {-1, -1}, {-1, 152}}));
    EXPECT_EQ(LastFour(graph.Region(TRegionSlot::DiaThresholdBelow)),
              (std::vector<TPoint>{{381, 152}, {381, 201}, {-1, 201}, {-1, 152}}));

    // A curve region stops at the last reading's column rather than running to the end of the
    // threshold line.
    const int32_t lastX = graph.ReadingX(5);
    const auto& sysCurve = graph.Region(TRegionSlot::SysCurveAbove).Polygon;
    ASSERT_EQ(sysCurve.size(), 10u);
    EXPECT_EQ(sysCurve[0], (TPoint{32, 28}));
    EXPECT_EQ(LastFour(graph.Region(TRegionSlot::SysCurveAbove)),
              (std::vector<TPoint>{{lastX, 97}, {lastX, -1}, {-1, -1}, {-1, 28}}));
    EXPECT_EQ(LastFour(graph.Region(TRegionSlot::SysCurveBelow)),
              (std::vector<TPoint>{{lastX, 97}, {lastX, 201}, {-1, 201}, {-1, 28}}));
    // The last corner goes back to the row of the curve's first point, 138 here for the diastolic
    // curve, not to the row of its last point.
    EXPECT_EQ(LastFour(graph.Region(TRegionSlot::DiaCurveAbove)),
              (std::vector<TPoint>{{lastX, 172}, {lastX, -1}, {-1, -1}, {-1, 138}}));

    // The sample has one night, from column 222 to 365. The second pair stays zero.
    EXPECT_EQ(graph.AsleepColumnCount(), 1);
    EXPECT_EQ(graph.AsleepColumns()[0], (TColumnPair{222, 365}));
    EXPECT_EQ(graph.AsleepColumns()[1], (TColumnPair{0, 0}));
    EXPECT_EQ(graph.Region(TRegionSlot::AsleepRegion).Rects, (std::vector<TRect>{{222, 0, 365, 200}}));
    EXPECT_EQ(graph.Region(TRegionSlot::WhiteCoatRegion).Rects, (std::vector<TRect>{{0, 0, 16, 200}}));

    // Each Free call empties only the slots its flags pick, as the expectations show.
    // FreePeriodRegions leaves the threshold regions alone, and FreeRegions empties all
    // RegionSlotCount slots.
    graph.FreeReadingRegion(true, false);
    EXPECT_TRUE(graph.Region(TRegionSlot::SysCurveBelow).Empty());
    EXPECT_FALSE(graph.Region(TRegionSlot::SysCurveAbove).Empty());
    graph.FreeThresholdRegion(false, true);
    EXPECT_TRUE(graph.Region(TRegionSlot::DiaThresholdAbove).Empty());
    graph.FreePeriodRegions();
    EXPECT_TRUE(graph.Region(TRegionSlot::AsleepRegion).Empty());
    EXPECT_TRUE(graph.Region(TRegionSlot::WhiteCoatRegion).Empty());
    EXPECT_FALSE(graph.Region(TRegionSlot::SysThresholdAbove).Empty());
    graph.FreeRegions();
    for (int slot = 0; slot < RegionSlotCount; ++slot) {
        EXPECT_TRUE(graph.Region(static_cast<TRegionSlot>(slot)).Empty()) << slot;
    }
}

// No valid reading, no curve regions: the areas of the line mode then paint nothing.
TEST(TimeGraphGeometry, AllExcludedBuildsNoCurveRegions) {
    TTimeGraph graph;
    MakeSample(graph);
    // The regions are built once with valid readings, so the second build must also empty slots it
    // filled before.
    graph.BuildReadingRegions();
    // After all six readings are tagged, the line curves, the bars and the heart-rate line are all
    // empty too.
    for (int32_t i = 0; i < 6; ++i) graph.set_tag(i, 1);
    graph.BuildReadingRegions();
    for (TRegionSlot slot : {TRegionSlot::SysCurveAbove, TRegionSlot::SysCurveBelow,
                             TRegionSlot::DiaCurveAbove, TRegionSlot::DiaCurveBelow}) {
        EXPECT_TRUE(graph.Region(slot).Empty());
    }
    const TLineGraphCurves curves = LineGraphCurves(graph);
    EXPECT_TRUE(curves.Sys.Points.empty());
    EXPECT_TRUE(curves.Dia.Points.empty());
    EXPECT_TRUE(curves.Hrt.Points.empty());
    EXPECT_TRUE(BarLines(graph).empty());
    EXPECT_TRUE(BarHeartRateLine(graph).Points.empty());
}

TEST(TimeGraphGeometry, BandShading) {
    const TColor band = DefaultGraphColors[AsleepColor];
    TTimeGraph graph;
    MakeBandGraph(graph, 48);  // 80 pixels
    const TColumnPair pair = graph.AsleepColumns()[0];
    ASSERT_EQ(pair.Right - pair.Left, 80);
    // An 80-pixel band gets a 5-pixel fade from white at each edge and a solid middle. Because
    // gradients are drawn, neither region is filled as well.
    TBandShading shading = BandShading(graph);
    EXPECT_EQ(shading.Gradients,
              (std::vector<TGradientBand>{{{pair.Left, 0, pair.Left + 5, 50}, WhiteColor, band},
                                          {{pair.Left + 5, 0, pair.Right - 5, 50}, band, band},
                                          {{pair.Right - 5, 0, pair.Right, 50}, band, WhiteColor}}));
    EXPECT_FALSE(shading.FillAsleepRegion);
    EXPECT_FALSE(shading.FillWhiteCoatRegion);

    // At 15 pixels the two fade bands have zero width: they start and end on the same column.
    MakeBandGraph(graph, 9);  // 15 pixels: no fade, the whole band in the middle colour
    const TColumnPair narrow = graph.AsleepColumns()[0];
    ASSERT_EQ(narrow.Right - narrow.Left, 15);
    shading = BandShading(graph);
    EXPECT_EQ(shading.Gradients,
              (std::vector<TGradientBand>{{{narrow.Left, 0, narrow.Left, 50}, WhiteColor, band},
                                          {{narrow.Left, 0, narrow.Right, 50}, band, band},
                                          {{narrow.Right, 0, narrow.Right, 50}, band, WhiteColor}}));

    // A BandDivisor of 0 drops the gradients, and both regions are filled instead.
    graph.BandDivisor = 0;
    graph.WhiteCoat = true;
    shading = BandShading(graph);
    EXPECT_TRUE(shading.Gradients.empty());
    EXPECT_TRUE(shading.FillAsleepRegion);
    EXPECT_TRUE(shading.FillWhiteCoatRegion);

    // A test that ends before the night has no band to fill.
    graph.EndTime = At(2000, 4, 1, 20);
    graph.SetThresholds(135, 85, 120, 75, EncodeTime(7, 0, 0, 0), EncodeTime(22, 0, 0, 0));
    graph.BuildPeriodRegions();
    EXPECT_EQ(graph.AsleepColumnCount(), 0);
    EXPECT_FALSE(BandShading(graph).FillAsleepRegion);
}

// A test starting asleep clamps its first band to column 0.
TEST(TimeGraphGeometry, BandsClampToTheGraph) {
    TTimeGraph graph;
    graph.Width = 500;
    graph.Height = 10;
    // The graph starts at 23:00, inside a 22:00–07:00 night. The first band therefore runs from
    // column 0 to 07:00 the next day, and the second band ends at column 480 of the 500-column
    // graph.
    graph.StartTime = At(2000, 4, 1, 23);
    graph.EndTime = At(2000, 4, 2, 23);
    graph.SetThresholds(135, 85, 120, 75, EncodeTime(7, 0, 0, 0), EncodeTime(22, 0, 0, 0));
    graph.BuildPeriodRegions();
    ASSERT_EQ(graph.AsleepColumnCount(), 2);
    EXPECT_EQ(graph.AsleepColumns()[0].Left, 0);
    EXPECT_EQ(graph.AsleepColumns()[0].Right, graph.TimeToX(At(2000, 4, 2, 7)));
    EXPECT_EQ(graph.AsleepColumns()[1].Right, 480);
}

TEST(TimeGraphGeometry, CurveClip) {
    const std::vector<TPoint> line = {{0, 0}, {10, 10}, {20, 20}, {30, 30}};
    struct Case {
        const char* what;
        std::vector<TPoint> points;
        TClipSpan span;
        TCurveClip clip;
        std::vector<TPoint> drawn;
    } cases[] = {
        {"both ends cut", line, {5, 25}, {0, 3}, {{5, 5}, {10, 10}, {20, 20}, {25, 25}}},
        {"inside", line, {-1, 100}, {0, 3}, line},
        {"ends on the edges", line, {10, 20}, {1, 2}, {{10, 10}, {20, 20}}},
        {"all left of the span", {{0, 0}, {1, 1}}, {5, 25}, {1, 1}, {{1, 1}}},
        {"one point", {{40, 4}}, {5, 25}, {0, 0}, {{40, 4}}},
        {"no points", {}, {5, 25}, {0, -1}, {}},
    };
    // FindCurveClip returns the indices of the first and last points kept. ClipCurve replaces the
    // cut ends with points on the span's edges. For example, y = x over span 5..25 keeps indices
    // 0..3 and draws (5,5) … (25,25). With no points the range is {0, -1} and nothing is drawn. A
    // single point is drawn as it is.
    for (const Case& c : cases) {
        const TCurveClip clip = FindCurveClip(c.points, c.span);
        EXPECT_EQ(clip, c.clip) << c.what;
        EXPECT_EQ(ClipCurve(c.points, clip, c.span), c.drawn) << c.what;
    }
}

// The systolic cut holds for the diastolic and heart-rate curves; excluded readings are left out.
TEST(TimeGraphGeometry, LineGraphCurves) {
    TTimeGraph graph;
    MakeSample(graph);
    // Reading 1 is excluded, so 5 of the 6 points remain, and the second systolic point belongs to
    // reading 2.
    graph.set_tag(1, 1);
    const TLineGraphCurves curves = LineGraphCurves(graph);
    EXPECT_EQ(curves.Sys.Color, 0);
    EXPECT_EQ(curves.Dia.Color, 3);
    EXPECT_EQ(curves.Hrt.Color, 6);
    ASSERT_EQ(curves.Sys.Points.size(), 5u);
    EXPECT_EQ(curves.Sys.Points[0], (TPoint{32, 28}));
    EXPECT_EQ(curves.Sys.Points[1], (TPoint{graph.ReadingX(2), 97}));
    EXPECT_EQ(curves.Dia.Points[0], (TPoint{32, 138}));
    EXPECT_EQ(curves.Hrt.Points[0], (TPoint{32, graph.PressureToY(92)}));

    // Readings beyond the step line are cut at its last column.
    graph.EndTime = At(2000, 4, 2, 0);
    graph.SetThresholds(140, 90, 120, 80, EncodeTime(7, 0, 0, 0), EncodeTime(22, 0, 0, 0));
    const TClipSpan span = CurveClipSpan(graph);
    EXPECT_EQ(span.Left, 0);
    EXPECT_EQ(span.Right, 380);
    const TLineGraphCurves cut = LineGraphCurves(graph);
    EXPECT_EQ(cut.Sys.Points.back().x, 380);
    EXPECT_EQ(cut.Dia.Points.back().x, 380);
    EXPECT_EQ(cut.Hrt.Points.back().x, 380);
    EXPECT_EQ(cut.Sys.Points.size(), cut.Hrt.Points.size());

    // Each threshold line has one point per threshold step, and its colour index is 7.
    const auto lines = ThresholdLines(graph);
    EXPECT_EQ(lines[0].Color, 7);
    EXPECT_EQ(lines[0].Points.size(), static_cast<std::size_t>(graph.ThresholdCount()));
    EXPECT_EQ(lines[1].Points[0], (TPoint{0, 152}));
}

TEST(TimeGraphGeometry, BarLines) {
    TTimeGraph graph;
    MakeSample(graph);
    // Excluding reading 3 leaves 5 readings, each drawn as 3 segments, 15 in all: a vertical line
    // from the systolic row 28 to the diastolic row 138, then a cap from x - 2 to x + 3 on each of
    // those rows.
    graph.set_tag(3, 2);
    const std::vector<TLineSegment> bars = BarLines(graph);
    ASSERT_EQ(bars.size(), 15u);
    EXPECT_EQ(bars[0], (TLineSegment{{32, 28}, {32, 138}, 8, TPenStyle::Solid}));
    EXPECT_EQ(bars[1], (TLineSegment{{30, 28}, {35, 28}, 8, TPenStyle::Solid}));
    EXPECT_EQ(bars[2], (TLineSegment{{30, 138}, {35, 138}, 8, TPenStyle::Solid}));
    // The heart-rate line skips reading 3 as well, so its fourth point sits at reading 4's column.
    const TPolylineShape heart = BarHeartRateLine(graph);
    EXPECT_EQ(heart.Color, 6);
    ASSERT_EQ(heart.Points.size(), 5u);
    EXPECT_EQ(heart.Points[3].x, graph.ReadingX(4));
}

TEST(TimeGraphGeometry, WhatThePaintersNeed) {
    TTimeGraph graph;
    MakeSample(graph);
    EXPECT_TRUE(CanPaintLineGraph(graph));
    EXPECT_TRUE(CanPaintBarGraph(graph));
    // Hourly averages need the full set of hourly slots. The sample's 6 readings are not enough.
    EXPECT_FALSE(CanPaintHourlyAverages(graph));  // 6 readings

    graph.SetReadingCount(0);
    EXPECT_FALSE(CanPaintLineGraph(graph));
    EXPECT_FALSE(CanPaintBarGraph(graph));

    MakeSample(graph);
    // An end three days before the start makes both painters refuse, even though readings exist.
    graph.EndTime = graph.StartTime - 3;
    graph.SetThresholds(140, 90, 120, 80, EncodeTime(7, 0, 0, 0), EncodeTime(22, 0, 0, 0));
    EXPECT_FALSE(CanPaintLineGraph(graph));
    EXPECT_FALSE(CanPaintBarGraph(graph));

    MakeHourlyGraph(graph);
    EXPECT_TRUE(CanPaintHourlyAverages(graph));
    // 24 readings instead of HourlySlots makes the hourly painter refuse, and AverageCurveSegments
    // returns no segments.
    graph.SetReadingCount(24);
    EXPECT_FALSE(CanPaintHourlyAverages(graph));
    EXPECT_TRUE(AverageCurveSegments(graph, agSys, hmStudy, 10).empty());
}

TEST(TimeGraphGeometry, CloseHourlyDay) {
    TTimeGraph graph;
    MakeHourlyGraph(graph);
    // Slot 24 repeats hour 0's averages one day later: at 20 columns per hour, 24 · 20 = 480.
    EXPECT_EQ(graph.GetAvgSys(0, 24), 100);
    EXPECT_EQ(graph.GetAvgSys(1, 24), 90);
    EXPECT_EQ(graph.get_prs_time(24), graph.get_prs_time(0) + 1);
    EXPECT_EQ(graph.TimeToX(graph.get_prs_time(24)), 480);

    // With only 24 readings, CloseHourlyDay leaves slot 24 at zero instead of copying hour 0's 5.
    TTimeGraph short24;
    short24.SetReadingCount(24);
    short24.SetAvgDia(0, 0, 5);
    short24.CloseHourlyDay();
    EXPECT_EQ(short24.GetAvgDia(0, 24), 0);
}

TEST(TimeGraphGeometry, HourlyCurveOrder) {
    const TAvgGraph all = {agSys, agDia, agHrt, agPP, agMAP, agPRP};
    // The order is fixed whatever the input order: Sys, Dia, Hrt, PP, PRP, MAP. The colours are
    // 10, 11, 12, 14, 15 and 13.
    EXPECT_EQ(HourlyCurves(all),
              (std::vector<THourlyCurve>{
                  {agSys, 10}, {agDia, 11}, {agHrt, 12}, {agPP, 14}, {agPRP, 15}, {agMAP, 13}}));
    EXPECT_EQ(HourlyCurves({agMAP, agSys}), (std::vector<THourlyCurve>{{agSys, 10}, {agMAP, 13}}));
    EXPECT_TRUE(HourlyCurves({}).empty());
}

// Hours 3 and 4 without data: a level stub from hour 2 to 3 and nothing from 3 to 5.
TEST(TimeGraphGeometry, HourlyStudyCurve) {
    TTimeGraph graph;
    MakeHourlyGraph(graph);
    // 24 hour-to-hour gaps minus the two starting at hours 3 and 4 gives 22 segments. Hour 0 is
    // 100 mmHg, so row 100, and hour 1 is 101, so row 99. Hour 2 (102, row 98) becomes a level
    // stub to column 60. The curve picks up again at hour 5 (105, row 95). The last segment runs
    // from hour 23 (123, row 77) to slot 24, which repeats hour 0.
    const std::vector<TLineSegment> segments = AverageCurveSegments(graph, agSys, hmStudy, 10);
    ASSERT_EQ(segments.size(), 22u);
    EXPECT_EQ(segments[0], (TLineSegment{{0, 100}, {20, 99}, 10, TPenStyle::Solid}));
    EXPECT_EQ(segments[2], (TLineSegment{{40, 98}, {60, 98}, 10, TPenStyle::Solid}));  // the stub
    EXPECT_EQ(segments[3], (TLineSegment{{100, 95}, {120, 94}, 10, TPenStyle::Solid}));
    EXPECT_EQ(segments.back(),
              (TLineSegment{{460, 77}, {480, 100}, 10, TPenStyle::Solid}));  // closes the day
    for (const TLineSegment& s : segments) {
        EXPECT_NE(s.From.x, 60);
        EXPECT_NE(s.From.x, 80);
    }
}

TEST(TimeGraphGeometry, HourlyComparison) {
    TTimeGraph graph;
    MakeHourlyGraph(graph);
    // Study 1's curve comes first and dotted. Missing hour 10 turns 9→10 into a stub at row 110
    // (200 - 90) and removes 10→11, which leaves 23 segments. Study 0's 22 solid segments follow.
    const std::vector<TLineSegment> segments = AverageCurveSegments(graph, agSys, hmCompare, 11);
    ASSERT_EQ(segments.size(), 23u + 22u);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        EXPECT_EQ(segments[i].Style, i < 23 ? TPenStyle::Dotted : TPenStyle::Solid)
            << i;  // study 1 underneath
        EXPECT_EQ(segments[i].Color, 11);
    }
    EXPECT_EQ(segments[9],
              (TLineSegment{{180, 110}, {200, 110}, 11, TPenStyle::Dotted}));  // stub before hour 10
    EXPECT_EQ(segments[10].From.x, 220);
}

// The difference curve breaks wherever either study lacks the hour.
TEST(TimeGraphGeometry, HourlyDifference) {
    TTimeGraph graph;
    MakeHourlyGraph(graph);
    // The first segment is the dotted zero line at row 200, colour 9, from column 0 to 480. Each
    // difference segment starts at an hour present in both studies: 24 minus hours 3, 4 and 10
    // gives 21. For example, hour 0 gives 100 - 90 = 10, which is row 190. Index 3 is the stub at
    // hour 2 (12, row 188), and index 8 is the stub at hour 9 (19, row 181).
    const std::vector<TLineSegment> segments = AverageCurveSegments(graph, agSys, hmDifference, 12);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments[0], (TLineSegment{{0, 200}, {480, 200}, 9, TPenStyle::Dotted}));  // the zero line
    std::set<int32_t> starts;
    for (std::size_t i = 1; i < segments.size(); ++i) {
        EXPECT_EQ(segments[i].Color, 12);
        EXPECT_EQ(segments[i].Style, TPenStyle::Solid);
        starts.insert(segments[i].From.x / 20);
    }
    EXPECT_EQ(segments.size(), 1u + 21u);
    for (int32_t h : {3, 4, 10}) EXPECT_EQ(starts.count(h), 0u) << h;
    EXPECT_EQ(segments[1], (TLineSegment{{0, 190}, {20, 189}, 12, TPenStyle::Solid}));  // 100 - 90 at hour 0
    EXPECT_EQ(segments[3], (TLineSegment{{40, 188}, {60, 188}, 12, TPenStyle::Solid}));
    EXPECT_EQ(segments[8], (TLineSegment{{180, 181}, {200, 181}, 12, TPenStyle::Solid}));
}

TEST(TimeGraphGeometry, SampleGrid) {
    TTimeGraph graph;
    MakeSample(graph);
    // 25 hourly columns from 08:00 to 08:00 and 16 pressure rows give 400 points.
    const std::vector<TPoint> points = GridPoints(graph);
    EXPECT_EQ(points.size(), 25u * 16u);  // 08:00 to 08:00, 50 to 200 mmHg
    EXPECT_NE(std::find(points.begin(), points.end(), TPoint{16, 193}), points.end());
    EXPECT_NE(std::find(points.begin(), points.end(), TPoint{380, 0}), points.end());
}

TEST(TimeGraphGeometry, GridLimits) {
    TTimeGraph graph;
    graph.Width = 2420;
    graph.Height = 400;
    graph.StartTime = At(2000, 4, 1, 0);
    graph.EndTime = graph.StartTime + 5;
    graph.MinPrs = 0;
    graph.MaxPrs = 1000;
    // Five days are longer than the 81 hour columns: a column every two hours reaches the end.
    std::vector<TPoint> points = GridPoints(graph);
    EXPECT_EQ(points.size(), 61u * 41u);
    EXPECT_EQ(points.back().x, graph.TimeToX(graph.EndTime));

    // Columns only within the start and end columns; a row at Height moves up one.
    graph.StartTime = At(2000, 4, 1, 8, 30);
    graph.EndTime = At(2000, 4, 1, 20, 30);
    graph.MinPrs = 60;
    graph.MaxPrs = 200;
    points = GridPoints(graph);
    std::set<int32_t> columns, rows;
    for (const TPoint& p : points) {
        columns.insert(p.x);
        rows.insert(p.y);
    }
    EXPECT_EQ(columns.size(), 12u);  // 09:00 to 20:00
    EXPECT_EQ(*columns.begin(), graph.TimeToX(At(2000, 4, 1, 9)));
    EXPECT_EQ(*columns.rbegin(), graph.TimeToX(At(2000, 4, 1, 20)));
    EXPECT_EQ(rows.size(), 15u);  // 60 to 200
    EXPECT_EQ(*rows.rbegin(), 399);
    EXPECT_EQ(*rows.begin(), 0);
}
