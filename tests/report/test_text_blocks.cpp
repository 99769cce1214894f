// The text routines of the report's sections: label and value pairs, widths, boxed text blocks that go on
// over page breaks, the bulleted interpretation, the pre-study readings and the summary-type table.

#include "FrameFixture.h"

#include "core/text/DateTime.h"
#include "core/text/Format.h"
#include "report/TextBlocks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

namespace frametest {
namespace {

constexpr double kLeftText = 0.6;
constexpr double kRightText = 7.9;
constexpr double kSectionBottom = 10.0;

class TextBlockTest : public FrameTest {
protected:
    TextBlockTest() {
        AddTest(3);
        MakeBuilder(1);
    }

    // A page started as a run starts it, with the section begun; on `setup` when given.
    LoosePage& Start(const PageSetup& setup = LetterPageSetup()) {
        page = std::make_unique<LoosePage>(metrics, setup, builder.get());
        builder->StartSection(page->writer);
        return *page;
    }

    // The boxes of a page, the header's left out.
    std::vector<ReportRect> Boxes(int pageNumber) const {
        std::vector<ReportRect> boxes;
        for (const RectItem& r : ItemsOf<RectItem>(page->document, pageNumber)) boxes.push_back(r.Rect);
        boxes.erase(boxes.begin());
        return boxes;
    }

    // The text items of a page containing `part`.
    std::vector<TextItem> Texts(int pageNumber, std::string_view part) const {
        std::vector<TextItem> items;
        for (const TextItem* t : page->document.FindTexts(pageNumber, part)) items.push_back(*t);
        return items;
    }

    std::unique_ptr<LoosePage> page;
};

// "%3d/%3d " as the C library writes it.
std::string Pair(int a, int b) {
    char text[32];
    std::snprintf(text, sizeof text, "%3d/%3d ", a, b);
    return text;
}

std::string NumberedLines(int count, std::string_view stem, std::string_view separator = "\r\n") {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) text += separator;
        text += std::string(stem) + std::to_string(i) + ".";
    }
    return text;
}

TEST(SummaryTypes, ShareTheFourBlocksBetweenTheTwoPages) {
    using enum TextBlock;
    const std::vector<SummaryBlocks> expected = {
        {{Comments, PreStudy}, {Medications, Interpretation}},
        {{Medications, PreStudy}, {Comments, Interpretation}},
        {{Medications, Comments}, {PreStudy, Interpretation}},
        {{PreStudy, Interpretation}, {Medications, Comments}},
        {{Comments, Interpretation}, {Medications, PreStudy}},
        {{Medications, Interpretation}, {Comments, PreStudy}},
    };
    for (int type = 0; type < 6; ++type)
        EXPECT_EQ(SummaryTypeBlocks(type), expected[static_cast<std::size_t>(type)]);
    EXPECT_TRUE(SummaryTypeBlocks(6).PatientPage.empty());
    EXPECT_TRUE(SummaryTypeBlocks(-1).PatientPage.empty());
}

TEST_F(TextBlockTest, LabelsAndValuesInThreeAlignments) {
    ReportWriter& w = Start().writer;
    const double y = w.YPos();
    builder->PrintLabelValue(w, "Lab", 3.0, 1.0, "value");
    builder->PrintLabelValue(w, "Next", 0, 5.0, "v2");
    builder->PrintLabelValueRight(w, "R:", 7.0, "right");
    builder->PrintLabelValueCentre(w, "C:", 4.0, "mid");
    const struct {
        const char* text;
        double x;
        TextAlign align;
        bool bold;
    } items[] = {
        {"Lab", 1.0, TextAlign::Left, true},  {"value", 3.0, TextAlign::Left, false},
        {"Next", 5.0, TextAlign::Left, true}, {"v2", 5.4, TextAlign::Left, false},
        {"R:", 6.5, TextAlign::Right, true},  {"right", 7.0, TextAlign::Right, false},
        {"C:", 3.75, TextAlign::Left, true},  {"mid", 3.95, TextAlign::Left, false},
    };
    for (const auto& i : items) {
        const TextItem t = OneText(page->document, 1, i.text);
        EXPECT_NEAR(t.X, i.x, kTol) << i.text;
        EXPECT_EQ(t.Align, i.align) << i.text;
        EXPECT_EQ(t.Font.Bold, i.bold) << i.text;
        EXPECT_NEAR(t.Y, y, kTol) << i.text;
    }
    EXPECT_NEAR(builder->WidestLine(w, "ab\r\nabcd\nabc\rx", 0.2), 0.4, kTol);
    EXPECT_NEAR(builder->WidestLine(w, "ab", 0.5), 0.5, kTol);
    EXPECT_NEAR(builder->WidestOfTwo(w, "a\r\nabc", "abcde"), 0.5, kTol);
    EXPECT_EQ(TReportBuilder::JoinLines("a\r\nb\nc\rd\r\n"), "a b c d ");
}

// One line is padded to two; a long text goes on page after page, each part under the heading followed by
// text 335 and in a box of its own, no part empty, no line below the section bottom.
TEST_F(TextBlockTest, ALongBlockGoesOnInBoxedPartsUnderTheContinuedHeading) {
    ReportWriter& w = Start().writer;
    const double top = builder->PrintHeading(w, "Hdg0") + kLine;
    builder->PrintTextBlock(w, "Hdg", "short");
    std::vector<ReportRect> boxes = Boxes(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].Top, top - 0.75 * kLine, kTol);
    EXPECT_NEAR(boxes[0].Height(), (0.15 + 2 - 0.8 + 0.2 + 0.75) * kLine, kTol);

    builder->PrintTextBlock(w, "Hdg", NumberedLines(200, "line "));
    const int pages = page->document.PageCount();
    EXPECT_GE(pages, 4);
    std::set<std::string> printed;
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const std::vector<TextItem> headings = Texts(p, "Hdg");
        const std::vector<ReportRect> partBoxes = Boxes(p);
        const ReportRect part = partBoxes.back();
        EXPECT_EQ(headings.back().Text, p == 1 ? "Hdg" : "Hdg " + Tok("T335"));
        EXPECT_EQ(partBoxes.size(), p == 1 ? 2u : 1u);
        int inside = 0;
        for (const TextItem& line : Texts(p, "line ")) {
            EXPECT_TRUE(printed.insert(line.Text).second) << line.Text;
            EXPECT_LE(line.Y, kSectionBottom);
            inside += line.Y > part.Top && line.Y < part.Bottom ? 1 : 0;
        }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(inside, static_cast<int>(Texts(p, "line ").size()));
    }
    EXPECT_EQ(printed.size(), 200u);
}

TEST_F(TextBlockTest, ABlockJustAboveTheFootStartsOnTheNextPage) {
    ReportWriter& w = Start().writer;
    w.SetYPos(builder->Page.SectionBottom - kLine);
    builder->PrintTextBlock(w, "Hdg", "one\r\ntwo");
    ASSERT_EQ(page->document.PageCount(), 2);
    EXPECT_TRUE(Texts(1, "Hdg").empty());
    EXPECT_EQ(Texts(2, "Hdg").size(), 1u);
    EXPECT_EQ(Texts(2, "one").size(), 1u);
}

// A page with room for fewer than four lines: every part prints one line, and the block ends.
TEST_F(TextBlockTest, APageTooShortForFourLinesStillEnds) {
    ReportWriter& w = Start({8.5, 2.5, 0, 0, 0, 0}).writer;
    builder->PrintTextBlock(w, "Hdg", NumberedLines(5, "line "));
    const int pages = page->document.PageCount();
    EXPECT_LE(pages, 7);
    int lines = 0;
    for (int p = 2; p <= pages; ++p) {
        EXPECT_EQ(Boxes(p).size(), 1u) << p;
        EXPECT_EQ(Texts(p, "line ").size(), 1u) << p;
        lines += static_cast<int>(Texts(p, "line ").size());
    }
    EXPECT_EQ(lines + static_cast<int>(Texts(1, "line ").size()), 5);
}

// Bulleted lines: the bullet at the start + 0.08 inch, the text after it and the wrapped lines under that
// text, a quarter line before the first bulleted line and after the last; the whole boxed.
TEST_F(TextBlockTest, BulletedLinesAreIndentedWithRoomAround) {
    ReportWriter& w = Start().writer;
    const double y0 = w.YPos();
    const std::string longBullet = "\x95  " + NumberedLines(15, "wd", " ");  // about 80 characters
    builder->PrintBulletText(w, "Intro\r\n" + longBullet + "\r\n\x95  Second\r\nOutro", kLeftText,
                             kRightText);

    const double textX = kLeftText + 0.08 + 3 * kChar;
    const struct {
        const char* text;
        double x, lines;
    } items[] = {{"Intro", kLeftText, 0},
                 {"wd1.", textX, 1.25},
                 {"wd15.", textX, 2.25},
                 {"Second", textX, 3.25},
                 {"Outro", kLeftText, 4.5}};
    for (const auto& i : items) {
        const TextItem t = OneText(page->document, 1, i.text);
        EXPECT_NEAR(t.X, i.x, kTol) << i.text;
        EXPECT_NEAR(t.Y, y0 + i.lines * kLine, kTol) << i.text;
    }
    const std::vector<TextItem> bullets = Texts(1, "\x95");
    ASSERT_EQ(bullets.size(), 2u);
    for (const TextItem& b : bullets) {
        EXPECT_EQ(b.Text, "\x95  ");
        EXPECT_NEAR(b.X, kLeftText + 0.08, kTol);
    }
    for (const TextItem* t : page->document.FindTexts(1, "wd"))
        EXPECT_LE(page->document.TextBox(*t, 1, metrics).Right, kRightText + kTol);
    const ReportRect box = Boxes(1).back();
    EXPECT_NEAR(box.Top, y0 - 0.75 * kLine, kTol);
    EXPECT_NEAR(box.Bottom, y0 + (5.5 - 0.8 + 0.2) * kLine, kTol);
}

TEST_F(TextBlockTest, ALongBulletedTextBreaksThePage) {
    ReportWriter& w = Start().writer;
    builder->PrintBulletText(w, NumberedLines(100, "\x95 item "), kLeftText, kRightText);
    ASSERT_EQ(page->document.PageCount(), 2);
    EXPECT_EQ(Texts(2, Tok("T443") + " " + Tok("T335")).size(), 1u);
    int items = 0;
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(Boxes(p).size(), 1u);
        for (const TextItem& t : Texts(p, "item ")) {
            EXPECT_LT(t.Y, Boxes(p).front().Bottom);
            EXPECT_LE(t.Y, kSectionBottom);
            ++items;
        }
    }
    EXPECT_EQ(items, 100);
}

// The pre-study block is never split: one that would pass the section bottom starts on the next page,
// unless it already starts on the page's first line (a page too short for it keeps it, no empty page).
TEST_F(TextBlockTest, APreStudyBlockThatWouldPassTheFootStartsOnTheNextPage) {
    EditTest(1, [](TQuelvinProFile& file) {
        file.SetStudyReason(0, "Raised in clinic");
        for (int k = 1; k <= 5; ++k) file.SetPreStudyReadings(k, 120, 80, 110, 70, EncodeDate(2005, 6, k));
    });
    // Heading, one memo line and nine lines of readings: eleven lines.
    const struct {
        const char* name;
        PageSetup setup;
        double linesAbove;  // room between the position and the section bottom, in lines; < 0: first line
        int pages;
    } cases[] = {
        {"room for eleven lines", LetterPageSetup(), 11, 1},
        {"room for ten lines", LetterPageSetup(), 10, 2},
        {"room for four lines", LetterPageSetup(), 4, 2},
        {"first line of a short page", {8.5, 3.5, 0, 0, 0, 0}, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportWriter& w = Start(c.setup).writer;
        if (c.linesAbove >= 0) w.SetYPos(builder->Page.SectionBottom - c.linesAbove * kLine);
        builder->PrintPreStudyBlock(w);
        ASSERT_EQ(page->document.PageCount(), c.pages);
        const int last = c.pages;
        EXPECT_EQ(Texts(last, Tok("T252")).size(), 1u);
        EXPECT_EQ(Texts(last, Tok("T255")).size(), 1u);
        if (c.linesAbove >= 0) {
            EXPECT_LE(Boxes(last).back().Bottom, builder->Page.SectionBottom + 0.2 * kLine + kTol);
        }
    }
}

TEST_F(TextBlockTest, PreStudyReadingsForReasonZeroOnly) {
    const TDateTime day = EncodeDate(2005, 6, 1);
    EditTest(1, [&](TQuelvinProFile& file) {
        file.SetStudyReason(0, "Raised in clinic");
        for (int k = 1; k <= 5; ++k) file.SetPreStudyReadings(k, 120 + k, 80 + k, 110 + k, 70 + k, day + k);
    });
    ReportWriter& w = Start().writer;
    builder->PrintPreStudyBlock(w);
    EXPECT_EQ(Texts(1, "Raised in clinic").size(), 1u);
    EXPECT_TRUE(OneText(page->document, 1, Tok("T254")).Font.Bold);
    EXPECT_TRUE(OneText(page->document, 1, Tok("T255")).Font.Bold);
    const std::string unit = Tok("T265");
    for (int k = 1; k <= 5; ++k) {
        std::string line =
            FormatDateTime("yyyy-mm-dd hh:nn", day + k) + ":   " + Pair(120 + k, 80 + k) + unit;
        if (k <= 3) line += ", " + Pair(110 + k, 70 + k) + unit;
        const TextItem t = OneText(page->document, 1, line);
        EXPECT_EQ(t.Text, line) << k;
        EXPECT_NEAR(t.X, kLeftText + 5 * kChar, kTol);
    }

    const struct {
        int reason;
        const char* text;
    } others[] = {{1, "Follow-up"}, {2, ""}};
    for (const auto& o : others) {
        EditTest(1, [&](TQuelvinProFile& file) { file.SetStudyReason(o.reason, o.text); });
        MakeBuilder(1);
        ReportWriter& ow = Start().writer;
        const double after = builder->PrintHeading(ow, "x") + kLine;  // the block's heading is one line down
        builder->PrintPreStudyBlock(ow);
        EXPECT_TRUE(Texts(1, Tok("T254")).empty());
        if (*o.text != '\0') {
            EXPECT_EQ(Texts(1, o.text).size(), 1u);
        }
        const ReportRect box = Boxes(1).back();
        EXPECT_NEAR(box.Top, after - 0.75 * kLine, kTol);
        EXPECT_GE(box.Height(), (1.3 + 0.95) * kLine - kTol);
    }
}

}  // namespace
}  // namespace frametest

namespace frametest {
namespace {

// A slot nobody filled (date 0, pressures 0) prints nothing: neither a date of 0 nor a pressure pair of 0;
// a group without any reading is left out, label and all. A reading without its date or without a second
// pair prints what it has.
TEST_F(TextBlockTest, EmptyPreStudySlotsAreLeftOut) {
    const TDateTime day = EncodeDate(2005, 6, 1);
    const std::string unit = Tok("T265");
    const auto date = [](TDateTime d) { return FormatDateTime("yyyy-mm-dd hh:nn", d) + ":   "; };
    struct Slot {
        int sys = 0, dia = 0, sys2 = 0, dia2 = 0;
        TDateTime date = 0;
    };
    const struct {
        const char* name;
        std::array<Slot, 5> slots;
        std::vector<std::string> lines;  // in print order
        bool clinic, home;               // the labels printed
    } cases[] = {
        {"clinic only, home empty",
         {Slot{150, 95, 148, 94, day}, Slot{152, 96, 150, 92, day + 2}, Slot{149, 93, 147, 90, day + 4}},
         {date(day) + Pair(150, 95) + unit + ", " + Pair(148, 94) + unit,
          date(day + 2) + Pair(152, 96) + unit + ", " + Pair(150, 92) + unit,
          date(day + 4) + Pair(149, 93) + unit + ", " + Pair(147, 90) + unit},
         true,
         false},
        {"one clinic reading of one pair, one home reading without date",
         {Slot{150, 95, 0, 0, day}, Slot{}, Slot{}, Slot{}, Slot{128, 82, 0, 0, 0}},
         {date(day) + Pair(150, 95) + unit, Pair(128, 82) + unit},
         true,
         true},
        {"only a second pair",
         {Slot{}, Slot{0, 0, 140, 90, day}},
         {date(day) + Pair(140, 90) + unit},
         true,
         false},
        {"a date without pressures",
         {Slot{0, 0, 0, 0, day}, Slot{}, Slot{}, Slot{0, 0, 0, 0, day + 1}},
         {},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditTest(1, [&](TQuelvinProFile& file) {
            file.SetStudyReason(0, "Raised in clinic");
            for (int k = 1; k <= 5; ++k) {
                const Slot& s = c.slots[static_cast<std::size_t>(k - 1)];
                file.SetPreStudyReadings(k, s.sys, s.dia, s.sys2, s.dia2, s.date);
            }
        });
        MakeBuilder(1);
        ReportWriter& w = Start().writer;
        builder->PrintPreStudyBlock(w);
        EXPECT_EQ(Texts(1, Tok("T254")).size(), c.clinic ? 1u : 0u);
        EXPECT_EQ(Texts(1, Tok("T255")).size(), c.home ? 1u : 0u);
        EXPECT_TRUE(Texts(1, "1899").empty());
        EXPECT_TRUE(Texts(1, Pair(0, 0)).empty());
        std::vector<std::string> printed;
        for (const TextItem& t : Texts(1, unit)) printed.push_back(t.Text);
        EXPECT_EQ(printed, c.lines);
        // The box closes under the last line: the memo's line, then each group's empty line, label, readings
        // and the line after them; at least 1.3 lines.
        const double printedLines =
            1.0 + static_cast<double>(c.lines.size()) + (c.clinic ? 2.0 : 0.0) + (c.home ? 2.0 : 0.0);
        const ReportRect box = Boxes(1).back();
        EXPECT_NEAR(box.Bottom - box.Top, (0.75 + std::max(printedLines, 1.3) + 0.2) * kLine, kTol);
    }
}

}  // namespace
}  // namespace frametest
