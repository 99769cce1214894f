// The delimited-text export of one test, compared byte for byte with the layout put together here.
#include "clinic/export/ConfigBlock.h"
#include "clinic/export/ExportCells.h"
#include "clinic/export/ExportOptions.h"
#include "clinic/export/TextExportWriter.h"

#include "core/commandfile/ActionFile.h"
#include "core/stats/Statistics.h"
#include "core/studyfile/AMUConfig.h"
#include "core/studyfile/MonitorConfigRecords.h"

#include "clinic/export/ExportFixture.h"

#include <memory>
#include <string>
#include <vector>

using namespace quelvin;
using namespace exporttest;
using testsupport::JuneReading;

namespace {

// The cells of the layout as the switches enclose them.
struct Layout {
    // d is the cell delimiter, qs encloses text cells and qn encloses number cells. Aggregate
    // order lets {','} or {'\t', qs, qn} set them.
    char d = '\t';
    bool qs = false;
    bool qn = false;

    // A text is enclosed only when qs is set, and a number only when qn is, so the two switches
    // act apart.
    std::string Text(const std::string& text) const { return qs ? Quoted(text) : text; }
    std::string Number(const std::string& number) const { return qn ? Quoted(number) : number; }
    // A line holding the one text cell the writer emits for text number `text`, written here as
    // t<text>.
    std::string Title(int text) const { return Line({Text("t" + std::to_string(text))}, d); }
    std::string Count(int count) const { return Line({Number(std::to_string(count))}, d); }
    // Sixteen headings, t75 through t90, one for each cell a Row writes.
    std::string Header() const {
        std::vector<std::string> cells;
        for (int text = 75; text <= 90; ++text) cells.push_back(Text("t" + std::to_string(text)));
        return Line(cells, d);
    }
    // The reading number and its fifteen values, then the comment.
    std::string Row(const std::vector<int>& numbers, const std::string& comment) const {
        // Every value goes in as a number cell and the comment as a text cell, so only qn reaches
        // the values and only qs the comment.
        std::vector<std::string> cells;
        for (const int n : numbers) cells.push_back(Number(std::to_string(n)));
        cells.push_back(Text(comment));
        return Line(cells, d);
    }
};

// Rows of the study below: 08:00 and 09:00 awake and valid, 23:00 asleep and excluded, 23:30 asleep.
const std::vector<int> kRow1 = {1, 0, 120, 80, 70, 93, 8, 0, 6, 1, 2005, 0, 0, 0, 0};
// The columns follow the order the reading-row test shows: number, flags, systolic, diastolic,
// rate, mean pressure, hour, minute, month, day, year, error bits, condition, code and status. The
// mean is (systolic + 2 × diastolic) / 3 rounded, so (125 + 162) / 3 = 95.7 gives 96. Status 1
// marks the excluded reading.
const std::vector<int> kRow2 = {2, 0, 125, 81, 71, 96, 9, 0, 6, 1, 2005, 0, 0, 0, 0};
const std::vector<int> kRow3 = {3, 0, 130, 85, 72, 100, 23, 0, 6, 1, 2005, 0, 0, 0, 1};
const std::vector<int> kRow4 = {4, 0, 110, 70, 60, 83, 23, 30, 6, 1, 2005, 0, 0, 0, 0};

// The valid readings 1, 2 and 4 fill the first section, with count 3 and comments "", "" and
// "late". The excluded reading 3 alone fills the second, with "moved". Each section closes with an
// empty line.
std::string DefaultTable(const Layout& l) {
    return l.Title(69) + l.Count(3) + l.Header() + l.Row(kRow1, "") + l.Row(kRow2, "") +
           l.Row(kRow4, "late") + "\r\n" + l.Title(72) + l.Count(1) + l.Header() + l.Row(kRow3, "moved") +
           "\r\n";
}

// Keeps each line's CR LF; bytes after the last CR LF are dropped.
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end + 2 - start));
    return lines;
}

class TextExportTest : public ExportTest {
protected:
    TextExportTest() {
        // The comments pair with the readings in order, so the third, excluded reading carries
        // "moved" and the fourth carries "late".
        test = AddTest(path,
                       {JuneReading(1, 8, 0), JuneReading(1, 9, 0, 125, 81, 71),
                        JuneReading(1, 23, 0, 130, 85, 72, bpsExcluded), JuneReading(1, 23, 30, 110, 70, 60)},
                       {"", "", "moved", "late"});
        study.Open(path);
    }
    ~TextExportTest() override { study.Open(""); }

    // The options as the settings hold them now, with the command file's values laid over them
    // when one is given. Without a command file the settings stand alone.
    EffectiveExportOptions Options(const TActionFile* actionFile = nullptr) {
        TExportOptions stored;
        settings.GetExportOptions(stored);
        return EffectiveOptions(stored, actionFile);
    }
    std::unique_ptr<TActionFile> CommandFile(const std::string& data) {
        // Written into the fixture's directory; data goes under the [Data] heading, after the
        // fixed export action.
        return std::make_unique<TActionFile>(
            dir.write("cmd.ini", "[Action]\r\nAction=export_ascii\r\n[Data]\r\n" + data));
    }
    std::string Export(const EffectiveExportOptions& options, int32_t which = 0) {
        // which 0 exports the fixture's own test; any other value names a test added later.
        return WriteTextExport(study, statistics, settings, options, {}, which == 0 ? test : which);
    }

    const std::string path = dir.file("Doe.qvp");
    int32_t test = 0;
    TQuelvinProFile study;
    TStatistics statistics;
};

TEST_F(TextExportTest, DefaultOptionsWriteTheEditedAndTheOmittedReadings) {
    EXPECT_EQ(Export(Options()), DefaultTable({}));
}

TEST_F(TextExportTest, EnclosureSwitchesQuoteTextsAndNumbersApart) {
    // Each pass stores both switches again, so what one pass leaves in the settings does not carry
    // into the next.
    for (const auto& [qs, qn] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        TExportOptions stored;
        settings.GetExportOptions(stored);
        stored.StringEnclosure = qs ? 1 : 0;
        stored.NumberEnclosure = qn ? 1 : 0;
        settings.SetExportOptions(stored);
        EXPECT_EQ(Export(Options()), DefaultTable({'\t', qs, qn})) << qs << qn;
    }
}

TEST_F(TextExportTest, CommandFileOverridesTheSettings) {
    // "Override All" keeps only what the command file sets to 1.
    const auto statisticsOnly = CommandFile("Override All=1\r\nExport Statistics=1\r\n");
    // With "Override All" the reading tables stay off, since the command file does not set them,
    // and only the statistics are written.
    const std::vector<std::string> lines = SplitLines(Export(Options(statisticsOnly.get())));
    // Three heading and value pairs come first, then fifteen label pairs, then the closing pair: 6
    // + 30 + 2 = 38 lines.
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[0], Line({"t95", "t96", "t97", "t98"}));
    EXPECT_EQ(lines[1], Line({"140", "120", "90", "80"}));  // the settings' thresholds
    EXPECT_EQ(lines[2], Line({"t99", "t100", "t101", "t102"}));
    EXPECT_EQ(lines[3], Line({"0", "0", "0", "0"}));
    EXPECT_EQ(lines[4], Line({"t103", "t104", "t105", "t106", "t107", "t108"}));
    EXPECT_EQ(lines[5], Line({"0", "0", "0", "0", "0", "0"}));
    // Awake systolic 120 and 125: the mean 122.5 rounds to even, the standard deviation has two decimals.
    EXPECT_EQ(lines[6], Line({"t109t91", "t109t92", "t109t93", "t109t94"}));
    // The sample deviation of 120 and 125 is 5 / √2 = 3.536, written 3.54.
    EXPECT_EQ(lines[7], Line({"122", "125", "120", "3.54"}));
    EXPECT_EQ(lines[34], Line({"t472t91", "t472t92", "t472t93", "t472t94"}));
    EXPECT_EQ(lines[36], Line({"t473", "t474"}));
    EXPECT_EQ(lines[37], Line({"10.20", "13.04"}));  // (122.5 - 110) / 122.5 and (80.5 - 70) / 80.5
    // Every summary pair, worked out by hand from the four readings: awake 120/80/70 MAP 93 and 125/81/71
    // MAP 96, asleep 110/70/60 MAP 83 (the excluded reading counts nowhere); pulse pressure is systolic less
    // diastolic; the mean rounds half to even, the standard deviation is the sample's (0 for one reading).
    const struct {
        int label;
        std::vector<std::string> values;
    } pairs[] = {
        {109, {"122", "125", "120", "3.54"}}, {110, {"110", "110", "110", "0.00"}},
        {111, {"118", "125", "110", "7.64"}}, {112, {"80", "81", "80", "0.71"}},
        {113, {"70", "70", "70", "0.00"}},    {114, {"77", "81", "70", "6.08"}},
        {115, {"70", "71", "70", "0.71"}},    {116, {"60", "60", "60", "0.00"}},
        {117, {"67", "71", "60", "6.08"}},    {118, {"94", "96", "93", "2.12"}},
        {119, {"83", "83", "83", "0.00"}},    {120, {"91", "96", "83", "6.81"}},
        {470, {"42", "44", "40", "2.83"}},    {471, {"40", "40", "40", "0.00"}},
        {472, {"41", "44", "40", "2.31"}},
    };
    for (std::size_t i = 0; i < std::size(pairs); ++i) {
        const std::string label = "t" + std::to_string(pairs[i].label);
        EXPECT_EQ(lines[6 + 2 * i], Line({label + "t91", label + "t92", label + "t93", label + "t94"})) << i;
        EXPECT_EQ(lines[7 + 2 * i], Line(pairs[i].values)) << label;
    }

    // Without "Override All" a value given replaces the setting and the others stay.
    const auto commas = CommandFile("Export Delimiter=44\r\n");
    // 44 is the comma's character code; only the delimiter changes, and both tables stay.
    EXPECT_EQ(Export(Options(commas.get())), DefaultTable({','}));
    // Quote Strings encloses the texts, the comments included. Export All Omitted=0 drops the
    // excluded reading's section, while the other settings stay.
    const auto quoted = CommandFile("Export Quote Strings=1\r\nExport All Omitted=0\r\n");
    const Layout q{'\t', true, false};
    EXPECT_EQ(Export(Options(quoted.get())), q.Title(69) + q.Count(3) + q.Header() + q.Row(kRow1, "") +
                                                 q.Row(kRow2, "") + q.Row(kRow4, "late") + "\r\n");
}

TEST_F(TextExportTest, ATestOfValidReadingsHasEmptyOmittedSections) {
    // The test has a single valid reading, so every omitted section is empty.
    const int32_t valid = AddTest(path, {JuneReading(2, 8, 0)});
    // Opened again after AddTest, as the constructor does, before the new test is exported.
    study.Open(path);
    EffectiveExportOptions options = Options();
    // Switching this on adds a third section, t73. An empty section still gets its title, a count
    // of 0, its header and the closing empty line.
    options.AwakeOmitted = true;
    const Layout l;
    const std::vector<int> row = {1, 0, 120, 80, 70, 93, 8, 0, 6, 2, 2005, 0, 0, 0, 0};
    EXPECT_EQ(Export(options, valid), l.Title(69) + l.Count(1) + l.Header() + l.Row(row, "") + "\r\n" +
                                          l.Title(72) + l.Count(0) + l.Header() + "\r\n" + l.Title(73) +
                                          l.Count(0) + l.Header() + "\r\n");
}

TEST_F(TextExportTest, AReadingWithoutAPressureIsOmittedAsItsCountSays) {
    // Stored as valid with a diastolic 0: shown, counted and listed as status 2.
    const int32_t partial = AddTest(path, {JuneReading(2, 8, 0), JuneReading(2, 9, 0, 120, 0, 70)});
    study.Open(path);
    const Layout l;
    EXPECT_EQ(Export(Options(), partial),
              l.Title(69) + l.Count(1) + l.Header() +
                  l.Row({1, 0, 120, 80, 70, 93, 8, 0, 6, 2, 2005, 0, 0, 0, 0}, "") + "\r\n" + l.Title(72) +
                  l.Count(1) + l.Header() + l.Row({2, 0, 120, 0, 70, 40, 9, 0, 6, 2, 2005, 0, 0, 0, 2}, "") +
                  "\r\n");
}

TEST_F(TextExportTest, EveryLineEndsInCRLF) {
    EffectiveExportOptions all = Options();
    // Turns on every reading, configuration, statistics and demographics section through a member
    // pointer, so the check covers each kind of line.
    for (bool EffectiveExportOptions::*on :
         {&EffectiveExportOptions::AwakeEdited, &EffectiveExportOptions::AsleepEdited,
          &EffectiveExportOptions::AwakeOmitted, &EffectiveExportOptions::AsleepOmitted,
          &EffectiveExportOptions::Configuration, &EffectiveExportOptions::Statistics,
          &EffectiveExportOptions::Demographics})
        all.*on = true;
    const std::string bytes = Export(all);
    // More than 1000 bytes shows the sections were really written before their line ends are
    // checked.
    ASSERT_GT(bytes.size(), 1000u);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // An LF must follow a CR, and a CR must precede an LF; a lone one anywhere fails at its
        // index.
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << i;
        }
        if (bytes[i] == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << i;
        }
    }
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "\t\r\n\r\n");  // the demographics' weight, then the empty cell
}

TEST_F(TextExportTest, DemographicsFollowTheirHeadings) {
    {
        TQuelvinProPatientData patient = study.GetPatientData();
        patient.Name = "Doe, Jane";
        patient.ID = "A1";
        patient.Race = "r";
        patient.Gender = "F";
        patient.Birthday = "01/02/1960";
        patient.Height = "170";
        patient.Weight = "60";
        study.SetPatientData(patient);
    }
    EffectiveExportOptions options = Options();
    // Turns the reading tables off so the demographics stand alone.
    options.AllEdited = options.AllOmitted = false;
    options.Demographics = true;
    // All seven values are patient texts, height and weight included, so every cell is enclosed,
    // and the closing empty cell becomes "".
    options.QuoteStrings = true;
    EXPECT_EQ(Export(options),
              Line({"\"t138\"", "\"t139\"", "\"t140\"", "\"t141\"", "\"t142\"", "\"t143\"", "\"t144\""}) +
                  Line({"\"Doe, Jane\"", "\"A1\"", "\"r\"", "\"F\"", "\"01/02/1960\"", "\"170\"", "\"60\""}) +
                  "\"\"\r\n");
}

TEST_F(TextExportTest, ConfigurationBlockByMonitorGeneration) {
    EffectiveExportOptions options = Options();
    options.AllEdited = options.AllOmitted = false;
    // Only the configuration is on, so each export holds that block and the closing empty cell.
    options.Configuration = true;

    // A second-generation record with eight periods counted: one line for each.
    const int32_t merlo2 = AddTest(path, {JuneReading(3, 8, 0)}, {}, [](TQuelvinProFile& s) {
        using M2 = Merlo2ConfigOfs;
        // The output shows these as sleep at 22:00 and wake at 07:00, on the day-zero date
        // 12/30/1899.
        TMerlo2ConfigRec record = testsupport::Merlo2Config(7, 22);
        const uint8_t ends[8] = {0x03, 0x06, 0x09, 0x12, 0x15, 0x18, 0x21, 0x23};  // BCD hours
        // Each end hour is BCD, so 0x12 reads 12:00. Each period starts where the one before ends,
        // and the first starts at 23:00, where the last ends.
        for (uint8_t q = 0; q < 8; ++q) {
            record[M2::Schedule + M2::ScheduleEntrySize * q] = ends[q];
            record[M2::Schedule + M2::ScheduleEntrySize * q + 2] =
                q;  // 5, 10, 15, 20, 30, 45, 60, 90 minutes
        }
        s.SetMerlo2Config(record);
    });
    // An older-model record: nine limits, and two periods with their retries.
    const int32_t older = AddTest(path, {JuneReading(4, 8, 0)}, {}, [](TQuelvinProFile& s) {
        using KO = KestrelboxConfigOfs;
        // These come out as sleep at 23:00 and wake at 06:00 in the t131/t132 line.
        TKestrelboxConfigRec k = testsupport::KestrelboxConfig(6, 0, 23, 0);
        const uint8_t limits[9] = {150, 90, 30, 100, 50, 20, 60, 30, 10};
        for (std::size_t i = 0; i < 9; ++i) k[KO::Limits + i] = limits[i];
        k[KO::AmuType] = 1;
        // Each nibble becomes a two-digit part, so 0x12 reads "01.02" and 0x03 reads "00.03".
        k[KO::AmuSwVer] = 0x12;
        k[KO::AmuHwVer] = 0x03;
        k[KO::MaxPrs] = 250;
        k[KO::MinPrs] = 20;
        k[KO::PrsMod] = 1;
        k[KO::DeflRt] = 5;
        // The display switch set to 1 shows as t279 under t347, as Display does in the
        // first-generation layout.
        k[KO::DisplayOn] = 1;
        k[KO::QltOn] = 1;
        k[KO::NumPeriods] = 2;
        // A start hour and an interval for each period: 06:00 every 15 minutes, then 23:00 every
        // 30. Each period runs to the next one's start, and the last runs back to the first.
        k[KO::PeriodPairs] = 6;
        k[KO::PeriodPairs + 1] = 15;
        k[KO::PeriodPairs + 2] = 23;
        k[KO::PeriodPairs + 3] = 30;
        // One retry count per period, written as the last column.
        k[KO::NumRetry] = 2;
        k[KO::NumRetry + 1] = 1;
        s.SetKestrelboxConfig(k);
    });
    // A null callback leaves the test without any configuration record.
    const int32_t none = AddTest(path, {JuneReading(5, 8, 0)}, {}, nullptr);
    study.Open(path);

    EXPECT_EQ(Export(options, merlo2), Line({"t341"}) + Line({"t364"}) + Line({"t131", "t132"}) +
                                           Line({"12/30/1899 22:00", "12/30/1899 07:00"}) +
                                           Line({"t134", "t135", "t136"}) + Line({"23:00", "03:00", "5"}) +
                                           Line({"03:00", "06:00", "10"}) + Line({"06:00", "09:00", "15"}) +
                                           Line({"09:00", "12:00", "20"}) + Line({"12:00", "15:00", "30"}) +
                                           Line({"15:00", "18:00", "45"}) + Line({"18:00", "21:00", "60"}) +
                                           Line({"21:00", "23:00", "90"}) + "\r\n");
    EXPECT_EQ(Export(options, older),
              Line({"t341", "t121"}) + Line({"t362", "01.02/00.03"}) +
                  Line({"t122", "t123", "t124", "t125", "t126", "t127", "t128", "t129", "t130"}) +
                  Line({"150", "90", "30", "100", "50", "20", "60", "30", "10"}) +
                  Line({"t343", "t342", "t347", "t346", "t348", "t345", "t349", "t344"}) +
                  Line({"250", "20", "t279", "t280", "t279", "t281", "t282", "5"}) + Line({"t131", "t132"}) +
                  Line({"12/30/1899 23:00", "12/30/1899 06:00"}) + Line({"t133"}) + Line({"2"}) +
                  Line({"t134", "t135", "t136", "t137"}) + Line({"06:00", "23:00", "15", "2"}) +
                  Line({"23:00", "06:00", "30", "1"}) + "\r\n");
    // No configuration: the closing empty cell alone, quoted when texts are.
    EXPECT_EQ(Export(options, none), "\r\n");
    options.QuoteStrings = true;
    EXPECT_EQ(Export(options, none), "\"\"\r\n");
}

// No study is involved: WriteMerlo1Config writes straight from a filled TAMUConfig into the cells.
TEST_F(ExportTest, FirstGenerationConfigurationLayout) {
    TAMUConfig c;
    c.IsMerlo1 = true;
    c.FirmwareVersion = "2.10";
    c.MaxPressure = 280;
    c.Display = true;
    c.SleepTime = EncodeTime(22, 30, 0, 0);
    c.WakeTime = EncodeTime(6, 15, 0, 0);
    c.PeriodCount = 2;
    c.StartHour = {6, 22};
    c.StartMinute = {15, 30};
    c.EndHour = {22, 6};
    c.EndMinute = {30, 15};
    c.Interval = {15, 30};
    c.Retries = {2, 1};  // not part of this generation's layout
    // Tab delimiter, with neither texts nor numbers enclosed.
    ExportCells cells('\t', false, false);
    WriteMerlo1Config(cells, c, {});
    // The firmware text goes under t363 and the display switch as t279. Then come the sleep and
    // wake times, and each period's start, end and interval, with no retry column.
    EXPECT_EQ(cells.Bytes(),
              "t341\tt121\r\n"
              "t363\t2.10\r\n"
              "t343\tt347\r\n"
              "280\tt279\r\n"
              "t131\tt132\r\n"
              "12/30/1899 22:30\t12/30/1899 06:15\r\n"
              "t134\tt135\tt136\r\n"
              "06:15\t22:30\t15\r\n"
              "22:30\t06:15\t30\r\n");
}

TEST(ExportCellsTest, ReadingRowTakesTheRecordsFieldsInOrder) {
    // Day 7 at 14:05 gives day 7, hour 14, minute 5 and month 6. The mean pressure is (120 + 160)
    // / 3 = 93.3, written 93.
    TBPRec r = JuneReading(7, 14, 5, 120, 80, 70, bpsExcluded);
    r.Flags = 4;
    r.ErrorBits = 2;
    r.Condition = 1;
    r.Code = 3;
    // Only numbers are enclosed, so every value is quoted while the comment "note" is not.
    ExportCells cells(';', false, true);
    WriteReadingRow(cells, 12, r, "note");
    // The flags, error bits, condition and code set above appear in their columns, and the
    // excluded status shows as 1 just before the comment.
    EXPECT_EQ(cells.Bytes(),
              Line({"\"12\"", "\"4\"", "\"120\"", "\"80\"", "\"70\"", "\"93\"", "\"14\"", "\"5\"", "\"6\"",
                    "\"7\"", "\"2005\"", "\"2\"", "\"1\"", "\"3\"", "\"1\"", "note"},
                   ';'));
}

TEST(ExportCellsTest, DecimalCellsTakeTheSeparatorUnlessItIsTheDelimiter) {
    struct Case {
        char delimiter;
        bool quoteNumbers;
        std::string separator;
        std::string expected;
    };
    // 12.5 is written with two decimals, and each cell is followed by the delimiter. The separator
    // is used unless it equals the delimiter, in which case "." is written. Inside quotes, a comma
    // separator is kept even when the delimiter is a comma.
    for (const Case& c : {Case{'\t', false, ".", "12.50\t"}, Case{';', false, ",", "12,50;"},
                          Case{',', false, ",", "12.50,"}, Case{',', true, ",", "\"12,50\","}}) {
        FormatSettings format;
        format.DecimalSeparator = c.separator;
        ExportCells cells(c.delimiter, false, c.quoteNumbers, format);
        cells.Decimal(12.5);
        EXPECT_EQ(cells.Bytes(), c.expected) << c.delimiter << c.separator;
    }
}

}  // namespace
