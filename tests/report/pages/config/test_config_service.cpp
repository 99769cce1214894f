// With a service language library the second generation's notes end with the monitor's counters in a small
// font: minimum before maximum, -1 for what the test does not hold.
#include "ConfigFixture.h"

#include "report/pages/MonitorConfigPages.h"

namespace configtest {
namespace {

class ServiceConfig : public ConfigPageTest {
protected:
    ServiceConfig() : ConfigPageTest(SERVICE_TEST_LANG) {}

    // A second-generation test, with the monitor's counters when given.
    int AddSecondGeneration(const std::vector<std::pair<std::string, int>>& counters = {}) {
        return AddConfigTest([&counters](TQuelvinProFile& file) {
            file.SetMerlo2Config(Merlo2Record({{0x08, 0x00, 2}, {0x22, 0x00, 4}}, 280));
            WriteDiagnostics(file, counters);
        });
    }
    // The diagnostics line: the body text starting with "v" and the library's version.
    TextItem DiagnosticsLine(const ReportDocument& document) {
        std::vector<TextItem> found;
        for (const TextItem& item : BodyTexts(document))
            if (item.Text.rfind("v3.4.2 ", 0) == 0) found.push_back(item);
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? TextItem{} : found.front();
    }
};

}  // namespace

TEST_F(ServiceConfig, CountersInSixPointsInsideTheLastBox) {
    ASSERT_EQ(GetResourceString(1), ServiceLanguageName);
    // The record keeps each maximum before its minimum.
    const int test = AddSecondGeneration({{"Timeout count", 1},
                                          {"Retry off count", 2},
                                          {"Reinflate count", 3},
                                          {"Retry count", 4},
                                          {"SQCount", 5},
                                          {"SQMean", 6},
                                          {"MaxSQ", 8},
                                          {"MinSQ", 7},
                                          {"Spare1", 0},
                                          {"Time count", 9},
                                          {"Time mean", 10},
                                          {"MaxTime", 12},
                                          {"MinTime", 11},
                                          {"Spare2", 0}});
    const ReportDocument& document = PrintConfig(test);
    const TextItem line = DiagnosticsLine(document);
    EXPECT_EQ(line.Text, "v3.4.2 1-2-3-4-5-6-7-8-9-10-11-12");
    EXPECT_EQ(line.Font.Size, 6);
    EXPECT_NEAR(line.X, builder->Page.LeftTextPos, kTol);
    const TextItem memo = OneText(document, 1, Tok("T467"));
    EXPECT_NEAR(line.Y, memo.Y + kLine, kTol);
    // The last box closes below it.
    const std::vector<RectItem> boxes = ItemsOf<RectItem>(document, 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_GT(boxes.back().Rect.Bottom, line.Y);
}

TEST_F(ServiceConfig, MissingCountersAreMinusOneAndTheBodySizeComesBack) {
    const int test = AddSecondGeneration();
    EXPECT_EQ(DiagnosticsLine(PrintConfig(test)).Text, "v3.4.2 -1--1--1--1--1--1--1--1--1--1--1--1");

    LoosePage loose(metrics, LetterPageSetup(), builder.get());
    PrintMonitorConfigPage(*builder, loose.writer);
    EXPECT_EQ(loose.writer.Font().Size, builder->Font.Body.Size);
    EXPECT_EQ(builder->Font.Body.Size, 9);
}

}  // namespace configtest
