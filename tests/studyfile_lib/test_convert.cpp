// Converting files of the older product into new study files.
#include "QvpFixture.h"

#include "support/Scoped.h"

#include <algorithm>

namespace qvptest {
namespace {

using ConvertTest = QvpTest;

// The default record (number 1, 120/80 at 10:30) and a second at 11:30 with systolic 131 and the
// comment "walking". The tests read it back as reading 2 of test 1.
std::vector<OldRecord> TwoRecords() {
    OldRecord second;
    second.Number = 2;
    second.Hour = 11;
    second.Sys = 131;
    second.Comment = "walking";
    return {OldRecord(), second};
}

// A tab inside the comment adds a field. The twelve fixed fields plus two comment parts make
// fourteen, and the conversion refuses the file.
OldRecord BadRecord() {
    OldRecord r;
    r.Comment = "one\ttwo";
    return r;
}

// Candidate names run "study.qzw.qvp", "study.qzw.1.qvp", "study.qzw.2.qvp"; with the first two
// taken, the import lands on the third and leaves both taken files byte for byte as they were.
TEST_F(ConvertTest, ImportsIntoTheFirstFreeName) {
    const std::string old = Write("study.qzw", OldFileText("Quelvin 1.7", TwoRecords()));
    const std::string taken0 = Write("study.qzw.qvp", StudyText().Test(1, {}));
    const std::string taken1 = Write("study.qzw.1.qvp", StudyText().Test(1, {}).Test(2, {}));
    const std::string before0 = Bytes(taken0), before1 = Bytes(taken1);

    ASSERT_EQ(1, lib.OpenQZWFile(0, old.c_str()));
    const std::string made = dir.file("study.qzw.2.qvp");
    ASSERT_TRUE(Exists(made));
    EXPECT_EQ(before0, Bytes(taken0));
    EXPECT_EQ(before1, Bytes(taken1));

    // The slot stays on the new file, whose one test holds the readings.
    EXPECT_EQ(1, lib.GetStudyCount(0, nullptr));
    EXPECT_EQ("Old Patient", PatientName(0).first);
    const BP second = GetBP(0, 1, 2);
    ASSERT_EQ(1, second.result);
    EXPECT_EQ(131, second.rec.Sys);
    EXPECT_EQ(11, second.rec.Hour);
    EXPECT_EQ("walking", second.comment);
    // The converted file carries a FileCRC key, which the fixture-written studies lack. Opening it
    // in the other slot shows that the CRC matches.
    EXPECT_NE(std::string::npos, Bytes(made).find("FileCRC="));
    EXPECT_EQ(1, lib.OpenQVPFile(1, made.c_str())) << "a valid CRC";
}

TEST_F(ConvertTest, AcceptsTheSecondSignature) {
    const std::string old = Write("s.qzw", OldFileText("Quelvin 1.7x", TwoRecords()));
    ASSERT_EQ(1, lib.OpenQZWFile(0, old.c_str()));
    EXPECT_TRUE(Exists(dir.file("s.qzw.qvp")));
    // The longer signature converts too, and both records arrive.
    EXPECT_EQ(2, lib.GetBPCount(0, 1, 0, 1, 1));
}

// Each case must fail and leave no file at the first candidate name. The signature comparison is
// case-sensitive, and a file without records fails.
TEST_F(ConvertTest, FailureCreatesNoFile) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"signature in another case", OldFileText("quelvin 1.7", TwoRecords())},
        {"no records", OldFileText("Quelvin 1.7", {})},
        {"a record of fourteen fields", OldFileText("Quelvin 1.7", {OldRecord(), BadRecord()})},
    };
    for (const Case& c : cases) {
        const std::string old = Write("f.qzw", c.text);
        EXPECT_EQ(QVP_OPEN_FAILED, lib.OpenQZWFile(0, old.c_str())) << c.what;
        EXPECT_FALSE(Exists(dir.file("f.qzw.qvp"))) << c.what;
    }
    // A missing path, a null path and an empty path also fail without creating anything.
    EXPECT_EQ(QVP_OPEN_FAILED, lib.OpenQZWFile(0, dir.file("missing.qzw").c_str()));
    EXPECT_FALSE(Exists(dir.file("missing.qzw.qvp")));
    EXPECT_EQ(QVP_OPEN_FAILED, lib.OpenQZWFile(0, nullptr));
    EXPECT_EQ(QVP_OPEN_FAILED, lib.OpenQZWFile(0, ""));
}

// A damaged study under a candidate name is only a name that is taken: the conversion goes on to the next
// free name, leaves the damaged file as it is, and the failure log names it. A healthy taken name is passed
// over without a word.
TEST_F(ConvertTest, ACandidateWithAWrongCrcIsSkippedAndLogged) {
    const std::string log = dir.file("qvp.log");
    const testsupport::EnvVar logName("QVP_DLL_LOG", log);
    const std::string old = Write("c.qzw", OldFileText("Quelvin 1.7", TwoRecords()));
    // A stored FileCRC that does not match the content makes this candidate damaged. It still
    // counts as taken.
    const std::string bad = Write("c.qzw.qvp", StudyText().Key("FileCRC", "deadbeef").Test(1, {}));
    const std::string good = Write("c.qzw.1.qvp", StudyText().Test(1, {}));
    const std::string badBefore = Bytes(bad), goodBefore = Bytes(good);

    ASSERT_EQ(1, lib.OpenQZWFile(0, old.c_str()));
    const std::string made = dir.file("c.qzw.2.qvp");
    ASSERT_TRUE(Exists(made));
    EXPECT_EQ(badBefore, Bytes(bad));
    EXPECT_EQ(goodBefore, Bytes(good));
    EXPECT_EQ(2, lib.GetBPCount(0, 1, 0, 1, 1)) << "the slot is on the new file";
    EXPECT_EQ(1, lib.OpenQVPFile(1, made.c_str())) << "a valid CRC";

    // The log has exactly one line: the skip of the damaged candidate, with its path and stored
    // CRC. The healthy candidate is never named.
    const std::string text = Bytes(log);
    EXPECT_NE(std::string::npos,
              text.find(" OpenQZWFile: candidate " + bad + " skipped: CRC Error: deadbeef "))
        << text;
    EXPECT_EQ(std::string::npos, text.find(good)) << text;
    EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << text;
}

}  // namespace
}  // namespace qvptest
