// The statistics table's layout with fixed metrics: cells, line templates, the title's rule, a missing
// layout.

#include <gtest/gtest.h>

#include <vector>

#include "FakeRelMetrics.h"
#include "graphs/model/StatisticsTable.h"

using namespace quelvin;
using namespace graphtest;

namespace {

// Keeps only the commands with the given op, in their order, so the tests can count and index
// glyphs without the fills and moves drawn between them.
std::vector<TRelCommand> Only(const std::vector<TRelCommand>& commands, TRelOp op) {
    std::vector<TRelCommand> out;
    for (const TRelCommand& c : commands)
        if (c.Op == op) out.push_back(c);
    return out;
}

class StatisticsTable : public ::testing::Test {
protected:
    // Every test uses the same scale: FakeRelMetrics gives each glyph a known advance, and with
    // origin 5 and unit 70 a layout x of 160 lands at round(160 * 0.7) + 5 = 117, as the cell test
    // checks.
    StatisticsTable() {
        engine.OriginX = 5;
        engine.UnitX = 70;
        engine.SetFontSize(8);
    }
    // By the tests, items 0 to 3 set the four columns, items 4 to 8 set the five rows, and items 9
    // to 11 become line templates 1 to 3; backslash markup such as \B styles the text and draws no
    // glyphs.
    static std::vector<TTextRec> Layout() {
        return {
            {"Mean", 100, 0, 1, 1},      {"SD", 160, 0, 1, 1},         {"Max", 270, 0, 1, 2},
            {"Min", 370, 0, 1, 2},       {R"(\BSYS\b)", 0, 120, 0, 0}, {"DIA", 0, 220, 0, 0},
            {"HR", 0, 320, 0, 0},        {"MAP", 0, 420, 0, 0},        {"PP", 0, 520, 0, 0},
            {R"(\BLoad)", 0, 640, 1, 0}, {"Dip", 0, 740, 0, 0},        {"AASI", 10, 840, 2, 0},
        };
    }
    FakeRelMetrics metrics;
    TRelTextEngine engine{metrics};
    TStatisticsTable table;
};

TEST_F(StatisticsTable, CellsTakeColumnsFromItems0To3AndRowsFromItems4To8) {
    const auto commands = table.Load(engine, Layout());
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].Op, TRelOp::Fill);
    const int xs[] = {100, 160, 270, 370};
    const int ys[] = {120, 220, 320, 420, 520};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(table.Cell(r, c), (TPoint{xs[c], ys[r]})) << r << " " << c;
    // Row 5 is past the five rows, so the default point comes back.
    EXPECT_EQ(table.Cell(5, 0), (TPoint{}));
    // Items 0 to 9 are drawn: the headings, the labels and template 1 ("Load" drawn with its style).
    const auto glyphs = Only(commands, TRelOp::Glyph);
    // Glyphs per item with the markup dropped: Mean 4, SD 2, Max 3, Min 3, SYS 3, DIA 3, HR 2, MAP
    // 3, PP 2, Load 4, 29 in all; Dip and AASI are only stored as templates.
    EXPECT_EQ(glyphs.size(), 4u + 2 + 3 + 3 + 3 + 3 + 2 + 3 + 2 + 4);
    EXPECT_EQ(glyphs.back().Ch, 'd');
    EXPECT_EQ(table.LineTemplate(2).Text, "Dip");
    EXPECT_EQ(table.LineTemplate(3).Text, "AASI");
}

TEST_F(StatisticsTable, ARightAlignedCellWithOffset10EndsSevenPixelsFurther) {
    table.Load(engine, Layout());
    // Takes the right edge of the cell text, the last glyph's x plus its fake advance, so right
    // alignment is checked where the text ends.
    const auto end = [&](int32_t offset) {
        const auto glyphs = Only(table.DrawCell(engine, 2, 1, "12.5", 2, offset), TRelOp::Glyph);
        return glyphs.back().At.x + metrics.Advance(glyphs.back().Ch, glyphs.back().Font);
    };
    EXPECT_EQ(end(0), 117);  // round(160 * 0.7) + 5
    // The offset is scaled like any layout coordinate: 10 * 0.7 = 7 pixels past 117.
    EXPECT_EQ(end(10), 124);
    // A cell is regular even after a bold item.
    const auto glyphs = Only(table.DrawCell(engine, 0, 0, "7", 1, 0), TRelOp::Glyph);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_FALSE(glyphs[0].Font.Bold);
    EXPECT_EQ(glyphs[0].At.y, 14);  // 14.4
}

TEST_F(StatisticsTable, ALineWritesItsValueRegularAfterTheLabelAndABlank) {
    table.Load(engine, Layout());
    // Line template 1 is the bold "Load" item, so the label comes from the layout and only the
    // value is passed in.
    const auto glyphs = Only(table.DrawLine(engine, 1, R"(SYS 5%)"), TRelOp::Glyph);
    ASSERT_EQ(glyphs.size(), 4u + 1 + 6);
    // "Load" and the blank in bold (8 each with the bold "L" and "o", "a", "d"), then the value.
    for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(glyphs[i].Font.Bold) << i;
    EXPECT_EQ(glyphs[4].Ch, ' ');
    EXPECT_EQ(glyphs[5].Ch, 'S');
    EXPECT_FALSE(glyphs[5].Font.Bold);
    // The value starts after five bold glyphs of advance 8 each from origin 5: 5 + 40 = 45.
    EXPECT_EQ(glyphs[5].At.x, 5 + 5 * 8);
    EXPECT_EQ(glyphs[5].At.y, glyphs[0].At.y);
    // The layout holds no template 4, so nothing is drawn.
    EXPECT_TRUE(table.DrawLine(engine, 4, "x").empty());
}

TEST_F(StatisticsTable, TheTitleSitsAboveWithATwoPixelRuleUnderTheTable) {
    table.Load(engine, Layout());
    const auto commands = table.DrawTitle(engine, R"(\BAwake\b 08:00)");
    const auto glyphs = Only(commands, TRelOp::Glyph);
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(glyphs[0].At, (TPoint{5, -2}));  // relative (0, -20): -2.4
    ASSERT_GE(commands.size(), 2u);
    // The rule is the last two commands: a move and a line at one y below the table.
    const TRelCommand& from = commands[commands.size() - 2];
    const TRelCommand& to = commands.back();
    EXPECT_EQ(from.Op, TRelOp::MoveTo);
    EXPECT_EQ(from.At, (TPoint{1, 10}));  // -3.5 to -4; 9.6 to 10
    EXPECT_EQ(to.Op, TRelOp::LineTo);
    EXPECT_EQ(to.At, (TPoint{425, 10}));
    EXPECT_EQ(to.PenWidth, 2);
}

TEST_F(StatisticsTable, AMissingLayoutFillsOnlyAndPutsEveryCellAtTheOrigin) {
    table.Load(engine, Layout());
    // Loading again with no records replaces the earlier layout instead of adding to it: every
    // cell goes back to the origin and template 1 loses its text.
    const auto commands = table.Load(engine, {});
    for (const TRelCommand& c : commands) EXPECT_TRUE(c.Op == TRelOp::Fill || c.Op == TRelOp::MoveTo);
    EXPECT_EQ(Only(commands, TRelOp::Fill).size(), 1u);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(table.Cell(r, c), (TPoint{})) << r << " " << c;
    EXPECT_TRUE(table.LineTemplate(1).Text.empty());
}

}  // namespace
