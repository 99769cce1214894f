// The relative canvas's text engine with fixed metrics: units to pixels, markup, measuring, the placing
// of characters and the drawing commands of layout items.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeRelMetrics.h"
#include "graphs/model/RelTextEngine.h"

using namespace quelvin;
using namespace graphtest;

namespace {

struct Placed {
    TPoint At;
    char Ch;
    TRelFont Font;
};

std::vector<Placed> Glyphs(const std::vector<TRelCommand>& commands) {
    std::vector<Placed> out;
    for (const TRelCommand& c : commands)
        if (c.Op == TRelOp::Glyph) out.push_back({c.At, c.Ch, c.Font});
    return out;
}

// The column just after the last character written.
int32_t InkEnd(const FakeRelMetrics& metrics, const std::vector<TRelCommand>& commands) {
    const std::vector<Placed> glyphs = Glyphs(commands);
    if (glyphs.empty()) return 0;
    return glyphs.back().At.x + metrics.Advance(glyphs.back().Ch, glyphs.back().Font);
}

class RelText : public ::testing::Test {
protected:
    RelText() { engine.SetFontSize(8); }
    FakeRelMetrics metrics;
    TRelTextEngine engine{metrics};
};

TEST_F(RelText, ToPixelsRoundsHalfToEvenAfterTheOrigin) {
    engine.UnitX = 70;
    engine.OriginX = 5;
    engine.OriginY = 0;
    engine.SetFontSize(7);  // LineHeight 10
    ASSERT_EQ(engine.LineHeight, 10);
    struct Case {
        int32_t x, y, px, py;
    };
    for (const Case& c : std::vector<Case>{{50, 0, 40, 0},    // 35 + 5
                                           {15, 5, 15, 0},    // 10.5 and 0.5 round down to even
                                           {25, 15, 23, 2},   // 17.5 and 1.5 round up to even
                                           {-5, 25, 1, 2},    // -3.5 to -4; 2.5 to 2
                                           {0, -20, 5, -2}})  // -2.0
    {
        int32_t px = 0, py = 0;
        engine.ToPixels(c.x, c.y, px, py);
        EXPECT_EQ(px, c.px) << c.x;
        EXPECT_EQ(py, c.py) << c.y;
    }
}

TEST_F(RelText, EachMarkupCodeBecomesItsByteInTheTablesOrder) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(\b)", "\x01"},
        {R"(\B)", "\x02"},
        {R"(\i)", "\x03"},
        {R"(\I)", "\x04"},
        {R"(\f)", "\x05"},
        {R"(\F)", "\x06"},
        {R"(\l)", "\x07"},
        {R"(\+)", "\x08"},
        {R"(\-)", "\x09"},
        {R"(\x)", "\x0e"},
        {R"(a\Bb\bc)",
         "a\x02"
         "b\x01"
         "c"},
        // "\b" is replaced before anything else, so a doubled backslash keeps one in front of it.
        {R"(\\b)", "\\\x01"},
        {R"(\q\X\)", R"(\q\X\)"},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(TranslateMarkup(text), bytes) << text;
}

TEST_F(RelText, MeasuresAddWidthsInTheirOwnWeightsAndLeaveTheFontChanged) {
    // W bold 12 twice, blank 6, W 10 twice; codes and movements count nothing, a line feed counts.
    EXPECT_EQ(engine.TextWidthOf(R"(\BWW\b WW)"), 50);
    EXPECT_EQ(engine.TextWidthOf(R"(a\l\+\-\xa)"), 12);
    EXPECT_EQ(engine.TextWidthOf("a\nb"), 15);
    EXPECT_EQ(engine.TextHeightOf(R"(a\Fb\fc)"), 13);
    EXPECT_EQ(engine.Font().Size, 8);
    EXPECT_EQ(engine.TextHeightOf(R"(\I\F\F)"), 0);
    EXPECT_EQ(engine.Font(), (TRelFont{10, false, true}));
}

TEST_F(RelText, ABoldWordIsDrawnBoldAndTheRestRegular) {
    const auto glyphs = Glyphs(engine.DrawText(0, 0, R"(\BWW\b W)"));
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_TRUE(glyphs[0].Font.Bold);
    EXPECT_TRUE(glyphs[1].Font.Bold);
    EXPECT_FALSE(glyphs[2].Font.Bold);
    EXPECT_EQ(glyphs[1].At.x, 12);
    EXPECT_EQ(glyphs[2].At.x, 24);
    EXPECT_EQ(glyphs[3].At.x, 30);
    EXPECT_EQ(engine.PenPos(), (TPoint{40, 0}));
}

TEST_F(RelText, RightAlignedTextEndsAtItsXAndCentredStartsHalfItsWidthBefore) {
    engine.UnitX = 70;
    engine.OriginX = 5;
    // x 100 is pixel 75. The texts with codes left open would be measured in the wrong font if the width
    // were taken after the height walk.
    for (const std::string text : {"WaW", R"(\BW\bW)", R"(a\Fb)", R"(\FW)", R"(W\B)", R"(\Ia\i)"}) {
        engine.Alignment = 2;
        EXPECT_EQ(InkEnd(metrics, engine.DrawText(100, 0, text)), 75) << text;
    }
    engine.Alignment = 1;
    const auto glyphs = Glyphs(engine.DrawText(100, 0, "Wi"));  // width 13
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(glyphs[0].At.x, 75 - 6);
}

TEST_F(RelText, ALargerFontCodeEnlargesOnlyTheRestAndTheSizeComesBack) {
    engine.SetBold(true);
    const auto glyphs = Glyphs(engine.DrawText(0, 0, R"(a\Fbc)"));
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].Font.Size, 8);
    EXPECT_EQ(glyphs[1].Font.Size, 9);
    EXPECT_EQ(glyphs[2].Font.Size, 9);
    EXPECT_EQ(engine.Font(), (TRelFont{8, false, false}));  // bold and italic end switched off
    EXPECT_EQ(engine.LineHeight, 12);
}

TEST_F(RelText, SizesShareAMiddle) {
    // Heights 12 at 8 points, 13 at 9, 15 at 10; the first character is measured against the tallest (H).
    struct Case {
        std::string text;
        std::vector<int32_t> rows;
    };
    for (const Case& c : std::vector<Case>{
             {R"(a\F\Fb\f\fc)", {14, 12, 14}},  // H 15: -1.5 rounds to -2, then +2, -2
             {R"(a\Fb\fc)", {12, 12, 12}},      // +-0.5 round to 0
             {R"(\F\Fab)", {12, 12}},           // all of one size: no move
         }) {
        const auto glyphs = Glyphs(engine.DrawText(0, 100, c.text));  // row 12
        ASSERT_EQ(glyphs.size(), c.rows.size()) << c.text;
        for (size_t i = 0; i < glyphs.size(); ++i) EXPECT_EQ(glyphs[i].At.y, c.rows[i]) << c.text << " " << i;
    }
}

TEST_F(RelText, MovementsGoWhereTheyShould) {
    // LineHeight 12; "a" and "b" are 6 wide.
    struct Case {
        std::string text;
        std::vector<TPoint> at;
        TPoint pen;
    };
    for (const Case& c : std::vector<Case>{
             {"a\nb", {{0, 0}, {6, 12}}, {12, 12}},                // line feed: one line lower, same column
             {"ab\rc", {{0, 0}, {6, 0}, {0, 0}}, {6, 0}},          // carriage return: line start, same row
             {R"(a\xb)", {{0, 0}, {0, 12}}, {6, 12}},              // next line at the line start
             {R"(a\lb\xc)", {{0, 0}, {6, 0}, {6, 12}}, {12, 12}},  // the line start moved
             {R"(a\+b\-\-c)", {{0, 0}, {6, 1}, {12, -1}}, {18, -1}},
         }) {
        const auto glyphs = Glyphs(engine.DrawText(0, 0, c.text));
        ASSERT_EQ(glyphs.size(), c.at.size()) << c.text;
        for (size_t i = 0; i < glyphs.size(); ++i) EXPECT_EQ(glyphs[i].At, c.at[i]) << c.text << " " << i;
        EXPECT_EQ(engine.PenPos(), c.pen) << c.text;
    }
    // The line start is the text's x before alignment.
    engine.Alignment = 2;
    const auto glyphs = Glyphs(engine.DrawText(0, 0, "ab\rc"));
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].At.x, -21);  // width 21
    EXPECT_EQ(glyphs[2].At.x, 0);
}

TEST_F(RelText, ItemsSelectDrawingCommandsInAnyCase) {
    engine.UnitX = 100;  // x in pixels; y in 12ths
    const std::vector<TRelCommand> move = engine.DrawItem({R"(\moveto)", 40, 250, 0, 0});
    ASSERT_EQ(move.size(), 1u);
    EXPECT_EQ(move[0].Op, TRelOp::MoveTo);
    EXPECT_EQ(engine.PenPos(), (TPoint{40, 30}));

    for (const std::string text : {R"(\lineto)", R"(\LINETO)", R"(\LineTo)"}) {
        engine.SetPenPos({40, 30});
        const auto line = engine.DrawItem({text, 50, 0, 1, 0});
        ASSERT_EQ(line.size(), 1u) << text;
        EXPECT_EQ(line[0].Op, TRelOp::LineTo) << text;
        EXPECT_EQ(line[0].At, (TPoint{50, 0})) << text;
        EXPECT_EQ(line[0].PenWidth, 2) << text;  // style bit 0
        EXPECT_EQ(engine.PenPos(), (TPoint{50, 0})) << text;
    }
    EXPECT_EQ(engine.DrawItem({R"(\LINETO)", 0, 0, 0, 0})[0].PenWidth, 1);
    // Without the backslash it is a text.
    EXPECT_EQ(Glyphs(engine.DrawItem({"lineto", 0, 0, 0, 0})).size(), 6u);

    engine.SetPenPos({40, 30});
    const auto rect = engine.DrawItem({R"(\Rectangle)", 10, 100, 0, 0});
    ASSERT_EQ(rect.size(), 1u);
    EXPECT_EQ(rect[0].Op, TRelOp::Rectangle);
    EXPECT_EQ(rect[0].Box, (TRect{40, 30, 10, 12}));
    EXPECT_EQ(engine.PenPos(), (TPoint{40, 30}));

    // Bullet radii are pixels, whatever the units.
    const auto bullet = engine.DrawItem({R"(\bullet)", 3, 2, 0, 0});
    ASSERT_EQ(bullet.size(), 1u);
    EXPECT_EQ(bullet[0].Op, TRelOp::Bullet);
    EXPECT_EQ(bullet[0].Box, (TRect{37, 28, 43, 32}));
}

TEST_F(RelText, ATextItemHalvesDoubledBackslashesAndTakesStyleAndAlignment) {
    engine.UnitX = 100;
    const auto commands = engine.DrawItem({R"(A\\bB)", 100, 0, 1, 2});
    const auto glyphs = Glyphs(commands);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_TRUE(glyphs[0].Font.Bold);   // style bit 0
    EXPECT_FALSE(glyphs[1].Font.Bold);  // "\\b" became bold off
    EXPECT_EQ(engine.Alignment, 2);
    EXPECT_EQ(InkEnd(metrics, commands), 100);

    const auto italic = Glyphs(engine.DrawItem({"i", 0, 0, 2, 0}));
    ASSERT_EQ(italic.size(), 1u);
    EXPECT_TRUE(italic[0].Font.Italic);
    EXPECT_FALSE(italic[0].Font.Bold);
}

}  // namespace
