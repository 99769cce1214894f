// The report writer over a document with fixed-width measures: every character 0.1 inch, lines 0.15 inch
// apart (ascent 0.12, descent 0.03).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/Format.h"
#include "report/document/ReportWriter.h"

using namespace quelvin;

namespace {

// Tolerance for positions in inches, which are sums of 0.1 and 0.15 steps and so are not exact in
// binary.
constexpr double Eps = 1e-9;

// A Letter document, default fixed-width measures and a writer on both; BeginDocument in the
// constructor opens page 1, so a test can print at once.
struct Fixture {
    ReportDocument Document{LetterPageSetup()};
    FixedWidthMetrics Metrics;
    ReportWriter Writer{Document, Metrics};
    Fixture() { Writer.BeginDocument(); }

    // Gives the text items of one page in the order they were added, leaving lines, rectangles and
    // pictures out.
    std::vector<const TextItem*> TextItems(int page = 1) const {
        std::vector<const TextItem*> items;
        for (const ReportItem& item : Document.Items(page))
            if (const auto* text = std::get_if<TextItem>(&item)) items.push_back(text);
        return items;
    }
    ReportRect Box(const TextItem& item, int page = 1) const { return Document.TextBox(item, page, Metrics); }
};

// Drops spaces and line breaks, so printed pieces can be compared with the source whatever breaks
// the wrapping chose and whatever blanks it dropped.
std::string Stripped(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\r' && c != '\n') out += c;
    return out;
}

TEST(ReportWriter, MemosStayBetweenTheirEdgesAndKeepEveryCharacter) {
    const std::string longWord(40, 'W');
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // The memo from 1.0 to 2.5 holds 15 characters: "one two three" is 13, and adding " four"
    // would make 18. The 40-character word is cut into 15, 15 and 10, and " cd" still fits after
    // the last 10.
    const std::vector<Case> cases = {
        {"words", "one two three four five six", {"one two three", "four five six"}},
        {"word of 40 characters",
         "ab " + longWord + " cd",
         {"ab", std::string(15, 'W'), std::string(15, 'W'), std::string(10, 'W') + " cd"}},
        {"line breaks of three kinds", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"empty lines kept", "a\n\nb", {"a", "", "b"}},
        {"leading blanks kept, trailing dropped", "  indented   ", {"  indented"}},
        {"blanks at a break dropped", "aaaaaaaaaaaaa   bbb", {"aaaaaaaaaaaaa", "bbb"}},
        {"empty text", "", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.Writer.SetYPos(2.0);
        const double end = f.Writer.PrintMemo(c.text, 1.0, 2.5);
        // Each wrapped line moves the position down 0.15, so two lines from 2.0 end at 2.3; an
        // empty text still takes one line.
        EXPECT_NEAR(end, 2.0 + 0.15 * static_cast<double>(c.lines.size()), Eps);
        // WrapText at the memo's width of 1.5 must give the lines PrintMemo printed.
        EXPECT_EQ(f.Writer.WrapText(c.text, 1.5), c.lines);
        std::string printed;
        for (const TextItem* item : f.TextItems()) {
            const ReportRect box = f.Box(*item);
            EXPECT_GE(box.Left, 1.0 - Eps);
            EXPECT_LE(box.Right, 2.5 + Eps) << item->Text;
            printed += item->Text;
        }
        EXPECT_EQ(Stripped(printed), Stripped(c.text));
    }
}

TEST(ReportWriter, MemoLinesAreAlignedWithinTheirEdges) {
    // In a memo 2.0 wide, "abc" is 0.3 wide: centred it starts at 1 + 1.7 / 2 = 1.85, and
    // right-aligned at 3 − 0.3 = 2.7.
    const struct {
        TextAlign align;
        double left;  // of the line "abc" in a memo from 1 to 3
    } cases[] = {{TextAlign::Left, 1.0}, {TextAlign::Center, 1.85}, {TextAlign::Right, 2.7}};
    for (const auto& c : cases) {
        Fixture f;
        f.Writer.SetYPos(1.0);
        f.Writer.PrintMemo("abc", 1.0, 3.0, c.align);
        const auto items = f.TextItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_NEAR(f.Box(*items[0]).Left, c.left, Eps);
        EXPECT_NEAR(items[0]->Y, 1.0, Eps);
        EXPECT_NEAR(f.Writer.XPos(), f.Writer.SectionLeft(), Eps);
    }
}

TEST(ReportWriter, LinesLeftCountsWholeLinesToTheSectionBottom) {
    Fixture f;
    f.Writer.SetMargins(0.5, 1.0, 0.5, 8.5);  // section from 1.0 to 2.5 inches
    // Only whole lines count. From 2.35, one 0.15 line just reaches 2.5, and from 2.36 none does.
    // The 1.5 inches from 1.0 hold 10 lines, but from 1.01 only 9.
    const struct {
        double y;
        int lines;
    } cases[] = {{2.5, 0}, {2.6, 0}, {2.35, 1}, {2.36, 0}, {2.2, 2}, {1.0, 10}, {1.01, 9}};
    for (const auto& c : cases) {
        f.Writer.SetYPos(c.y);
        EXPECT_EQ(f.Writer.LinesLeft(), c.lines) << c.y;
    }
    // From home (baseline 1.12), nine lines fit, each NewLine uses one.
    f.Writer.Home();
    EXPECT_NEAR(f.Writer.YPos(), 1.12, Eps);
    int printed = 0;
    // (2.5 − 1.12) / 0.15 is 9.2, so nine NewLine calls fit; the cap of 100 ends the loop if
    // LinesLeft never reaches 0.
    while (f.Writer.LinesLeft() > 0 && printed < 100) {
        f.Writer.NewLine();
        ++printed;
    }
    EXPECT_EQ(printed, 9);
}

TEST(ReportWriter, TabStopsAnchorTextByTheirAlignment) {
    Fixture f;
    f.Writer.SetTab(2.0, TextAlign::Left);
    f.Writer.SetTab(4.0, TextAlign::Center);
    f.Writer.SetTab(6.0, TextAlign::Right);
    f.Writer.Tab();
    f.Writer.Print("ab");
    EXPECT_NEAR(f.Writer.XPos(), 2.2, Eps);
    f.Writer.Tab();
    f.Writer.Print("abcd");
    EXPECT_NEAR(f.Writer.XPos(), 4.2, Eps);
    f.Writer.Tab();
    f.Writer.Print("abc");
    EXPECT_NEAR(f.Writer.XPos(), 6.0, Eps);
    f.Writer.Tab();  // past the last stop: stays, left-aligned
    f.Writer.Print("z");
    f.Writer.NewLine();
    f.Writer.Tab();  // a new line starts at the first stop again
    f.Writer.Print("n");

    const auto items = f.TextItems();
    ASSERT_EQ(items.size(), 5u);
    // At the left stop, "ab" runs from 2.0 to 2.2. At the centre stop, "abcd" (0.4) runs from 3.8
    // to 4.2. At the right stop, "abc" ends at 6.0, so it starts at 5.7. "z" starts where x
    // stayed, at 6.0.
    const double lefts[] = {2.0, 3.8, 5.7, 6.0, 2.0};
    const double rights[] = {2.2, 4.2, 6.0, 6.1, 2.1};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_NEAR(f.Box(*items[i]).Left, lefts[i], Eps) << i;
        EXPECT_NEAR(f.Box(*items[i]).Right, rights[i], Eps) << i;
    }
    EXPECT_NEAR(items[4]->Y - items[0]->Y, 0.15, Eps);

    f.Writer.ClearTabs();
    f.Writer.SetXPos(1.0);
    f.Writer.Tab();
    f.Writer.Print("q");
    EXPECT_NEAR(f.Box(*f.TextItems().back()).Left, 1.0, Eps);
}

TEST(ReportWriter, PrintLeftCenterAndRightAnchorOnTheirX) {
    Fixture f;
    f.Writer.PrintLeft("abcd", 3.0);
    f.Writer.PrintCenter("abcd", 3.0);
    f.Writer.PrintRight("abcd", 3.0);
    const auto items = f.TextItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_NEAR(f.Box(*items[0]).Left, 3.0, Eps);
    // Centred "abcd" is 0.4 wide, so it starts 0.2 left of 3.0.
    EXPECT_NEAR(f.Box(*items[1]).Left, 2.8, Eps);
    EXPECT_NEAR(f.Box(*items[2]).Right, 3.0, Eps);
    // The box runs from the ascent, 0.12 above baseline Y, to the descent, 0.03 below it.
    EXPECT_NEAR(f.Box(*items[2]).Top, items[2]->Y - 0.12, Eps);
    EXPECT_NEAR(f.Box(*items[2]).Bottom, items[2]->Y + 0.03, Eps);
}

// A footer with "page n of m", right-aligned, as the report prints it on every page.
void WriteFooterPages(ReportDocument& document, int pages) {
    FixedWidthMetrics metrics;
    ReportWriter writer(document, metrics);
    // Runs at every page start, the first one from BeginDocument included, so each page gets one
    // footer.
    writer.SetNewPageHandler([](ReportWriter& w) {
        w.GotoFooter();
        w.PrintRight(
            Format("\xABT238 %s %s\xBB", {ReportWriter::PageNumberMacro(), ReportWriter::PageCountMacro()}),
            8.0);
    });
    writer.BeginDocument();
    for (int page = 2; page <= pages; ++page) writer.NewPage();
}

TEST(ReportDocument, PageMacrosResolveWhenQueriedAndRightEdgesHold) {
    ReportDocument three;
    WriteFooterPages(three, 3);
    ASSERT_EQ(three.PageCount(), 3);
    // Macros are resolved when the text is queried, so a page written before the count was known
    // still shows 3.
    EXPECT_EQ(three.Texts(2), std::vector<std::string>{"\xABT238 2 3\xBB"});
    EXPECT_EQ(three.Texts(3), std::vector<std::string>{"\xABT238 3 3\xBB"});

    FixedWidthMetrics metrics;
    ReportDocument nine;
    ReportDocument ten;
    WriteFooterPages(nine, 9);
    WriteFooterPages(ten, 10);
    const TextItem& ninth = *nine.FindTexts(9, "T238").at(0);
    const TextItem& tenth = *ten.FindTexts(9, "T238").at(0);
    EXPECT_EQ(ten.Texts(9).at(0), "\xABT238 9 10\xBB");
    EXPECT_NEAR(nine.TextBox(ninth, 9, metrics).Right, 8.0, Eps);
    EXPECT_NEAR(ten.TextBox(tenth, 9, metrics).Right, 8.0, Eps);
    // "9 10" is one character longer than "9 9". With the right edge kept at 8.0, the ten-page
    // document's text therefore starts 0.1 further left, so alignment follows the resolved text.
    EXPECT_NEAR(nine.TextBox(ninth, 9, metrics).Left - ten.TextBox(tenth, 9, metrics).Left, 0.1, Eps);
}

TEST(ReportWriter, NewPageCallsTheHandlerThenChecksAbortThenPumps) {
    ReportDocument document;
    FixedWidthMetrics metrics;
    ReportWriter writer(document, metrics);
    std::vector<std::string> events;
    writer.SetNewPageHandler(
        [&](ReportWriter& w) { events.push_back("page " + std::to_string(w.CurrentPage())); });
    writer.SetPumpFunction([&] {
        events.push_back("pump");
        if (writer.CurrentPage() == 2) writer.Abort();  // as an Abort click seen while the host's events run
    });
    writer.BeginDocument();
    writer.NewPage();
    EXPECT_THROW(writer.NewPage(), EReportAborted);
    // BeginDocument runs only the handler. The first NewPage pumps after its handler and sets the
    // abort then. The second NewPage throws right after its handler, with no pump, and since the
    // abort stays, later pages throw too.
    EXPECT_EQ(events, (std::vector<std::string>{"page 1", "page 2", "pump", "page 3"}));
    EXPECT_THROW(writer.NewPage(), EReportAborted);
}

TEST(ReportWriter, MarginsSectionsHomeAndFooter) {
    Fixture f;
    f.Writer.SetMargins(0.5, 0.6, 0.7, 1.0);
    EXPECT_NEAR(f.Writer.SectionLeft(), 0.5, Eps);
    EXPECT_NEAR(f.Writer.SectionTop(), 0.6, Eps);
    // The margins are left, top, right, bottom: 8.5 − 0.7 = 7.8, and 11 − 1.0 = 10.0.
    EXPECT_NEAR(f.Writer.SectionRight(), 7.8, Eps);
    EXPECT_NEAR(f.Writer.SectionBottom(), 10.0, Eps);
    f.Writer.SetSectionTop(2.0);
    f.Writer.Home();
    EXPECT_NEAR(f.Writer.XPos(), 0.5, Eps);
    // Home puts the baseline one ascent below the section top: 2.0 + 0.12.
    EXPECT_NEAR(f.Writer.YPos(), 2.12, Eps);
    f.Writer.GotoFooter();
    EXPECT_NEAR(f.Writer.YPos(), 10.0, Eps);
    f.Writer.FillLineBand(1.0, 2.0, 0xF0F0F0);
    const auto& band = std::get<RectItem>(f.Document.Items(1).back());
    EXPECT_NEAR(band.Rect.Left, 1.0, Eps);
    // The band covers the line around baseline 10.0, from 10.0 − 0.12 down to 10.0 + 0.03.
    EXPECT_NEAR(band.Rect.Top, 9.88, Eps);
    EXPECT_NEAR(band.Rect.Right, 2.0, Eps);
    EXPECT_NEAR(band.Rect.Bottom, 10.03, Eps);
    EXPECT_TRUE(band.Brush.Solid);
    EXPECT_FALSE(band.Pen.Visible);
}

TEST(ReportDocument, RefusesItemsWithoutAPageAndBrokenPictures) {
    ReportDocument document;
    EXPECT_THROW(document.Add(LineItem{}), std::logic_error);
    document.AddPage();
    auto image = std::make_shared<ReportImage>();
    image->Width = 2;
    image->Height = 2;
    // Three pixel values are one short for a 2 by 2 picture, so the add is refused; four are
    // accepted.
    image->Pixels.assign(3, 0);
    EXPECT_THROW(document.Add(ImageItem{image, 96, {}}), std::logic_error);
    EXPECT_THROW(document.Add(ImageItem{nullptr, 96, {}}), std::logic_error);
    image->Pixels.assign(4, 0);
    document.Add(ImageItem{image, 96, {}});
    EXPECT_EQ(document.Items(1).size(), 1u);
    // Pages are numbered from 1: page 0 and any page past the last are out of range.
    EXPECT_THROW(document.Items(2), std::out_of_range);
    EXPECT_THROW(document.Items(0), std::out_of_range);
}

}  // namespace
