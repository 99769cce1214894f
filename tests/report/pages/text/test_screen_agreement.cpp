// The statistics page prints what the main window's statistics page shows for the same study: titles, cells,
// load, dipping and AASI lines, text for text.

#include "../PagesFixture.h"

#include "ui/main/StatisticsPageTexts.h"

namespace pagestest {
namespace {

// The title without its bold markup, as the page's runs join up.
std::string Plain(std::string text) {
    for (const char* mark : {"\\B", "\\b"})
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.erase(at, 2);
    return text;
}

TEST_F(PagesTest, StatisticsPageShowsWhatTheScreenShows) {
    // Every fifth reading failed, and the series starts at 08:00 for 26 hours: all four periods filled.
    const int test = AddReadingsTest(78, [](int i) {
        TBPRec r = testsupport::VariedReading(i - 1, 3, 20);
        if (i % 5 == 0) r.Status = 2;
        return r;
    });
    settings.SetEnableWhiteCoatAnalysis(true);
    settings.SetEnableAASI(true);
    MakePagesBuilder(test);
    const ReportDocument& document = GeneratePages({3});
    const std::array<quelvin::StatisticsTableText, StatCategoryCount> screen =
        StatisticsPageTexts(context->Statistics(), context->Study(), {}, true);

    // The page's lines, each the texts of one baseline joined left to right.
    std::vector<std::string> lines;
    for (int page = 1; page <= document.PageCount(); ++page) {
        std::vector<double> baselines;
        for (const TextItem& t : AllTexts(document, page))
            if (baselines.empty() || std::abs(baselines.back() - t.Y) > 1e-9) baselines.push_back(t.Y);
        for (const double y : baselines) {
            std::string line;
            for (const TextItem& t : Row(document, page, y)) line += (line.empty() ? "" : "|") + t.Text;
            lines.push_back(line);
        }
    }
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };

    static const char* labels[] = {"SYS", "DIA", "HR", "MAP", "PP"};
    for (std::size_t c = 0; c < StatCategoryCount; ++c) {
        const quelvin::StatisticsTableText& table = screen[c];
        bool title = false;
        for (const std::string& line : lines) {
            std::string joined = line;
            joined.erase(std::remove(joined.begin(), joined.end(), '|'), joined.end());
            title = title || joined == Plain(table.Title);
        }
        EXPECT_TRUE(title) << Plain(table.Title);
        for (std::size_t v = 0; v < StatVariableCount; ++v) {
            std::string row = labels[v];
            for (const StatisticsCellText& cell : table.Cells[v]) row += "|" + cell.Text;
            EXPECT_TRUE(has(row)) << row;
        }
        EXPECT_TRUE(has(GetResourceString(439) + ": |" + table.Load)) << table.Load;
        EXPECT_EQ(table.Dip.has_value(), c == 0);
        EXPECT_TRUE(!table.Dip || has(GetResourceString(441) + ": |" + *table.Dip)) << c;
        EXPECT_TRUE(!table.Aasi || has(GetResourceString(508) + ": |" + *table.Aasi)) << c;
    }
}

}  // namespace
}  // namespace pagestest
