// SaveKestrelboxDownload over a link that downloaded the simulated older monitor in virtual time.

#include "core/stats/BPFormulas.h"
#include "core/studyfile/QuelvinProFile.h"
#include "monitor/KbLinkFixture.h"
#include "monitor/SaverTestSupport.h"
#include "monitor/savers/SaveKestrelboxDownload.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quelvin;
using namespace monitortest;

namespace {

class SaveKestrelbox : public KbLinkFixture {
public:
    // Each test saves into its own study file in the fixture's directory.
    void SetUp() override {
        KbLinkFixture::SetUp();
        Study = Dir.file("study.qvp");
    }
    // Loads the readings and the year byte into the simulated monitor, downloads them through the
    // link on the monitor port, and sets the port back to 0.
    void Download(std::vector<kbsim::KbReading> readings, uint8_t year = 99) {
        Device->SetReadings(std::move(readings));
        Device->Header()[85] = year;
        ASSERT_TRUE(Link.SetPort(kMonitorPort));
        ASSERT_EQ(Link.Download(), TKestrelbox::kComplete);
        Link.SetPort(0);
    }
    // Only the pressures, day, month and code vary, so readings are told apart by those.
    static kbsim::KbReading Reading(uint8_t sys, uint8_t dia, uint8_t code, uint8_t month, uint8_t day) {
        // sys, dia, HR, error bits, condition, hour, minute, day, month, flags, code
        return {sys, dia, 70, 0x11, 0x22, 9, 30, day, month, 0x40, code};
    }

    std::string Study;
    TQuelvinProFile File;
};

TEST_F(SaveKestrelbox, SavesTheReadingsWithYearsMapAndStatus) {
    // Two readings on 12/31, then two on 1/1: the header's year 99 holds for the first two and
    // wraps to 0 after the new year. Status is expected to be 0, 1, 2, 2 in order.
    Download({Reading(120, 80, 0, 12, 31), Reading(121, 81, 5, 12, 31), Reading(0, 0, 0, 1, 1),
              Reading(130, 0, 3, 1, 1)});
    // One save makes exactly one commit.
    const uint64_t before = Commits();
    SaveKestrelboxDownload(File, Study, Link);
    EXPECT_EQ(Commits(), before + 1);

    TQuelvinProFile reopened;
    // Reopened from disk so the checks read what was written.
    reopened.Open(Study);
    reopened.SetTestNumber(1);
    EXPECT_EQ(reopened.GetMonitorKind(), TMonitorKind::Kestrelbox);
    ASSERT_EQ(reopened.GetReadingCount(), 4);
    struct Case {
        int n;
        uint8_t year, status;
    };
    for (const Case c : {Case{1, 99, 0}, Case{2, 99, 1}, Case{3, 0, 2}, Case{4, 0, 2}}) {
        const TBPRec rec = reopened.ReadReading(c.n);
        const TKbReading r = Link.GetReading(c.n);
        EXPECT_EQ(rec.Year, c.year) << "reading " << c.n;
        EXPECT_EQ(rec.Status, c.status) << "reading " << c.n;
        EXPECT_EQ(rec.Sys, r[0]);
        EXPECT_EQ(rec.Dia, r[1]);
        EXPECT_EQ(rec.HR, r[2]);
        EXPECT_EQ(rec.MAP, CalcMAP(r[0], r[1]));
        EXPECT_EQ(rec.ErrorBits, r[3]);
        EXPECT_EQ(rec.Condition, r[4]);
        EXPECT_EQ(rec.Hour, r[5]);
        EXPECT_EQ(rec.Minute, r[6]);
        EXPECT_EQ(rec.Day, r[7]);
        EXPECT_EQ(rec.Month, r[8]);
        EXPECT_EQ(rec.Flags, r[9]);
        EXPECT_EQ(rec.Code, r[10]);
        EXPECT_EQ(reopened.GetReadingComment(c.n), "") << "no comments";
    }
    // Begin and end come from the first and last readings, both at 9:30, with their own years.
    EXPECT_EQ(reopened.GetTestBeginDate(), TQuelvinProFile::EncodeReadingTime(99, 12, 31, 9, 30));
    EXPECT_EQ(reopened.GetTestEndDate(), TQuelvinProFile::EncodeReadingTime(0, 1, 1, 9, 30));

    const TKestrelboxConfigRec record = reopened.GetKestrelboxConfig();
    const TKbHeader header = Link.GetHeader();
    // Header bytes 1 to 91 are copied one for one into the config record; byte 0 stays 0.
    for (size_t i = 1; i <= 91; ++i) EXPECT_EQ(record[i], header[i]) << "byte " << i;
    EXPECT_EQ(record[0], 0);

    // Saving the same download again adds a second test rather than replacing the first.
    SaveKestrelboxDownload(File, Study, Link);
    reopened.Open(Study);
    EXPECT_EQ(reopened.GetTestCount(), 2) << "a second download appends test 2";
}

TEST_F(SaveKestrelbox, WithoutReadingsStoresCountZeroAndNoDates) {
    Download({});
    SaveKestrelboxDownload(File, Study, Link);
    TQuelvinProFile reopened;
    reopened.Open(Study);
    reopened.SetTestNumber(1);
    EXPECT_EQ(reopened.GetReadingCount(), 0);
    EXPECT_EQ(reopened.GetTestBeginDate(), 0);
    EXPECT_EQ(reopened.GetTestEndDate(), 0);
    const std::string text = testsupport::readBytes(Study);
    EXPECT_EQ(text.find("TestBeginDate"), std::string::npos);
    EXPECT_EQ(text.find("TestEndDate"), std::string::npos);
    // No line starts with the key 1=, so no reading was written.
    EXPECT_EQ(text.find("\n1="), std::string::npos) << "no reading keys";
}

TEST_F(SaveKestrelbox, FailuresLeaveTheFileByteIdentical) {
    Download(kbsim::GeneratedReadings(20));
    // WriteDamagedStudy leaves a file whose check fails when it is opened; the save throws
    // ECRCError and changes no byte.
    WriteDamagedStudy(Study);
    const std::string damaged = testsupport::readBytes(Study);
    EXPECT_THROW(SaveKestrelboxDownload(File, Study, Link), ECRCError);
    EXPECT_EQ(testsupport::readBytes(Study), damaged);

    const std::string good = Dir.file("good.qvp");
    SaveKestrelboxDownload(File, good, Link);
    const std::string once = testsupport::readBytes(good);
    // The fourth argument runs on the file during the save; throwing from it after changing the
    // reading count must still leave the file as it was.
    EXPECT_THROW(SaveKestrelboxDownload(File, good, Link,
                                        [](TQuelvinProFile& s) {
                                            s.SetReadingCount(5);
                                            throw std::runtime_error("midway");
                                        }),
                 std::runtime_error);
    EXPECT_EQ(testsupport::readBytes(good), once);
    // The next save becomes test 2, so the aborted save left no test behind.
    SaveKestrelboxDownload(File, good, Link);
    TQuelvinProFile reopened;
    reopened.Open(good);
    EXPECT_EQ(reopened.GetTestCount(), 2);
}

}  // namespace
