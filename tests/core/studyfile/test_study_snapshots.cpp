// One look at the study file per operation: another program's save is seen by the next operation, an
// operation reads one version of the file even when another program commits in the middle, and opening a
// study checks its CRC against the bytes it parsed.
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

#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using namespace quelvin;
using testsupport::RunInChild;
using testsupport::TempDir;

namespace {

// Test 1 of `count` readings of systolic `sys` from 08:10 on, 10 minutes apart, saved as a download saves it
// (with the file's CRC).
std::string StudyBytes(const TempDir& dir, const std::string& name, int count, uint16_t sys) {
    const std::string path = dir.file(name);
    TQuelvinProFile maker;
    maker.SetWriteGuard({});
    maker.Open(path);
    testsupport::SaveDownload(maker, path, count,
                              [sys](int i) { return testsupport::ReadingAfterEight(14, i * 10, sys, 80); });
    maker.Open("");
    return testsupport::readBytes(path);
}

class StudySnapshots : public ::testing::Test {
protected:
    void SetUp() override {
        first = StudyBytes(dir, "first.qvp", 6, 120);
        second = StudyBytes(dir, "second.qvp", 9, 150);
        path = dir.write("study.qvp", first);
        settings.Open(dir.file("quelcfg32.ini"));
        study.SetWriteGuard({});
        study.Open(path);
        study.SetTestNumber(1);
    }

    // Another program saves the second version: a new file renamed over the study, as every saver does.
    bool SaveSecondElsewhere() {
        return RunInChild([this] {
            WriteFileAtomically(path, second);
            return 0;
        });
    }

    static bool AllSys(const TStatistics& statistics, int32_t sys) {
        for (const TStatRow& row : statistics.Rows())
            if (row.Sys != sys) return false;
        return true;
    }

    TempDir dir{testsupport::MemoryTempBase()};  // many saves: their flushes must not measure the disk
    std::string first, second, path;
    TConfigFile settings;
    TQuelvinProFile study;
};

}  // namespace

TEST_F(StudySnapshots, AnotherProgramsSaveIsSeenByTheNextOperation) {
    const TStatistics before(&study, &settings);
    EXPECT_EQ(before.RowCount(), 6);
    ASSERT_TRUE(SaveSecondElsewhere());
    const TStatistics after(&study, &settings);
    EXPECT_EQ(after.RowCount(), 9);
    EXPECT_TRUE(AllSys(after, 150));
    THourlyBin bin;
    THourlyAverages(study).GetAverage(9, 0, 60, bin);
    EXPECT_EQ(bin.Count, 4) << "09:00 to 09:30 of the new version";
}

TEST_F(StudySnapshots, OneOperationReadsOneVersionWhileAnotherProgramSavesInTheMiddle) {
    // The save falls between the statistics' second and third reading.
    bool saved = false;
    ReadingPeriods periods;
    periods.IsAwake = [&](int32_t n) {
        if (n == 2 && !saved) saved = SaveSecondElsewhere();
        return true;
    };
    const TStatistics during(&study, &settings, periods);
    ASSERT_TRUE(saved);
    EXPECT_EQ(during.RowCount(), 6);
    EXPECT_TRUE(AllSys(during, 120)) << "no reading of the new version among the old";
    EXPECT_EQ(TStatistics(&study, &settings).RowCount(), 9) << "the next operation sees the save";
}

TEST_F(StudySnapshots, AnOpenInsideAnOperationReadsItsVersionWithoutACrcError) {
    // The main window's showing opens the comparison on the shown file: after another program's save, both
    // read the version the showing took, and the CRC check compares that version's stored and computed CRC.
    {
        const IniSnapshot showing = study.Snapshot();
        EXPECT_EQ(study.GetReadingCount(), 6);
        ASSERT_TRUE(SaveSecondElsewhere());
        TQuelvinProFile comparison;
        EXPECT_NO_THROW(comparison.Open(path));
        EXPECT_EQ(comparison.GetReadingCount(), 6);
        EXPECT_EQ(study.ReadReading(3).Sys, 120);
    }
    EXPECT_EQ(study.GetReadingCount(), 9);
    EXPECT_EQ(study.ReadReading(3).Sys, 150);
}

TEST_F(StudySnapshots, OpeningNeverTakesAnotherProgramsCommitsForDamage) {
    // Another program saves one version after the other while this one opens the file afresh each time
    // (no object holds its document in between, so each open reads it): the stored and the computed CRC
    // come from one read, whichever version it caught.
    study.Open("");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            for (int k = 0; k < 300; ++k) WriteFileAtomically(path, k % 2 == 0 ? second : first);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int opens = 0, failures = 0, status = 0;
    std::string failure;
    for (;;) {
        const bool ended = ::waitpid(child, &status, WNOHANG) == child;
        TQuelvinProFile reader;
        try {
            reader.Open(path);
            const int32_t count = reader.GetReadingCount();
            if (count != 6 && count != 9) throw std::runtime_error("count " + std::to_string(count));
        } catch (const std::exception& e) {
            ++failures;
            failure = e.what();
        }
        ++opens;
        if (ended) break;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failures, 0) << failure << " (" << opens << " opens)";
}

TEST_F(StudySnapshots, OpeningFindsDamageDoneByAnotherProgramSinceTheLastRead) {
    // The document still holds the sound version; the open reads the damaged one and checks its own bytes.
    std::string damaged = first;
    damaged.replace(damaged.find("Count=6"), 7, "Count=5");
    ASSERT_TRUE(RunInChild([&] {
        WriteFileAtomically(path, damaged);
        return 0;
    }));
    TQuelvinProFile again;
    EXPECT_THROW(again.Open(path), ECRCError);
    EXPECT_EQ(again.GetReadingCount(), 5) << "the file stays open on what it holds";
}

// Another program that writes the study in place, a value first and the file's CRC after it, rather than
// through a new file: a reader can catch it in between. The operation's snapshot holds that version; the open
// inside it finds the CRCs differ and reads the file again when it has changed since, and calls it damaged
// only when it has not.
TEST_F(StudySnapshots, AVersionCaughtMidWriteIsReadAgainWhenTheFileChangedSince) {
    std::string caught = first;
    caught.replace(caught.find("Count=6"), 7, "Count=5");
    const auto writeInPlace = [this](const std::string& bytes) {
        return RunInChild([&] {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << bytes;
            return out.flush() ? 0 : 1;
        });
    };
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "the writer finished" : "the writer never finished");
        ASSERT_TRUE(writeInPlace(caught));
        const IniSnapshot operation = study.Snapshot();  // takes the version caught mid-write
        ASSERT_EQ(study.GetReadingCount(), 5);
        if (finished) {
            ASSERT_TRUE(writeInPlace(second));
        }
        TQuelvinProFile reader;
        if (finished) {
            EXPECT_NO_THROW(reader.Open(path));
            EXPECT_EQ(reader.GetReadingCount(), 9);
        } else {
            EXPECT_THROW(reader.Open(path), ECRCError);
        }
    }
}

TEST_F(StudySnapshots, AnOperationThatOpensTheFileKeepsTheOpensLook) {
    study.Open("");
    TQuelvinProFile reader;
    {
        const IniSnapshot operation = reader.OpenWithSnapshot(path);
        IniDocument& document = reader.GetIniFile()->Document();
        document.ResetDocumentCounters();
        EXPECT_EQ(reader.GetSparsePatientData().TestCount, 1);
        EXPECT_EQ(reader.GetReadingCount(), 6);
        EXPECT_EQ(document.DocumentCounters().FileLooks, 0u);
        ASSERT_TRUE(SaveSecondElsewhere());
        EXPECT_EQ(reader.GetReadingCount(), 6) << "the version the open checked";
    }
    EXPECT_EQ(reader.GetReadingCount(), 9);
}
