// The interpretive summary page: the classifier's text, the graph, the table of the test's periods with its
// bands, the dipping and AASI lines, the physicians at the foot, its smaller font, and a long interpretation
// that pushes the graph and table onto a page of their own clear of the physicians.

#include "../PagesFixture.h"

#include "core/stats/BPClassifier.h"
#include "core/text/Format.h"

#include <regex>

namespace pagestest {
namespace {

using testsupport::JuneReading;
using testsupport::VariedReading;

constexpr double kSectionBottom = 10.0;  // Letter, bottom margin 1 inch
constexpr double kLeftText = 0.6;
constexpr TColor kGrey = 0xF0F0F0;

class SummaryPageTest : public PicturePagesTest {
protected:
    // 72 readings 20 minutes apart from 08:00: 24 hours with enough awake and asleep readings to judge.
    int AddDay() { return AddSeries(72, 20); }

    const ReportDocument& Summary(int test, std::initializer_list<int> pages = {1}) {
        MakePagesBuilder(test);
        return GeneratePages(pages);
    }

    // The index of the first item the section drew: the one after the footer's page number.
    static std::size_t SectionStart(const ReportDocument& document, int page) {
        return static_cast<std::size_t>(IndexOf(document, page, 238)) + 1;
    }
};

TEST_F(SummaryPageTest, InterpretationOnlyUnderAGuidelineElseTheGraphStartsThePage) {
    const int test = AddDay();
    settings.SetBPInterpGuideline(0);
    {
        const ReportDocument& document = Summary(test);
        EXPECT_TRUE(TextsOf(document, 1, 443).empty());
        const auto& items = document.Items(1);
        const std::size_t first = SectionStart(document, 1);
        ASSERT_LT(first, items.size());
        const ImageItem* graph = std::get_if<ImageItem>(&items[first]);
        ASSERT_NE(graph, nullptr) << "the graph is the section's first item";
        EXPECT_NEAR(graph->Target.Left, 0.5, 1e-9);
        // Home: the body top plus the body font's ascent.
        EXPECT_NEAR(graph->Target.Top, builder->Page.BodyTop + metrics.Ascent(ReportFont{"Arial", 8}), 1e-9);
    }
    settings.SetBPInterpGuideline(1);
    const ReportDocument& document = Summary(test);
    const TextItem heading = OneOf(document, 1, 443);
    EXPECT_TRUE(heading.Font.Bold);
    EXPECT_EQ(heading.Font.Size, 12);
    const int image = [&] {
        const auto& items = document.Items(1);
        for (std::size_t i = SectionStart(document, 1); i < items.size(); ++i)
            if (std::holds_alternative<ImageItem>(items[i])) return static_cast<int>(i);
        return -1;
    }();
    EXPECT_GT(image, IndexOf(document, 1, 443)) << "the graph follows the interpretation";
}

TEST_F(SummaryPageTest, PaperTooShortForGraphAndTableKeepsTheGraphOnTheFirstPage) {
    const int test = AddDay();
    settings.SetBPInterpGuideline(0);
    PageSetup stub = LetterPageSetup();
    stub.PaperHeight = 6;
    MakePagesBuilder(test, {}, stub);
    const ReportDocument& document = GeneratePages({1});
    // A new page would give no more room: the graph stays under the first page's body top.
    EXPECT_EQ(ItemsOf<ImageItem>(document, 1).size(), 2u);
}

TEST_F(SummaryPageTest, WhiteCoatAddsTheFirstHourRowsAndTable) {
    const int test = AddDay();
    for (const bool whiteCoat : {false, true}) {
        settings.SetEnableWhiteCoatAnalysis(whiteCoat);
        const ReportDocument& document = Summary(test, {1, 3});
        // Data rows: the three periods, and the first hour with its maximum and mean rows.
        int rows = 0;
        for (int label : {483, 484, 485, 486}) rows += static_cast<int>(TextsOf(document, 1, label).size());
        for (const TextItem& t : AllTexts(document, 1))
            if (std::abs(t.X - (kLeftText + 0.25)) < 1e-9) ++rows;
        EXPECT_EQ(rows, whiteCoat ? 6 : 3);
        const int statistics = PagesOf(document, 462).front();
        int tables = 0;
        for (int title : {444, 450, 451, 445})
            tables += static_cast<int>(TextsOf(document, statistics, title).size());
        EXPECT_EQ(tables, whiteCoat ? 4 : 3);
        EXPECT_EQ(TextsOf(document, statistics, 445).size(), whiteCoat ? 1u : 0u);
    }
}

TEST_F(SummaryPageTest, WithoutAsleepReadingsNoDipsAndEmptyExtremes) {
    // Every reading between 08:00 and 18:00: nothing asleep.
    const int test = AddSeries(30, 20);
    const ReportDocument& document = Summary(test, {1, 3});
    EXPECT_EQ(TextsWith(document, 1, T(256) + " = -  " + T(257) + " = -").size(), 1u);
    const int statistics = PagesOf(document, 462).front();
    EXPECT_EQ(TextsOf(document, statistics, 481).size(), 1u);
    EXPECT_TRUE(TextsWith(document, statistics, "T447").empty());
    // The asleep table: both extremes of all five variables.
    EXPECT_EQ(TextsWith(document, statistics, "---  (--:--)").size(), 10u);
}

TEST_F(SummaryPageTest, DipsFromTheClassifierWithBothPeriods) {
    const int test = AddDay();
    const ReportDocument& document = Summary(test);
    TBPClassifier& classifier = context->Classifier();
    const std::string dips =
        Format("%s = %.1f%%  %s = %.1f%%", {T(256), classifier.GetSysDip(), T(257), classifier.GetDiaDip()});
    EXPECT_EQ(TextsWith(document, 1, dips).size(), 1u) << dips;
}

TEST_F(SummaryPageTest, FirstHourWithoutValidReadingsPrintsZeroMaxima) {
    // The first hour's readings all failed: its maxima are the empty record's -1.
    const int test = AddReadingsTest(72, [](int i) {
        TBPRec r = VariedReading(i - 1, 3, 20);
        if (i <= 3) r.Status = 2;
        return r;
    });
    settings.SetEnableWhiteCoatAnalysis(true);
    const ReportDocument& document = Summary(test);
    const TextItem maximum = OneOf(document, 1, 319);
    const std::vector<TextItem> row = Row(document, 1, maximum.Y);
    ASSERT_EQ(row.size(), 6u);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(row[i].Text, "0");
    EXPECT_EQ(row[4].Text, "-");
    EXPECT_EQ(row[5].Text, "-");
}

TEST_F(SummaryPageTest, AasiOnlyWhenEnabled) {
    const int test = AddDay();
    for (const bool aasi : {false, true}) {
        settings.SetEnableAASI(aasi);
        const ReportDocument& document = Summary(test);
        const std::vector<TextItem> label = TextsOf(document, 1, 508);
        ASSERT_EQ(label.size(), aasi ? 1u : 0u);
        if (!aasi) continue;
        const std::vector<TextItem> row = Row(document, 1, label.front().Y);
        ASSERT_EQ(row.size(), 2u);
        EXPECT_TRUE(std::regex_match(row[1].Text, std::regex("-?[0-9]+\\.[0-9]{2}"))) << row[1].Text;
    }
}

TEST_F(SummaryPageTest, BandsBehindTheRowsGreyWhiteGrey) {
    const ReportDocument& document = Summary(AddDay());
    const auto& items = document.Items(1);
    const TColor expected[] = {kGrey, ReportWhite, kGrey};
    for (int row = 0; row < 3; ++row) {
        const int label = IndexOf(document, 1, 483 + row);
        ASSERT_GT(label, 0);
        const TextItem& text = std::get<TextItem>(items[static_cast<std::size_t>(label)]);
        int band = -1;
        for (int i = label - 1; i >= 0 && band < 0; --i)
            if (const RectItem* r = std::get_if<RectItem>(&items[static_cast<std::size_t>(i)]);
                r && r->Brush.Solid && r->Rect.Top < text.Y && r->Rect.Bottom > text.Y)
                band = i;
        ASSERT_GE(band, 0) << "row " << row;
        const RectItem& rect = std::get<RectItem>(items[static_cast<std::size_t>(band)]);
        EXPECT_EQ(rect.Brush.Color, expected[row]) << "row " << row;
        EXPECT_FALSE(rect.Pen.Visible);
        EXPECT_NEAR(rect.Rect.Left, kLeftText, 1e-9);
        EXPECT_NEAR(rect.Rect.Right, 7.9, 1e-9);
    }
}

TEST_F(SummaryPageTest, PhysiciansAndSignaturesAtTheFootInTheSmallerFont) {
    const int test = AddDay();
    EditTest(test, [](TQuelvinProFile& file) {
        file.SetReferringPhysician("Dr Refer");
        file.SetInterpretingPhysician("Dr Interp");
    });
    const ReportDocument& document = Summary(test, {1, 2});
    const TextItem referring = OneOf(document, 1, 248);
    const TextItem interpreting = OneOf(document, 1, 249);
    EXPECT_NEAR(referring.Y, kSectionBottom - 5 * kLine, 1e-9);
    EXPECT_NEAR(referring.X, kLeftText, 1e-9);
    EXPECT_NEAR(interpreting.Y, referring.Y, 1e-9);
    EXPECT_NEAR(interpreting.X, 4.25, 1e-9);
    EXPECT_EQ(TextsWith(document, 1, "Dr Refer").size(), 1u);
    EXPECT_EQ(TextsWith(document, 1, "Dr Interp").size(), 1u);

    // Signature and date lines: 0.7 x centre - left text position wide, the date two characters on.
    const std::vector<TextItem> signatures = TextsOf(document, 1, 477);
    ASSERT_EQ(signatures.size(), 2u);
    const double width = 0.7 * 4.25 - kLeftText;
    for (const TextItem& s : signatures) {
        EXPECT_NEAR(s.Y, kSectionBottom - kLine, 1e-9);
        bool rule = false, dateRule = false;
        const double dateX = s.X + width + 2 * kChar;
        for (const LineItem& l : ItemsOf<LineItem>(document, 1)) {
            if (std::abs(l.Y1 - (s.Y - kLine)) > 1e-9 || std::abs(l.Y2 - l.Y1) > 1e-9) continue;
            rule = rule || (std::abs(l.X1 - s.X) < 1e-9 && std::abs(l.X2 - (s.X + width)) < 1e-9);
            dateRule =
                dateRule || (std::abs(l.X1 - dateX) < 1e-9 && std::abs(l.X2 - (dateX + 0.2 * 4.25)) < 1e-9);
        }
        EXPECT_TRUE(rule) << s.X;
        EXPECT_TRUE(dateRule) << s.X;
        bool date = false;
        for (const TextItem& d : TextsOf(document, 1, 330)) date = date || std::abs(d.X - dateX) < 1e-9;
        EXPECT_TRUE(date) << s.X;
    }

    // 8 points on the summary page (headings in the heading font aside), 9 again on the next page.
    const ReportFont heading = builder->Font.Heading;
    for (std::size_t i = SectionStart(document, 1); i < document.Items(1).size(); ++i)
        if (const TextItem* t = std::get_if<TextItem>(&document.Items(1)[i]); t && t->Font != heading) {
            EXPECT_EQ(t->Font.Size, 8) << t->Text << " " << t->Y;
        }
    EXPECT_EQ(OneOf(document, 2, 242).Font.Size, 9);
    EXPECT_EQ(builder->Font.Body.Size, 9);
}

// Interpretations of 35, 60 and 95 printed lines end at the foot of their page, where the graph would reach
// into the physicians' block, or high enough for it to fit.
TEST_F(SummaryPageTest, LongInterpretationMovesGraphAndTableClearOfThePhysicians) {
    const int test = AddDay();
    EditTest(test, [](TQuelvinProFile& file) { file.SetReferringPhysician("Dr Refer"); });
    std::vector<int> graphPages;
    for (const int count : {35, 60, 95}) {
        MakePagesBuilder(test);
        // One bulleted paragraph of `count` printed lines (14 words a line) as the guideline's opening line.
        std::string bullets = "\x95 ";
        for (int i = 0; i < count * 14; ++i) bullets += "word ";
        std::vector<std::string> lines = context->Classifier().Template();
        lines[2] = bullets;
        std::string joined;
        for (const std::string& line : lines) joined += line + "\r\n";
        context->Classifier().SetTemplate(joined);
        const ReportDocument& document = GeneratePages({1});

        const std::vector<int> physicians = PagesOf(document, 248);
        ASSERT_EQ(physicians.size(), 1u);
        const int page = physicians.front();
        // Beside the header's logo, the graph is on the physicians' page, below the interpretation.
        ASSERT_EQ(ItemsOf<ImageItem>(document, page).size(), 2u) << count;
        const ImageItem graph = ItemsOf<ImageItem>(document, page).back();
        for (const TextItem& t : TextsWith(document, page, "word")) EXPECT_LT(t.Y, graph.Target.Top) << count;
        graphPages.push_back(page);

        // Nothing but the physicians' block between its top and the section bottom.
        const TextItem referring = OneOf(document, page, 248);
        const double top = referring.Y - metrics.Ascent(referring.Font);
        auto inBand = [&](double y1, double y2) { return y2 > top && y1 < kSectionBottom; };
        for (const TextItem& t : ItemsOf<TextItem>(document, page)) {
            const ReportRect box = document.TextBox(t, page, metrics);
            if (!inBand(box.Top, box.Bottom)) continue;
            const bool own = HasToken(t.Text, 248) || HasToken(t.Text, 249) || HasToken(t.Text, 477) ||
                             HasToken(t.Text, 330) || t.Text == "Dr Refer";
            EXPECT_TRUE(own) << count << ": " << t.Text << " at " << t.Y;
        }
        for (const RectItem& r : ItemsOf<RectItem>(document, page))
            EXPECT_FALSE(inBand(r.Rect.Top, r.Rect.Bottom))
                << count << ": " << r.Rect.Top << "-" << r.Rect.Bottom;
        EXPECT_FALSE(inBand(graph.Target.Top, graph.Target.Bottom)) << count;
    }
    // The text of 35 lines ends low on page 1 and that of 95 lines low on page 2: their graphs start a page.
    EXPECT_EQ(graphPages, (std::vector<int>{2, 2, 3}));
}

}  // namespace
}  // namespace pagestest
