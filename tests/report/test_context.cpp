// The headless report context over a study file: what it answers for the report, that a report run never
// writes the study nor touches the program's classifier, and that a test that cannot be read stops the run
// before anything is shown.

#include "FrameFixture.h"

#include "core/ini/IniDocument.h"
#include "core/ini/NewIniFile.h"
#include "core/stats/BPClassifier.h"
#include "core/studyfile/StudyFileErrors.h"
#include "core/text/DateTime.h"
#include "graphs/model/TimeGraph.h"

#include <filesystem>

namespace frametest {
namespace {

// Reads the whole study file as raw bytes, so a later comparison catches any change to it, not
// just changes to the values it holds.
std::string Bytes(const std::string& path) {
    return testsupport::readBytes(path);
}

// Fault: the report's graph of a test without readings kept the readings of the test shown before.
TEST_F(FrameTest, TheGraphOfATestWithoutReadingsHasNoReadings) {
    AddTest(3);
    const int withReadings = AddTest(30, 5);
    const int without = AddTest(0, 7);
    // One graph is reused for both fills. The second fill, from a test without readings, must
    // clear the 30 readings the first fill left, so the count drops to 0.
    TTimeGraph graph;
    MakeContext(withReadings).FillReadingsGraph(graph);
    EXPECT_EQ(graph.ReadingCount(), 30);
    MakeContext(without).FillReadingsGraph(graph);
    EXPECT_EQ(graph.ReadingCount(), 0);
}

TEST_F(FrameTest, ARunWritesNothingAndLeavesTheProgramsClassifierAlone) {
    AddTest(40);
    // The settings ask for guideline 2 while the program's global classifier is set to 1, 0.25 and
    // no white coat. After the run the report's classifier reads 2 and the global one keeps all
    // three values, so the context builds its own classifier.
    settings.SetBPInterpGuideline(2);
    BPClassifier.Guideline = 1;
    BPClassifier.AwakeStart = 0.25;
    BPClassifier.WhiteCoatEnabled = false;
    // The byte and commit snapshots are taken before the builder is made, so a write during
    // construction shows as well as one during generation.
    const std::string before = Bytes(studyPath);
    const IniDocument::Counters counters = IniDocument::ProcessCounters();

    TReportBuilder& b = MakeBuilder(1);
    ReportSections sections;
    // The summary section asks the context's classifier for its interpretation, so the run really
    // uses that classifier.
    sections[rsSummary] = [](TReportBuilder& rb, ReportWriter& w) {
        rb.StartSection(w);
        std::string text;
        rb.Context().Classifier().GetInterpretation(text);
        rb.PrintBulletText(w, text, rb.Page.LeftTextPos, rb.Page.RightTextPos);
        rb.PrintBlocks(w, SummaryTypeBlocks(0).SummaryPage);
    };
    Generate(FormatWithPages({1}), sections);
    EXPECT_EQ(b.Context().Classifier().Guideline, 2);

    EXPECT_EQ(IniDocument::ProcessCounters().Commits, counters.Commits);
    EXPECT_EQ(Bytes(studyPath), before);
    EXPECT_EQ(BPClassifier.Guideline, 1);
    EXPECT_EQ(BPClassifier.AwakeStart, 0.25);
    EXPECT_FALSE(BPClassifier.WhiteCoatEnabled);

    // The study is open for reading only.
    EXPECT_THROW(context->Study().SetReadingStatus(1, 1), EStudyReadOnly);
    // The refused write is checked against the file too: it must throw before any byte reaches
    // disk.
    EXPECT_EQ(Bytes(studyPath), before);
}

TEST_F(FrameTest, AReadingThatCannotBeReadStopsTheRunBeforeAnyStatus) {
    const int test = AddTest(5);
    EditTest(test, [](TQuelvinProFile& file) {
        TNewINIFile& ini = *file.GetIniFile();
        const std::string section = "TEST " + std::to_string(file.TestNumber());
        std::string hex = ini.ReadTaggedString(section, "3", "");
        // Swapping the last hex digit between '0' and '1' changes the stored value whatever it
        // held, so the stored checksum no longer matches.
        hex.back() = hex.back() == '0' ? '1' : '0';  // wrong checksum
        ini.WriteTaggedString(section, "3", hex);
    });
    TReportBuilder& b = MakeBuilder(test);
    const TReportFormat format = FormatWithPages({1, 2});
    b.SetReportFormat(&format);
    // The checksum error leaves GenerateReport before any page starts, so no document is kept and
    // the status saw no call at all, not even a show.
    EXPECT_THROW(b.GenerateReport(), EChecksumError);
    EXPECT_EQ(b.Document(), nullptr);
    EXPECT_TRUE(status.calls.empty());
}

TEST_F(FrameTest, TheContextAnswersFromTheStudyAndTheSettings) {
    AddTest(40);
    AddTest(30, 6);
    settings.SetBPInterpGuideline(1);
    settings.SetEnableWhiteCoatAnalysis(true);
    settings.SetHourlyAvgSys(false);
    settings.SetHourlyAvgHrt(true);
    settings.SetHourlyAvgPrp(true);

    StudyReportContext& c = MakeContext(1);
    TBPClassifier& classifier = c.Classifier();
    EXPECT_EQ(classifier.Guideline, 1);
    EXPECT_TRUE(classifier.WhiteCoatEnabled);
    EXPECT_DOUBLE_EQ(classifier.AwakeStart, EncodeTime(7, 0, 0, 0));
    EXPECT_DOUBLE_EQ(classifier.AsleepStart, EncodeTime(22, 0, 0, 0));
    TStatValues awake;
    c.Statistics().GetSummary(svSys, scAwake, awake);
    EXPECT_GT(awake.Count, 0);
    // The classifier's mean at index 2 equals the statistics' awake systolic mean, so both read
    // the same readings.
    EXPECT_DOUBLE_EQ(classifier.GetMean(2), awake.Mean);
    EXPECT_EQ(classifier.GetAwakeCount(), c.Statistics().CountAwakeRows(0));
    // Its texts are the language library's.
    EXPECT_EQ(classifier.OptimalWord, Tok("T453"));

    // Systolic is turned off and heart rate and PRP on, which leaves diastolic, heart rate and
    // PRP.
    EXPECT_EQ(c.GetAvgGraphLines(), (TAvgGraph{agDia, agHrt, agPRP}));
    EXPECT_EQ(c.GetMonitorModelText(), Tok("T383"));
    EXPECT_EQ(c.GetCompareMode(), cmHourlyAverages);
    EXPECT_EQ(c.PixelsPerInch(), 96);
    // Titles are checked only on their first five characters, as a prefix (rfind from position 0
    // returns 0).
    EXPECT_EQ(c.HourlyTable(cmHourlyAverages).Title.rfind(Tok("T389").substr(0, 5), 0), 0u);
    const ReportSpan span = c.VisibleSpan();
    EXPECT_DOUBLE_EQ(span.Start, c.Study().GetTestBeginDate());
    EXPECT_GE(span.End - span.Start, 0.5);

    StudyReportOptions compared;
    compared.ComparisonTest = 2;
    compared.CompareMode = cmDifference;
    // A second context opens test 2 next to test 1 in difference mode; the both-studies table then
    // takes the comparison title.
    StudyReportContext& both = MakeContext(1, compared);
    EXPECT_EQ(both.GetCompareMode(), cmDifference);
    EXPECT_EQ(both.ComparisonStudy()->TestNumber(), 2);
    EXPECT_EQ(both.HourlyTable(cmBothStudies).Title.rfind(Tok("T388").substr(0, 5), 0), 0u);
}

// A test without a configuration record falls back to the settings' night, as in the program.
TEST_F(FrameTest, ATestWithoutARecordTakesTheSettingsNight) {
    const int test = AddTest(5);
    EditTest(test, [](TQuelvinProFile& file) {
        file.GetIniFile()->DeleteKey("TEST " + std::to_string(file.TestNumber()), "Merlo2Config");
    });
    TNewINIFile& ini = settings.the_file();
    // The night 21 to 5 wraps over midnight: waking at 5:00 and asleep from 21:00 come from the
    // settings, not the deleted record.
    ini.WriteInteger("Defaults", "Sleep From Hour", 21);
    ini.WriteInteger("Defaults", "Sleep To Hour", 5);
    StudyReportContext& c = MakeContext(test);
    EXPECT_DOUBLE_EQ(c.Study().GetWakeTime(), EncodeTime(5, 0, 0, 0));
    EXPECT_DOUBLE_EQ(c.Classifier().AsleepStart, EncodeTime(21, 0, 0, 0));
}

TEST_F(FrameTest, AMissingFileOrTestIsRefused) {
    AddTest(3);
    // Only test 1 exists, so test 2 is refused. With the file moved away even test 1 fails, and
    // the context does not create a new file at the old path.
    EXPECT_THROW(MakeContext(2), Exception);
    std::filesystem::rename(studyPath, studyPath + ".moved");
    EXPECT_THROW(MakeContext(1), Exception);
    EXPECT_FALSE(std::filesystem::exists(studyPath));
}

}  // namespace
}  // namespace frametest
