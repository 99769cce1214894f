// The readings of a test decoded once per version of the study file: every query answers as it would from the
// file itself, damaged readings included; a write through any object on the file and another program's save
// make the next operation decode afresh, while one operation reads one version; and a walk in a version
// already decoded looks no reading up again.
#include "core/ini/AtomicFile.h"
#include "core/ini/IniDocument.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/HourlyAverages.h"
#include "core/stats/Statistics.h"
#include "core/studyfile/QuelvinProFile.h"

#include "support/ForkedChild.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

using namespace quelvin;
using testsupport::RunInChild;
using testsupport::TempDir;

namespace decodedtest {

// What one call gave: its value as text, or the type and message of what it raised.
std::string Outcome(const std::function<std::string()>& call) {
    try {
        return "value " + call();
    } catch (const std::exception& e) {
        return std::string("raised ") + typeid(e).name() + ": " + e.what();
    }
}

std::string Text(const std::optional<TBPRec>& rec) {
    if (!rec) return "none";
    return std::to_string(rec->Sys) + "/" + std::to_string(rec->Dia) + " " + std::to_string(rec->HR) + " " +
           std::to_string(rec->MAP) + " " + std::to_string(rec->Status) + " " + std::to_string(rec->Hour) +
           ":" + std::to_string(rec->Minute);
}

std::string Text(const TQuelvinBPStr& row) {
    return row.Number + "|" + row.Time + "|" + row.Date + "|" + row.Sys + "|" + row.Dia + "|" + row.HR + "|" +
           row.MAP + "|" + row.Error + "|" + row.Code + "|" + row.Comment;
}

// Everything a caller can ask of reading n, each answer or exception in turn, with the checksum reports made;
// `afresh`: with no decoded readings kept before each question.
std::vector<std::string> AnswersFor(TQuelvinProFile& file, int32_t n, bool afresh) {
    std::vector<std::string> answers;
    std::vector<int> reported;
    const TQuelvinProFile::ChecksumErrorEvent handler = file.OnChecksumError;
    if (handler)
        file.OnChecksumError = [&reported](TQuelvinProFile&, int record, uint8_t stored, uint8_t computed) {
            reported.insert(reported.end(), {record, stored, computed});
        };
    answers.push_back(Outcome([&] {
        if (afresh) file.ForgetDecodedReadings();
        return Text(file.ReadReading(n));
    }));
    answers.push_back(Outcome([&] {
        if (afresh) file.ForgetDecodedReadings();
        return Text(file.TryReadReading(n));
    }));
    answers.push_back(Outcome([&] {
        if (afresh) file.ForgetDecodedReadings();
        return std::to_string(file.GetReadingStatus(n));
    }));
    answers.push_back(Outcome([&] {
        if (afresh) file.ForgetDecodedReadings();
        return Text(file.GetReadingText(n));
    }));
    answers.push_back(Outcome([&] {
        if (afresh) file.ForgetDecodedReadings();
        return std::to_string(file.IsReadingAwake(n));
    }));
    answers.push_back(Outcome([&] {
        if (afresh) file.ForgetDecodedReadings();
        return std::to_string(file.IsFirstHourReading(n));
    }));
    answers.push_back(Outcome([&] {
        if (afresh) file.ForgetDecodedReadings();
        return std::to_string(file.GetReadingTime(n));
    }));
    std::string reports = "reported";
    for (const int r : reported) reports += " " + std::to_string(r);
    answers.push_back(reports);
    file.OnChecksumError = handler;
    return answers;
}

// Every walk over the test's readings, answered in turn.
std::vector<std::string> Walks(TQuelvinProFile& file, TConfigFile& settings) {
    std::vector<std::string> answers;
    answers.push_back(Outcome([&] { return std::to_string(file.CountReadings(false, true, true)); }));
    answers.push_back(Outcome([&] { return std::to_string(file.CountReadings(true, true, false)); }));
    for (int kind = qkAll; kind <= qkFirstHour; ++kind) {
        answers.push_back(Outcome([&] { return std::to_string(file.CountMeasurements(kind)); }));
        answers.push_back(Outcome([&] { return std::to_string(file.CountValidReadings(kind)); }));
    }
    answers.push_back(Outcome([&] { return std::to_string(file.GetMaxSys()); }));
    answers.push_back(Outcome([&] { return std::to_string(file.GetMinDia()); }));
    answers.push_back(Outcome([&] { return std::to_string(file.GetMinHR()); }));
    answers.push_back(Outcome([&] {
        TStatistics statistics(&file, &settings);
        TStatValues sys;
        statistics.GetSummary(svSys, scAll, sys);
        return std::to_string(statistics.RowCount()) + " " + std::to_string(sys.Mean) + " " +
               std::to_string(statistics.GetCategoryReadingCount(scAwake));
    }));
    answers.push_back(Outcome([&] {
        THourlyBin bin;
        THourlyAverages(file).GetAverage(8, 0, 60, bin);
        return std::to_string(bin.Count) + " " + std::to_string(bin.Sys);
    }));
    return answers;
}

class DecodedReadings : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("study.qvp");
        settings.Open(dir.file("quelcfg32.ini"));
        for (TQuelvinProFile* file : {&study, &other}) file->SetWriteGuard({});
        study.Open(path);
        {
            auto batch = study.Batch();
            study.SetMerlo2Config(testsupport::Merlo2Config(9, 22));
            std::vector<TBPRec> readings;
            for (int i = 0; i < 8; ++i)
                readings.push_back(
                    testsupport::ReadingAfterEight(15, i * 20, static_cast<uint16_t>(120 + i), 80));
            testsupport::WriteReadings(study, readings);
            study.SetTestBeginDate(testsupport::TimeOf(readings.front()));
            study.SetTestEndDate(testsupport::TimeOf(readings.back()));
        }
        other.Open(path);
    }

    // Readings looked up by any object on the study file since the counters were reset.
    uint64_t Lookups() { return study.GetIniFile()->Document().DocumentCounters().Lookups; }
    void ResetCounters() { study.GetIniFile()->Document().ResetDocumentCounters(); }
    void PutRaw(const std::string& key, const std::string& value) {
        study.GetIniFile()->WriteString("TEST 1", key, value);
    }

    TempDir dir{testsupport::MemoryTempBase()};
    std::string path;
    TConfigFile settings;
    TQuelvinProFile study;
    TQuelvinProFile other;  // a second object on the same file, as the comparison is
};

}  // namespace decodedtest

using namespace decodedtest;

// The same file asked through an object whose readings are decoded and kept (a walk went first) and through
// one that decodes nothing: every answer, exception and checksum report is the same, reading by reading,
// for good, damaged, missing and out-of-range readings, with and without a checksum handler.
TEST_F(DecodedReadings, KeptReadingsAnswerAsTheFileDoes) {
    study.SetReadingCount(12);
    PutRaw("2", "007850465D0A1E060F050000000053[0001]");  // checksum 53, computed 52
    PutRaw("3", "00795046C80805060F050000000100[0002]");  // another test's
    PutRaw("4", "00795046C80805060F0500");                // no tag
    PutRaw("5", "[0001]");                                // a tag alone
    PutRaw("6", "0079ZZ46C80805060F050000000100[0001]");  // no record
    PutRaw("C7", "a comment[0001]");
    PutRaw("13", "00795046C80805060F050000000100[0001]");  // beyond the count
    // reading 9 .. 12 have no key
    for (const bool handled : {false, true}) {
        SCOPED_TRACE(handled ? "with a checksum handler" : "without");
        const auto none = [](TQuelvinProFile&, int, uint8_t, uint8_t) {};
        study.OnChecksumError = handled ? TQuelvinProFile::ChecksumErrorEvent(none) : nullptr;
        other.OnChecksumError = study.OnChecksumError;
        ASSERT_NE(study.DecodedReadings(), nullptr);
        for (int32_t n = -1; n <= 14; ++n) {
            const std::vector<std::string> kept = AnswersFor(study, n, false);
            const std::vector<std::string> looked = AnswersFor(other, n, true);
            EXPECT_EQ(kept, looked) << "reading " << n;
        }
        const IniSnapshot operation = study.Snapshot();
        EXPECT_EQ(Walks(study, settings), Walks(other, settings));
    }
}

// A write through the object, through another object on the file, and a batch's writes, each seen by the
// next query; inside the batch, its writes not yet committed are seen too.
TEST_F(DecodedReadings, WritesThroughAnyObjectAreSeenByTheNextQuery) {
    ASSERT_EQ(study.GetMaxSys(), 127);
    ASSERT_EQ(study.CountValidReadings(qkAll), 8);

    TBPRec high = study.ReadReading(3);
    high.Sys = 190;
    study.WriteReading(3, high);
    EXPECT_EQ(study.GetMaxSys(), 190) << "a write through the object";
    EXPECT_EQ(study.ReadReading(3).Sys, 190);

    other.SetReadingStatus(5, bpsExcluded);
    EXPECT_EQ(study.CountValidReadings(qkAll), 7) << "a write through another object on the file";
    EXPECT_EQ(study.GetReadingStatus(5), bpsExcluded);

    {
        const IniBatch batch = study.Batch();
        study.SetReadingStatus(3, bpsExcluded);
        EXPECT_EQ(study.GetMaxSys(), 127) << "the batch's own write, not yet committed";
        EXPECT_EQ(study.CountValidReadings(qkAll), 6);
        other.SetReadingStatus(3, bpsValid);
        EXPECT_EQ(study.GetMaxSys(), 190) << "another object's write inside the batch";
    }
    EXPECT_EQ(study.GetMaxSys(), 190);
    EXPECT_EQ(TStatistics(&study, &settings).RowCount(), 7);

    study.SetTestNumber(2);
    EXPECT_EQ(study.CountValidReadings(qkAll), 0) << "another test";
    study.SetTestNumber(1);
    EXPECT_EQ(study.CountValidReadings(qkAll), 7);
}

// Another program's save between two operations is seen by the second, whether it walks or asks one
// reading; inside one operation every answer comes from the version it took.
TEST_F(DecodedReadings, AnotherProgramsSaveIsSeenBetweenOperationsNotWithinOne) {
    const std::string before = testsupport::readBytes(path);
    std::string changed = before;
    // Reading 1 becomes 150/80 (its checksum with it) and the count 1.
    TBPRec one = study.ReadReading(1);
    {
        TQuelvinProFile maker;
        maker.SetWriteGuard({});
        const std::string copy = dir.write("changed.qvp", before);
        maker.Open(copy);
        one.Sys = 150;
        maker.WriteReading(1, one);
        maker.SetReadingCount(1);
        changed = testsupport::readBytes(copy);
    }
    const auto saveElsewhere = [&](const std::string& bytes) {
        return RunInChild([&] {
            WriteFileAtomically(path, bytes);
            return 0;
        });
    };

    ASSERT_EQ(study.GetMaxSys(), 127);  // decoded and kept
    ASSERT_TRUE(saveElsewhere(changed));
    EXPECT_EQ(study.ReadReading(1).Sys, 150) << "one reading asked outside any operation";
    EXPECT_EQ(study.GetMaxSys(), 150);
    EXPECT_EQ(TStatistics(&study, &settings).RowCount(), 1);

    {
        const IniSnapshot operation = study.Snapshot();
        EXPECT_EQ(study.CountMeasurements(qkAll), 1);
        ASSERT_TRUE(saveElsewhere(before));
        EXPECT_EQ(study.ReadReading(1).Sys, 150) << "the operation's version";
        EXPECT_EQ(study.GetMaxSys(), 150);
        EXPECT_EQ(TStatistics(&study, &settings).RowCount(), 1);
        EXPECT_EQ(study.GetReadingStatus(8), 0) << "no reading 8 in the operation's version";
    }
    EXPECT_EQ(study.GetMaxSys(), 127) << "the next operation";
    EXPECT_EQ(study.ReadReading(8).Sys, 127);
}

// One version is decoded once: a walk after another, the statistics after the queries, and each reading
// asked alone afterwards look no reading up again; a write makes the next walk decode afresh, once.
TEST_F(DecodedReadings, AVersionIsDecodedOnce) {
    constexpr int kCount = 60;
    {
        auto batch = study.Batch();
        std::vector<TBPRec> readings;
        for (int i = 0; i < kCount; ++i)
            readings.push_back(testsupport::ReadingAfterEight(15, i * 5, 120, 80));
        testsupport::WriteReadings(study, readings);
    }
    const IniSnapshot operation = study.Snapshot();
    ResetCounters();
    study.CountReadings(false, true, true);
    const uint64_t first = Lookups();
    EXPECT_GE(first, uint64_t{kCount}) << "each reading looked up once";
    ResetCounters();
    study.GetMaxSys();
    study.CountValidReadings(qkFirstHour);
    TStatistics statistics(&study, &settings);
    THourlyAverages hourly(study);
    for (int32_t n = 1; n <= kCount; ++n) {
        study.ReadReading(n);
        study.IsReadingAwake(n);
        study.GetReadingText(n);  // its comment is looked up
    }
    EXPECT_LT(Lookups(), uint64_t{2 * kCount}) << "no reading looked up again";

    study.SetReadingStatus(2, bpsExcluded);
    ResetCounters();
    study.GetMaxSys();
    study.GetMinDia();
    EXPECT_LE(Lookups(), first + 2) << "decoded once after the write";
}

// The readings with a comment key are those whose comment a lookup finds: any case of "C", the number as
// the readings are written (no leading zero, no sign), within the count; every other reading's comment is
// empty, so a walk needs no lookup for it.
TEST_F(DecodedReadings, CommentedReadingsAreThoseWhoseCommentALookupFinds) {
    study.SetReadingComment(1, "Stairs");
    PutRaw("c3", "lower case[0001]");
    PutRaw("C05", "leading zero[0001]");
    PutRaw("C-6", "a sign[0001]");
    PutRaw("C7", "[0001]");  // stored empty
    PutRaw("Cx", "no number[0001]");
    PutRaw("C9", "beyond the count[0001]");
    PutRaw("C", "no number at all[0001]");
    EXPECT_EQ(study.CommentedReadingNumbers(), (std::vector<int32_t>{1, 3, 7}));
    for (int32_t n = 1; n <= study.GetReadingCount(); ++n) {
        if (n == 1 || n == 3 || n == 7) continue;
        EXPECT_EQ(study.GetReadingComment(n), "") << n;
    }
    EXPECT_EQ(study.GetReadingComment(3), "lower case");
    TQuelvinProFile closed;
    EXPECT_TRUE(closed.CommentedReadingNumbers().empty());
}
