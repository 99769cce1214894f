// The run of a report: the sections the page flags choose, in their order, each from a new page and listed
// with its first page; the status shown while pages are written and hidden however the run ends; the abort.

#include "FrameFixture.h"

#include <algorithm>
#include <stdexcept>

namespace frametest {
namespace {

// A section of three lines, and one of 80 lines that goes on over a page break.
void ShortSection(TReportBuilder& b, ReportWriter& w) {
    b.StartSection(w);
    for (int i = 0; i < 3; ++i) w.Println("short");
}

void LongSection(TReportBuilder& b, ReportWriter& w) {
    b.StartSection(w);
    for (int i = 0; i < 80; ++i) {
        if (w.YPos() > b.Page.SectionBottom) b.ContinueOnNewPage(w);
        w.Println("long");
    }
}

ReportSections TestSections() {
    ReportSections sections;
    for (SectionPrinter& printer : sections) printer = ShortSection;
    sections[rsPatientInfo] = LongSection;
    sections[rsHourlyAverages] = LongSection;
    return sections;
}

struct Entry {
    int item, page;
};

TEST_F(FrameTest, SectionsPrintInTheirOrderEachFromANewPage) {
    AddTest(3);
    AddTest(4, 5);
    const struct {
        std::initializer_list<int> pages;
        int compareMode;
        std::vector<Entry> entries;
        int pageCount;
    } cases[] = {
        {{5}, 0, {{5, 1}}, 1},
        {{4, 5}, 0, {{4, 1}}, 1},
        {{7}, 0, {}, 1},
        {{7}, 1, {{7, 1}}, 1},
        {{}, 0, {}, 1},
        {{9, 2, 10, 1}, 0, {{0, 1}, {1, 2}, {3, 4}, {9, 5}}, 5},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         1,
         {{0, 1}, {1, 2}, {2, 4}, {3, 5}, {4, 6}, {6, 7}, {7, 9}, {8, 10}, {9, 11}},
         11},
    };
    for (const auto& c : cases) {
        StudyReportOptions options;
        if (c.compareMode != 0) {
            options.ComparisonTest = 2;
            options.CompareMode = c.compareMode;
        }
        TReportBuilder& b = MakeBuilder(1, options);
        const ReportDocument& d = Generate(FormatWithPages(c.pages), TestSections());
        EXPECT_EQ(d.PageCount(), c.pageCount);
        std::vector<ReportSectionEntry> expected;
        for (const Entry& e : c.entries)
            expected.push_back({Tok("P" + std::to_string(e.item)), e.page, e.item});
        EXPECT_EQ(b.SectionList(), expected);
        // Every page has its frame.
        for (int page = 1; page <= d.PageCount(); ++page)
            EXPECT_EQ(d.FindTexts(page, Tok("T232")).size(), 1u);
    }
}

TEST_F(FrameTest, StatusShowsEveryPageAndHidesAtTheEnd) {
    AddTest(3);
    TReportBuilder& b = MakeBuilder(1);
    b.SetAbortable(true);
    Generate(FormatWithPages({1, 2}), TestSections());
    EXPECT_EQ(status.calls,
              (std::vector<std::string>{"show 1", "text " + Tok("T417 1"), "text " + Tok("T417 2"),
                                        "text " + Tok("T417 3"), "hide"}));

    status.calls.clear();
    b.SetAbortable(false);
    b.SetStatus(nullptr);
    EXPECT_TRUE(b.GenerateReport());  // nothing to show
    EXPECT_TRUE(status.calls.empty());
}

// Abort is seen at the next page break: the run ends false, no document, no section list, the status
// hidden. Both the builder's AbortReport and the status's Abort button do it.
TEST_F(FrameTest, AnAbortedRunLeavesNoDocument) {
    AddTest(3);
    for (const bool byStatus : {false, true}) {
        TReportBuilder& b = MakeBuilder(1);
        b.SetAbortable(true);
        ReportWriter* running = nullptr;
        ReportSections sections = TestSections();
        sections[rsSummary] = [&running](TReportBuilder& rb, ReportWriter& w) {
            running = &w;
            ShortSection(rb, w);
        };
        b.SetSections(sections);
        b.SetPumpFunction([&] {
            if (running == nullptr || running->CurrentPage() != 2) return;
            if (byStatus)
                status.abort();
            else
                b.AbortReport();
        });
        const TReportFormat format = FormatWithPages({1, 2, 3, 6});
        b.SetReportFormat(&format);
        status.calls.clear();
        EXPECT_FALSE(b.GenerateReport());
        EXPECT_EQ(b.Document(), nullptr);
        EXPECT_TRUE(b.SectionList().empty());
        EXPECT_EQ(status.calls.back(), "hide");
        EXPECT_EQ(std::count(status.calls.begin(), status.calls.end(), "hide"), 1);
        // A new run starts afresh.
        b.SetPumpFunction({});
        EXPECT_TRUE(b.GenerateReport());
        EXPECT_EQ(b.SectionList().size(), 4u);
    }
}

TEST_F(FrameTest, ASectionThatFailsHidesTheStatusAndLeavesNoDocument) {
    AddTest(3);
    TReportBuilder& b = MakeBuilder(1);
    ReportSections sections = TestSections();
    sections[rsStatistics] = [](TReportBuilder&, ReportWriter&) {
        throw std::runtime_error("broken section");
    };
    const TReportFormat format = FormatWithPages({1, 3});
    b.SetReportFormat(&format);
    b.SetSections(sections);
    EXPECT_THROW(b.GenerateReport(), std::runtime_error);
    EXPECT_EQ(b.Document(), nullptr);
    EXPECT_TRUE(b.SectionList().empty());
    EXPECT_EQ(status.calls.front(), "show 0");
    EXPECT_EQ(status.calls.back(), "hide");
}

}  // namespace
}  // namespace frametest
