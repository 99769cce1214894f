// The one lease rule of the main window's study: StudyAccess takes, hands over and frees the leases, and the
// study objects write only to a file it holds a valid lease on. A forked child plays the other program.
#include "clinic/study/StudyAccess.h"
#include "core/ini/AtomicFile.h"
#include "core/ini/IniDocument.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/FileLease.h"
#include "core/studyfile/QuelvinProFile.h"

#include "clinic/study/StudyAccessFixture.h"
#include "support/LeaseHeldElsewhere.h"
#include "support/StudyBuilder.h"
#include "support/StudyTags.h"
#include "support/TempDir.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace quelvin;
using testsupport::LeaseHeldElsewhere;
using testsupport::readBytes;

using testsupport::StudyAccessTest;

namespace {

TEST_F(StudyAccessTest, AFreeFileOpensUnderItsLeaseAndCloseFreesIt) {
    const std::string a = MakeStudy("a.qvp");
    ASSERT_EQ(TheStudyAccess().OpenForEdit(a, 2), StudyAccess::OpenResult::Opened);
    EXPECT_EQ(StudyFile().FileName(), a);
    EXPECT_EQ(StudyFile().TestNumber(), 2);
    EXPECT_TRUE(Exists(LockOf("a.qvp")));
    EXPECT_TRUE(TheStudyAccess().CanWrite());
    EXPECT_NO_THROW(WriteSomething(StudyFile()));
    EXPECT_EQ(StudyFile().GetReadingComment(1), "edited");

    ComparisonStudyFile().Open(a);
    TheStudyAccess().Close();
    EXPECT_FALSE(StudyFile().IsOpen());
    EXPECT_FALSE(ComparisonStudyFile().IsOpen());
    EXPECT_EQ(TFileLease::Current(), nullptr);
    EXPECT_FALSE(Exists(LockOf("a.qvp")));
    EXPECT_FALSE(TheStudyAccess().CanWrite());
}

TEST_F(StudyAccessTest, AFileAnotherProgramHoldsIsInUseAndNothingChanges) {
    const std::string a = MakeStudy("a.qvp");
    const std::string b = MakeStudy("b.qvp");
    ASSERT_EQ(TheStudyAccess().OpenForEdit(a, 1), StudyAccess::OpenResult::Opened);
    LeaseHeldElsewhere other(b);
    ASSERT_TRUE(other.Held());
    const std::string bytes = readBytes(b);

    EXPECT_EQ(TheStudyAccess().OpenForEdit(b, 1), StudyAccess::OpenResult::InUse);
    EXPECT_EQ(StudyFile().FileName(), a);
    EXPECT_TRUE(Exists(LockOf("a.qvp"))) << "the shown study keeps its lease";
    EXPECT_TRUE(TheStudyAccess().CanWrite());
    EXPECT_FALSE(TheStudyAccess().MayWrite(b));
    EXPECT_EQ(readBytes(b), bytes);

    // A claim of it fails the same way, and writes to it stay refused.
    PendingLease claim = TheStudyAccess().Claim(b);
    EXPECT_FALSE(claim.Valid());
    EXPECT_FALSE(TheStudyAccess().MayWrite(b));
    TQuelvinProFile writer;
    writer.Open(b);
    EXPECT_THROW(WriteSomething(writer), EStudyReadOnly);
    EXPECT_EQ(readBytes(b), bytes);
}

TEST_F(StudyAccessTest, OpeningAnotherFileHandsTheLeaseOver) {
    const std::string a = MakeStudy("a.qvp");
    const std::string b = MakeStudy("b.qvp");
    ASSERT_EQ(TheStudyAccess().OpenForEdit(a, 1), StudyAccess::OpenResult::Opened);
    ASSERT_EQ(TheStudyAccess().OpenForEdit(b, 1), StudyAccess::OpenResult::Opened);
    EXPECT_EQ(LockFiles(), std::vector<std::string>{"b.qvp.lease"});
    EXPECT_EQ(StudyFile().FileName(), b);
    EXPECT_FALSE(TheStudyAccess().MayWrite(a));
    EXPECT_TRUE(TheStudyAccess().MayWrite(b));
}

TEST_F(StudyAccessTest, OpeningTheOpenFileAgainReopensItUnderTheSameLease) {
    const std::string a = MakeStudy("a.qvp");
    ASSERT_EQ(TheStudyAccess().OpenForEdit(a, 1), StudyAccess::OpenResult::Opened);
    const TFileLease* lease = TFileLease::Current();
    // Under another of its names too.
    const std::string alias = (dir.path() / "." / "a.qvp").string();
    ASSERT_EQ(TheStudyAccess().OpenForEdit(alias, 2), StudyAccess::OpenResult::Opened);
    EXPECT_EQ(TFileLease::Current(), lease);
    EXPECT_EQ(LockFiles(), std::vector<std::string>{"a.qvp.lease"});
    EXPECT_EQ(StudyFile().TestNumber(), 2);
    EXPECT_TRUE(TheStudyAccess().CanWrite());
}

// An open that fails leaves nothing behind: no lease, no lock file, neither study object open, whether the
// file was new, the one already held, or opened without a lease.
TEST_F(StudyAccessTest, AFailedOpenKeepsNoLeaseAndNoHalfOpenStudy) {
    const std::string a = MakeStudy("a.qvp");
    const std::string b = MakeStudy("b.qvp");
    {
        TQuelvinProFile spoiler;
        spoiler.SetWriteGuard({});
        spoiler.Open(b);
        spoiler.SetReadingComment(1, "changed after the CRC");
    }
    // A test number is no longer a way to fail (it gives the last test: below).
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"another file with a wrong CRC", [&] { TheStudyAccess().OpenForEdit(b, 1); }},
        {"another file with a wrong CRC and a test number naming none",
         [&] { TheStudyAccess().OpenForEdit(b, -1); }},
        {"read-only with a wrong CRC", [&] { TheStudyAccess().OpenReadOnly(b, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(TheStudyAccess().OpenForEdit(a, 1), StudyAccess::OpenResult::Opened);
        ComparisonStudyFile().Open(a);
        EXPECT_THROW(c.open(), ECRCError);
        EXPECT_FALSE(StudyFile().IsOpen());
        EXPECT_FALSE(ComparisonStudyFile().IsOpen());
        EXPECT_EQ(TFileLease::Current(), nullptr);
        EXPECT_TRUE(LockFiles().empty());
        EXPECT_FALSE(TheStudyAccess().CanWrite());
        EXPECT_FALSE(TheStudyAccess().MayWrite(a));
    }
    // The file itself is free again.
    EXPECT_EQ(TheStudyAccess().OpenForEdit(a, 2), StudyAccess::OpenResult::Opened);
}

// Every open with a test number follows one rule: the test when it exists, else the last test of the file;
// the held file, another file and a read-only open alike.
TEST_F(StudyAccessTest, ATestNumberNamingNoTestOpensTheLastTest) {
    const std::string a = MakeStudy("a.qvp");
    const std::string b = MakeStudy("b.qvp");
    struct Case {
        const char* what;
        std::function<StudyAccess::OpenResult()> open;
        int32_t test;
    };
    const Case cases[] = {
        {"the test asked", [&] { return TheStudyAccess().OpenForEdit(a, 1); }, 1},
        {"the held file, 0", [&] { return TheStudyAccess().OpenForEdit(a, 0); }, 2},
        {"another file, -1", [&] { return TheStudyAccess().OpenForEdit(b, -1); }, 2},
        {"another file, past the last", [&] { return TheStudyAccess().OpenForEdit(a, 7); }, 2},
        {"past 9999", [&] { return TheStudyAccess().OpenForEdit(b, 10000); }, 2},
        {"read-only, past the last",
         [&] {
             TheStudyAccess().OpenReadOnly(a, 3);
             return StudyAccess::OpenResult::Opened;
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.open(), StudyAccess::OpenResult::Opened);
        EXPECT_TRUE(StudyFile().IsOpen());
        EXPECT_EQ(StudyFile().TestNumber(), c.test);
        EXPECT_EQ(StudyFile().GetReadingCount(), 3) << "the test's own readings";
    }
}

// The test is chosen in the file being opened, never in the one shown before: a study whose later test
// has a damaged "Count" (shown on a test before it) neither stops the next open nor chooses its test.
TEST_F(StudyAccessTest, TheTestIsChosenInTheFileOpenedNotInTheOneBefore) {
    const std::string damaged = MakeStudy("damaged.qvp");
    {
        TQuelvinProFile writer;
        writer.SetWriteGuard({});
        writer.Open(damaged);
        writer.GetIniFile()->WriteString("TEST 3", "Count", "5" + testsupport::Tag(2));
        writer.WriteFileCRC(0);
    }
    const std::string b = MakeStudy("b.qvp");
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"for edit", [&] { ASSERT_EQ(TheStudyAccess().OpenForEdit(b, 9), StudyAccess::OpenResult::Opened); }},
        {"read-only", [&] { TheStudyAccess().OpenReadOnly(b, 9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(TheStudyAccess().OpenForEdit(damaged, 1), StudyAccess::OpenResult::Opened);
        EXPECT_NO_THROW(c.open());
        EXPECT_TRUE(StudyFile().IsOpen());
        EXPECT_EQ(StudyFile().FileName(), b);
        EXPECT_EQ(StudyFile().TestNumber(), 2) << "the last test of the file opened";
    }
}

TEST_F(StudyAccessTest, AReadOnlyFileOpensForReadingOnly) {
    const std::string a = MakeStudy("a.qvp");
    ASSERT_EQ(::chmod(a.c_str(), 0444), 0);
    const std::string bytes = readBytes(a);
    ASSERT_EQ(TheStudyAccess().OpenForEdit(a, 1), StudyAccess::OpenResult::Opened);
    EXPECT_EQ(StudyFile().GetReadingCount(), 3);
    EXPECT_FALSE(TheStudyAccess().CanWrite());
    EXPECT_THROW(WriteSomething(StudyFile()), EStudyReadOnly);

    // Past the guard, the writer itself refuses the file.
    try {
        WriteFileAtomically(a, "replaced");
        ADD_FAILURE() << "the read-only file was replaced";
    } catch (const EFileWriteError& error) {
        EXPECT_EQ(error.Errno, EACCES);
    }
    try {
        StudyFile().GetIniFile()->WriteString("Header", "Direct", "1");
        ADD_FAILURE() << "the read-only file was written";
    } catch (const EIniFileException& error) {
        EXPECT_EQ(error.Errno, EACCES);
    }
    EXPECT_EQ(readBytes(a), bytes);
    ASSERT_EQ(::chmod(a.c_str(), 0644), 0);
}

TEST_F(StudyAccessTest, WithoutALeaseAndThroughTheComparisonEveryWriteIsRefused) {
    const std::string a = MakeStudy("a.qvp");
    const std::string b = MakeStudy("b.qvp");
    const std::string bytesA = readBytes(a);
    const std::string bytesB = readBytes(b);

    // Opened with no lease at all.
    StudyFile().Open(a);
    EXPECT_FALSE(TheStudyAccess().CanWrite());
    EXPECT_THROW(WriteSomething(StudyFile()), EStudyReadOnly);
    EXPECT_THROW(StudyFile().WriteFileCRC(0), EStudyReadOnly);

    // Opened read-only while another file is leased: the lease of the other file does not count, and it is
    // freed, since the study it kept is no longer shown.
    ASSERT_EQ(TheStudyAccess().OpenForEdit(b, 1), StudyAccess::OpenResult::Opened);
    TheStudyAccess().OpenReadOnly(a, 2);
    EXPECT_EQ(StudyFile().FileName(), a);
    EXPECT_EQ(StudyFile().TestNumber(), 2);
    EXPECT_EQ(TFileLease::Current(), nullptr);
    EXPECT_TRUE(LockFiles().empty());
    EXPECT_THROW(StudyFile().SetPatientData(StudyFile().GetPatientData()), EStudyReadOnly);

    // The comparison never writes, even to the leased file.
    ASSERT_EQ(TheStudyAccess().OpenForEdit(b, 1), StudyAccess::OpenResult::Opened);
    ComparisonStudyFile().Open(b);
    EXPECT_THROW(WriteSomething(ComparisonStudyFile()), EStudyReadOnly);
    EXPECT_THROW(ComparisonStudyFile().SetReadingStatus(1, 2), EStudyReadOnly);

    EXPECT_EQ(readBytes(a), bytesA);
    EXPECT_EQ(readBytes(b), bytesB);
}

TEST_F(StudyAccessTest, AClaimOfTheOpenStudysOwnFileIsValidAtOnce) {
    const std::string a = MakeStudy("a.qvp");
    ASSERT_EQ(TheStudyAccess().OpenForEdit(a, 1), StudyAccess::OpenResult::Opened);
    const TFileLease* lease = TFileLease::Current();
    {
        PendingLease claim = TheStudyAccess().Claim(a);
        EXPECT_TRUE(claim.Valid());
        EXPECT_EQ(LockFiles(), std::vector<std::string>{"a.qvp.lease"});
        claim.Commit();
        EXPECT_EQ(TFileLease::Current(), lease);
    }
    // The claim's end leaves the current lease alone.
    EXPECT_EQ(TFileLease::Current(), lease);
    EXPECT_TRUE(Exists(LockOf("a.qvp")));
    EXPECT_TRUE(TheStudyAccess().CanWrite());
}

TEST_F(StudyAccessTest, AClaimLetsWritesThroughUntilItEndsUncommitted) {
    const std::string a = MakeStudy("a.qvp");
    const std::string target = MakeStudy("download.qvp");
    ASSERT_EQ(TheStudyAccess().OpenForEdit(a, 1), StudyAccess::OpenResult::Opened);
    TQuelvinProFile saver;  // made after the guards: it takes the default
    saver.Open(target);
    const std::string bytes = readBytes(target);
    {
        PendingLease claim = TheStudyAccess().Claim(target);
        ASSERT_TRUE(claim.Valid());
        EXPECT_TRUE(Exists(LockOf("download.qvp")));
        // Moved, as a caller keeps it, the claim still counts.
        PendingLease kept = std::move(claim);
        EXPECT_TRUE(kept.Valid());
        EXPECT_NO_THROW(WriteSomething(saver));
        EXPECT_TRUE(Exists(LockOf("a.qvp"))) << "a claim leaves the current lease alone";
    }
    EXPECT_FALSE(Exists(LockOf("download.qvp")));
    EXPECT_FALSE(TheStudyAccess().MayWrite(target));
    EXPECT_THROW(saver.SetReadingComment(2, "again"), EStudyReadOnly);
    EXPECT_NE(readBytes(target), bytes);  // the write made under the claim stays
}

TEST_F(StudyAccessTest, ACommittedClaimBecomesTheCurrentLease) {
    const std::string a = MakeStudy("a.qvp");
    const std::string target = MakeStudy("download.qvp");
    ASSERT_EQ(TheStudyAccess().OpenForEdit(a, 1), StudyAccess::OpenResult::Opened);
    {
        PendingLease claim = TheStudyAccess().Claim(target);
        ASSERT_TRUE(claim.Valid());
        claim.Commit();
        EXPECT_TRUE(claim.Valid());
    }
    EXPECT_EQ(LockFiles(), std::vector<std::string>{"download.qvp.lease"});
    EXPECT_TRUE(TheStudyAccess().MayWrite(target));
    EXPECT_FALSE(TheStudyAccess().MayWrite(a));
    // Opening it now reopens under that lease.
    ASSERT_EQ(TheStudyAccess().OpenForEdit(target, 1), StudyAccess::OpenResult::Opened);
    EXPECT_TRUE(TheStudyAccess().CanWrite());
}

}  // namespace
