// The monitor-configuration section of each monitor kind: labels and values in two columns, the reading
// schedule on the model's centred columns, the explanatory blocks, boxes; nothing for a test without a
// configuration; no diagnostics line with an ordinary language library.
#include "ConfigFixture.h"

#include "core/runtime/FileVersionInfo.h"
#include "report/ForwardingContext.h"
#include "report/pages/MonitorConfigPages.h"

namespace configtest {
namespace {

// Checks the monitor-configuration section (page flag 9) for each monitor kind and for a test with
// no configuration. Each test writes a configuration record through the core and prints only that
// section. The checks then use a few helpers. Exactly finds a body text that must be unique.
// ExpectColumn walks label and value pairs line by line. ExpectRow checks the schedule cells,
// which are centred on percentage tab stops. Boxes gathers the rectangles whose top lies inside
// the body, which leaves out the frame's own rectangles. ClosedStudyContext passes every call
// through except the study, which is never opened, so the section finds no file.
class ConfigPages : public ConfigPageTest {
protected:
    // The one text item of page 1's body that is exactly `text`.
    TextItem Exactly(const ReportDocument& document, const std::string& text) {
        // Only body texts count, so the same token in the page frame is not matched.
        std::vector<TextItem> found;
        for (const TextItem& item : BodyTexts(document))
            if (item.Text == text) found.push_back(item);
        EXPECT_EQ(found.size(), 1u) << text;
        // When the count is wrong, the failed expectation is recorded and an empty item is
        // returned, so later checks fail instead of reading past the end.
        return found.empty() ? TextItem{} : found.front();
    }

    // Each label with ": " bold at x on consecutive lines from the first one's, its value plain at
    // x + the widest label (six token characters) + ": ". Returns the first line's y.
    double ExpectColumn(const ReportDocument& document, double x,
                        const std::vector<std::pair<int, std::string>>& pairs, double firstY = -1) {
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            // Each pair is a language text number for the label and the exact text expected as its
            // value.
            const auto& [label, value] = pairs[i];
            SCOPED_TRACE(label);
            const TextItem labelItem = Exactly(document, Tok("T" + std::to_string(label)) + ": ");
            // The first label fixes the starting line unless one is given, and the return value
            // lets the second column be checked against that same line.
            if (firstY < 0) firstY = labelItem.Y;
            EXPECT_NEAR(labelItem.X, x, kTol);
            EXPECT_NEAR(labelItem.Y, firstY + static_cast<double>(i) * kLine, kTol);
            EXPECT_TRUE(labelItem.Font.Bold);
            bool found = false;
            // The value is searched among all page-1 texts, not only the body, and must be plain
            // and on the label's baseline.
            for (const TextItem& item : ItemsOf<TextItem>(document, 1))
                found = found || (item.Text == value && std::abs(item.X - (x + 0.8)) < kTol &&
                                  std::abs(item.Y - labelItem.Y) < kTol && !item.Font.Bold);
            EXPECT_TRUE(found) << value;
        }
        return firstY;
    }

    // Cells centred on the tab stops (percent of the section width from the left text position).
    void ExpectRow(const ReportDocument& document, const std::vector<std::string>& cells,
                   const std::vector<int>& columns, bool bold = false) {
        const TReportBuilder::PageMeasures& page = builder->Page;
        double y = -1;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE(cells[i]);
            const TextItem item = Exactly(document, cells[i]);
            if (y < 0) y = item.Y;
            EXPECT_NEAR(item.Y, y, kTol);
            EXPECT_EQ(item.Align, TextAlign::Center);
            // For example, with a section width of 7.5 inches, column 35 is centred 2.625 inches
            // right of the left text position.
            EXPECT_NEAR(item.X, page.LeftTextPos + columns[i] * page.SectionWidth / 100, kTol);
            EXPECT_EQ(item.Font.Bold, bold);
        }
    }

    // Period ranges are printed through text 278 with the times as its placeholder.
    static std::string Range(const char* text) { return Tok(std::string("T278 ") + text); }
    static std::string Version() {
        std::string version;
        // The value expected beside text 354 comes from the same version-info lookup, so the test
        // does not hard-code a version.
        FileVersionInfo.GetValue(3, version);
        return version;
    }
    std::vector<ReportRect> Boxes(const ReportDocument& document) {
        std::vector<ReportRect> boxes;
        // Only rectangles whose top lies strictly inside the body are counted.
        for (const RectItem& rect : ItemsOf<RectItem>(document, 1))
            if (rect.Rect.Top > builder->Page.BodyTop && rect.Rect.Top < builder->Page.SectionBottom)
                boxes.push_back(rect.Rect);
        return boxes;
    }
    int BoxCount(const ReportDocument& document) { return static_cast<int>(Boxes(document).size()); }
    // The settings box across the section around `lines` lines from `top`, its bottom raised by `lift`.
    void ExpectSettingsBox(const ReportDocument& document, double top, int lines, double lift) {
        const std::vector<ReportRect> boxes = Boxes(document);
        ASSERT_FALSE(boxes.empty());
        // The box starts three quarters of a line above the first line. For example, 5 lines with
        // a lift of 0.8 put its bottom at top + 4.4 lines.
        EXPECT_NEAR(boxes[0].Top, top - 0.75 * kLine, kTol);
        EXPECT_NEAR(boxes[0].Bottom, top + (lines - lift + 0.2) * kLine, kTol);
        EXPECT_NEAR(boxes[0].Left, 0.5, kTol);
        EXPECT_NEAR(boxes[0].Right, 8.0, kTol);
        // The next heading after one empty line.
        EXPECT_NEAR(Exactly(document, Tok("T290")).Y, top + (lines + 1) * kLine, kTol);
    }
};

// The answers of another context, but a study object that holds no file.
class ClosedStudyContext final : public ForwardingReportContext {
public:
    using ForwardingReportContext::ForwardingReportContext;
    // closed_ is never opened, so the monitor kind comes back as NoFile.
    TQuelvinProFile& Study() override { return closed_; }

private:
    TQuelvinProFile closed_;
};

}  // namespace

TEST_F(ConfigPages, OlderModel) {
    const int test = AddConfigTest([](TQuelvinProFile& file) {
        using O = KestrelboxConfigOfs;
        TKestrelboxConfigRec k = testsupport::KestrelboxConfig(6, 0, 22, 30);
        k[O::MinPrs] = 50;
        k[O::MaxPrs] = 250;
        k[O::DeflRt] = 4;
        k[O::PrsMod] = 1;
        k[O::StrStp] = 0;
        k[O::DisplayOn] = 1;
        k[O::QltOn] = 1;
        k[O::TTimes] = 0;
        // Each nibble is printed as its own two-digit part, so 0x12 and 0x34 appear as
        // "01.02/03.04".
        k[O::AmuHwVer] = 0x12;
        k[O::AmuSwVer] = 0x34;
        k[O::AmuType] = 1;
        // Two periods as pairs of start hour and interval minutes, 07 with 15 and 22 with 30. Each
        // period runs until the next one starts, and the last one wraps round to the first.
        k[O::NumPeriods] = 2;
        k[O::PeriodPairs] = 7;
        k[O::PeriodPairs + 1] = 15;
        k[O::PeriodPairs + 2] = 22;
        k[O::PeriodPairs + 3] = 30;
        // The retry counts, one per period, fill the third schedule column.
        k[O::NumRetry] = 1;
        k[O::NumRetry + 1] = 2;
        // Limits 10 to 90 come out as three centred lines of three values each, under texts 284,
        // 285 and 286.
        for (std::size_t i = 0; i < O::LimitCount; ++i) k[O::Limits + i] = static_cast<uint8_t>(10 * (i + 1));
        file.SetKestrelboxConfig(k);
    });
    const ReportDocument& document = PrintConfig(test);
    const TReportBuilder::PageMeasures& page = builder->Page;
    ASSERT_EQ(document.PageCount(), 1);

    const TextItem heading = Exactly(document, Tok("T291"));
    const double top = ExpectColumn(document, page.LeftTextPos,
                                    {{342, "50 " + Tok("T265")},
                                     {344, "4 " + Tok("T265") + "/s"},
                                     {346, Tok("T280")},
                                     {348, Tok("T279")},
                                     {350, "01.02/03.04"}});
    EXPECT_NEAR(top, heading.Y + kLine, kTol);
    ExpectColumn(document, page.CentrePos,
                 {{343, "250 " + Tok("T265")},
                  {345, Tok("T281")},
                  {347, Tok("T279")},
                  {349, Tok("T282")},
                  {354, Version()}},
                 top);
    // Five lines per column; the box's bottom is lifted by 0.8 of a line.
    ExpectSettingsBox(document, top, 5, 0.8);

    ExpectRow(document, {Tok("T355"), Tok("T356"), Tok("T357"), Tok("T358")}, {10, 35, 60, 80}, true);
    ExpectRow(document, {Range("07:00 - 22:00"), "15 " + Tok("T266"), "1", Range("22:30 - 06:00")},
              {10, 35, 60, 80});
    // The asleep period appears only in the first schedule row, so later rows have three cells.
    ExpectRow(document, {Range("22:00 - 07:00"), "30 " + Tok("T266"), "2"}, {10, 35, 60});

    for (const char* limits : {"T284 10 20 30", "T285 40 50 60", "T286 70 80 90"}) {
        const TextItem line = Exactly(document, Tok(limits));
        EXPECT_EQ(line.Align, TextAlign::Center);
        EXPECT_NEAR(line.X, page.CentrePos, kTol);
    }
    double previous = Exactly(document, Tok("T292")).Y;
    // Each note heading is below the previous one, and its text (number + 176, so 463 to 465) is
    // one line lower.
    for (const int block : {287, 288, 289}) {
        const TextItem blockHeading = Exactly(document, Tok("T" + std::to_string(block)));
        EXPECT_GT(blockHeading.Y, previous);
        EXPECT_NEAR(Exactly(document, Tok("T" + std::to_string(block + 176))).Y, blockHeading.Y + kLine,
                    kTol);
        previous = blockHeading.Y;
    }
    // Settings, schedule, limits and three notes, each boxed.
    EXPECT_EQ(BoxCount(document), 6);
}

TEST_F(ConfigPages, TheOtherOlderTypeNamesItsVersionsApart) {
    const int test = AddConfigTest([](TQuelvinProFile& file) {
        TKestrelboxConfigRec k = testsupport::KestrelboxConfig(6, 0, 22, 30);
        k[KestrelboxConfigOfs::AmuType] = 2;
        file.SetKestrelboxConfig(k);
    });
    const ReportDocument& document = PrintConfig(test);
    // Type 2 names its versions with text 351 instead of 350.
    Exactly(document, Tok("T351") + ": ");
    EXPECT_TRUE(document.FindTexts(1, Tok("T350")).empty());
    // No periods: the header and no asleep period.
    Exactly(document, Tok("T358"));
    // Without periods, text 278 is absent, so no range is printed at all, not even the asleep one.
    EXPECT_TRUE(document.FindTexts(1, Tok("T278")).empty());
}

TEST_F(ConfigPages, FirstGeneration) {
    const int test = AddConfigTest([](TQuelvinProFile& file) {
        using O = Merlo1ConfigOfs;
        TMerlo1ConfigRec m{};
        // The firmware word 0x0203 is expected to print as "/2.3".
        PutRecordWord(m, O::FirmwareVersion, 0x0203);
        PutRecordWord(m, O::SwitchWord, 1);
        PutRecordWord(m, O::MaxPressure, 280);
        // The times are stored as decimal HHMM, so 700 and 2130 give 07:00 and 21:30.
        PutRecordWord(m, O::AwakeStart, 700);
        PutRecordWord(m, O::AsleepStart, 2130);
        // Triples of hour, minute and interval minutes: 07:00 every 15 and 22:00 every 30.
        const uint8_t periods[] = {7, 0, 15, 22, 0, 30};
        for (std::size_t i = 0; i < std::size(periods); ++i) m[O::Periods + i] = periods[i];
        file.SetMerlo1Config(m);
    });
    const ReportDocument& document = PrintConfig(test);
    const TReportBuilder::PageMeasures& page = builder->Page;
    const double top = ExpectColumn(document, page.LeftTextPos, {{347, Tok("T279")}, {352, "/2.3"}});
    ExpectColumn(document, page.CentrePos, {{343, "280 " + Tok("T265")}, {354, Version()}}, top);
    ExpectRow(document, {Tok("T355"), Tok("T356"), Tok("T358")}, {10, 35, 60}, true);
    // This model has no retry column and, below, no limits block, which leaves four boxes.
    EXPECT_TRUE(document.FindTexts(1, Tok("T357")).empty());
    ExpectRow(document, {Range("07:00 - 22:00"), "15 " + Tok("T266"), Range("21:30 - 07:00")}, {10, 35, 60});
    ExpectRow(document, {Range("22:00 - 07:00"), "30 " + Tok("T266")}, {10, 35});
    EXPECT_LT(Exactly(document, Tok("T287")).Y, Exactly(document, Tok("T293")).Y);
    Exactly(document, Tok("T463"));
    Exactly(document, Tok("T466"));
    EXPECT_TRUE(document.FindTexts(1, Tok("T292")).empty());
    EXPECT_EQ(BoxCount(document), 4);
}

TEST_F(ConfigPages, SecondGeneration) {
    const int test = AddConfigTest([](TQuelvinProFile& file) {
        // Each entry ends a period and carries its interval code; here codes 2, 4 and 6 are
        // expected as 15, 30 and 60 minutes, and the 0x24 entry ends at 24:00.
        file.SetMerlo2Config(Merlo2Record({{0x08, 0x00, 2}, {0x22, 0x00, 4}, {0x24, 0x00, 6}}, 0));
    });
    const ReportDocument& document = PrintConfig(test);
    const TReportBuilder::PageMeasures& page = builder->Page;
    // A maximum pressure of 0 is expected to print as "---".
    const double top = ExpectColumn(
        document, page.LeftTextPos,
        {{341, context->GetMonitorModelText()}, {346, Tok("T280")}, {434, "2.10"}, {343, "---"}});
    ExpectColumn(document, page.CentrePos, {{347, Tok("T279")}, {354, Version()}}, top);
    // Four lines per column, with the box bottom lifted by 0.9 of a line.
    ExpectSettingsBox(document, top, 4, 0.9);
    ExpectRow(document, {Tok("T355"), Tok("T356"), Tok("T358")}, {10, 35, 60}, true);
    // The period from the last entry's end, 24:00, starts at 0.
    ExpectRow(document, {Range("00:00 - 08:00"), "15 " + Tok("T266"), Range("22:00 - 07:00")}, {10, 35, 60});
    ExpectRow(document, {Range("08:00 - 22:00"), "30 " + Tok("T266")}, {10, 35});
    ExpectRow(document, {Range("22:00 - 00:00"), "60 " + Tok("T266")}, {10, 35});

    const TextItem notes = Exactly(document, Tok("T293"));
    const TextItem label = Exactly(document, Tok("T294"));
    EXPECT_TRUE(label.Font.Bold);
    // The notes heading, its bold label and the note text sit on three consecutive lines.
    EXPECT_NEAR(label.Y, notes.Y + kLine, kTol);
    EXPECT_NEAR(Exactly(document, Tok("T467")).Y, label.Y + kLine, kTol);
    // An ordinary library shows no counters.
    EXPECT_NE(GetResourceString(1), ServiceLanguageName);
    EXPECT_TRUE(document.FindTexts(1, "v3.4.2").empty());
    EXPECT_EQ(BoxCount(document), 3);
}

TEST_F(ConfigPages, SecondGenerationWithoutPeriods) {
    const int test =
        AddConfigTest([](TQuelvinProFile& file) { file.SetMerlo2Config(Merlo2Record({}, 300)); });
    const ReportDocument& document = PrintConfig(test);
    ExpectRow(document, {Tok("T355"), Tok("T356"), Tok("T358")}, {10, 35, 60}, true);
    EXPECT_TRUE(document.FindTexts(1, Tok("T278")).empty());
    // The maximum pressure of 300 appears as a body text that is exactly "300".
    Exactly(document, "300");
}

TEST_F(ConfigPages, WithoutAConfigurationOnlyTheFrame) {
    const int test = AddConfigTest(nullptr);
    const ReportDocument& document = PrintConfig(test);
    ASSERT_EQ(document.PageCount(), 1);
    // Without a configuration record, the body is empty and no box is drawn.
    EXPECT_TRUE(BodyTexts(document).empty());
    EXPECT_EQ(BoxCount(document), 0);
    LoosePage loose(metrics, LetterPageSetup(), builder.get());
    // Printed on its own onto a loose page, the section also returns 0.
    EXPECT_EQ(PrintMonitorConfigPage(*builder, loose.writer), 0);
}

TEST_F(ConfigPages, WithoutAStudyFileNothing) {
    MakeContext(AddConfigTest(nullptr));
    ClosedStudyContext closed(*context);
    // The forwarding context reports NoFile, while the underlying context still has the test open.
    ASSERT_EQ(closed.Study().GetMonitorKind(), TMonitorKind::NoFile);
    TReportBuilder closedBuilder(closed, metrics, LetterPageSetup());
    LoosePage loose(metrics);
    const std::size_t before = loose.document.Items(1).size();
    EXPECT_EQ(PrintMonitorConfigPage(closedBuilder, loose.writer), 0);
    // The section adds nothing to the loose page and returns 0.
    EXPECT_EQ(loose.document.Items(1).size(), before);
}

}  // namespace configtest
