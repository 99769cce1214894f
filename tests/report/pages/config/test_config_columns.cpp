// The shipped English schedule columns with real fonts (Liberation Sans for "Arial") on Letter and A4: the
// cells of the widest rows never overlap one another and stay between the left and right text positions.
#include "ConfigFixture.h"

#include "report/render/QtTextMetrics.h"

#include "support/QtApp.h"

#include <algorithm>
#include <map>

namespace configtest {
namespace {

class ConfigColumns : public ConfigPageTest, public testsupport::QtAppFirst {
protected:
    // The shipped English library.
    ConfigColumns() : ConfigPageTest(SHIPPED_LANG) {}

    // The configuration section of `test` laid out with real font measures on `setup`.
    const ReportDocument& PrintWithRealFonts(int test, const PageSetup& setup) {
        MakeContext(test);
        builder = std::make_unique<TReportBuilder>(*context, real, setup);
        return Generate(FormatWithPages({9}), ReportPages());
    }

    // The schedule's rows: the texts between its heading and the next heading, by baseline.
    std::map<double, std::vector<TextItem>> ScheduleRows(const ReportDocument& document) {
        double from = -1, to = 1e9;
        for (const TextItem& item : BodyTexts(document)) {
            if (item.Text == GetResourceString(290))
                from = item.Y;
            else if (from >= 0 && item.Font.Size > 10 && item.Y > from)
                to = std::min(to, item.Y);
        }
        std::map<double, std::vector<TextItem>> rows;
        for (const TextItem& item : BodyTexts(document))
            if (item.Y > from + 1e-6 && item.Y < to - 1e-6) rows[item.Y].push_back(item);
        return rows;
    }

    // Every row holds `cells` centred cells that keep apart and inside the text positions.
    void ExpectApart(const ReportDocument& document, std::size_t cells) {
        const std::map<double, std::vector<TextItem>> rows = ScheduleRows(document);
        ASSERT_GE(rows.size(), 2u);
        for (const auto& [y, items] : rows) {
            SCOPED_TRACE(y);
            std::vector<std::pair<double, double>> spans;
            for (const TextItem& item : items) {
                EXPECT_EQ(item.Align, TextAlign::Center) << item.Text;
                const double width = real.TextWidth(item.Text, item.Font);
                spans.emplace_back(item.X - width / 2, item.X + width / 2);
            }
            if (y == rows.begin()->first) {
                EXPECT_EQ(items.size(), cells);
            }
            std::sort(spans.begin(), spans.end());
            EXPECT_GE(spans.front().first, builder->Page.LeftTextPos);
            EXPECT_LE(spans.back().second, builder->Page.RightTextPos);
            // At least the width of a blank between two cells.
            for (std::size_t i = 1; i < spans.size(); ++i)
                EXPECT_GE(spans[i].first - spans[i - 1].second, 0.03);
        }
    }

    // Six periods with two-digit hours and minutes, the longest interval and retry count, the asleep period.
    int AddWidestOlderTest() {
        return AddConfigTest([](TQuelvinProFile& file) {
            using O = KestrelboxConfigOfs;
            TKestrelboxConfigRec k = testsupport::KestrelboxConfig(10, 30, 23, 30);
            k[O::NumPeriods] = 6;
            for (std::size_t q = 0; q < 6; ++q) {
                k[O::PeriodPairs + 2 * q] = static_cast<uint8_t>(18 + q);
                k[O::PeriodPairs + 2 * q + 1] = 120;
                k[O::NumRetry + q] = 9;
            }
            file.SetKestrelboxConfig(k);
        });
    }

    int AddWidestSecondGenerationTest() {
        return AddConfigTest([](TQuelvinProFile& file) {
            file.SetMerlo2Config(Merlo2Record(
                {{0x08, 0x45, 8}, {0x12, 0x55, 7}, {0x18, 0x35, 6}, {0x22, 0x15, 5}, {0x23, 0x50, 4}}, 300));
        });
    }

    QtTextMetrics real;
};

}  // namespace

TEST_F(ConfigColumns, OlderModelOnLetterAndA4) {
    ASSERT_EQ(GetResourceString(355), "Period");  // the shipped English library
    const int test = AddWidestOlderTest();
    for (const PageSetup& setup : {LetterPageSetup(), A4PageSetup()}) {
        SCOPED_TRACE(setup.PaperWidth);
        ExpectApart(PrintWithRealFonts(test, setup), 4);
    }
}

TEST_F(ConfigColumns, SecondGenerationOnLetterAndA4) {
    const int test = AddWidestSecondGenerationTest();
    for (const PageSetup& setup : {LetterPageSetup(), A4PageSetup()}) {
        SCOPED_TRACE(setup.PaperWidth);
        ExpectApart(PrintWithRealFonts(test, setup), 3);
    }
}

}  // namespace configtest
