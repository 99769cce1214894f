// SaveMerlo1Download over a link that downloaded the simulated first-generation monitor in virtual time.

#include "core/studyfile/QuelvinProFile.h"
#include "monitor/M1LinkFixture.h"
#include "monitor/SaverTestSupport.h"
#include "monitor/savers/SaveMerlo1Download.h"
#include "tools/m1sim/M1Scenarios.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using namespace quelvin;
using namespace monitortest;

namespace {

// Each test starts from the simulated monitor loaded with the second-stream scenario plus one
// extra event record at block 22, numbered texts ("T<n>") as comments, and a study path in the
// fixture's folder that does not exist yet.
class SaveMerlo1 : public M1LinkFixture {
public:
    void SetUp() override {
        M1LinkFixture::SetUp();
        // Installed before any save, so comments come out as "T46" and the like, which the event
        // check below depends on.
        UseNumberedTexts();
        m1sim::LoadScenario(*Device, m1sim::M1Scenario::SecondStream);
        // After the scenario's six second-stream records (from block 20): an event with code 1 and HR 144.
        m1sim::PutRecord(*Device, 22, 0, m1sim::EventRecord(10, 19, 0, 1, 144));
        Study = Dir.file("study.qvp");
    }
    // Puts back the default text source so the numbered texts do not leak into later tests.
    void TearDown() override { SetResourceTextSource({}); }

    // Reads the whole image (blocks 0 to 247) and the info summary over the monitor's port, then
    // moves the link off the port. A failed WakeUp ends only this helper, since a fatal gtest
    // assertion returns from the function it is in, so callers go on with an empty download.
    void Download() {
        Link.SetPort(kMonitorPort);
        Link.EnableMonitor(true);
        ASSERT_TRUE(Link.WakeUp());
        Link.ReadBlocks(0, 247);
        TM1InfoSummary summary{};
        Link.ReadInfo(summary);
        Link.SetPort(0);
    }
    // Patient texts written into the monitor's blocks 2-4.
    void SetPatient(const std::string& id, const std::string& name) {
        // All three blocks are zeroed first, so a shorter text leaves no earlier bytes behind. The
        // ID goes whole into block 2, the name's first 16 bytes into block 3 and the rest into
        // block 4; "Jane Example" (12 bytes) fits in block 3 and leaves block 4 zero.
        auto& memory = Device->Memory();
        memory[2].fill(0);
        memory[3].fill(0);
        memory[4].fill(0);
        std::memcpy(memory[2].data(), id.data(), id.size());
        std::memcpy(memory[3].data(), name.data(), std::min<size_t>(16, name.size()));
        if (name.size() > 16) std::memcpy(memory[4].data(), name.data() + 16, name.size() - 16);
    }

    std::string Study;
    TQuelvinProFile File;
};

TEST_F(SaveMerlo1, SavesReadingsAndEventsWithTheirCommentsAndRecord) {
    // The ID is 14 characters, two more than the configuration record holds, so the cut to 12 can
    // be checked below.
    SetPatient("ID345678901234", "Jane Example");
    Download();
    const int expected = Link.ReadingCount();
    ASSERT_GT(expected, 0);

    // The process-wide commit counter tells how many times the study was written; the save must
    // add exactly one.
    const uint64_t before = Commits();
    SaveMerlo1Download(File, Study, Link);
    EXPECT_EQ(Commits(), before + 1) << "one save, one commit";

    TQuelvinProFile reopened;
    reopened.Open(Study);  // the CRC verifies, or this raises
    reopened.SetTestNumber(1);
    EXPECT_EQ(reopened.GetMonitorKind(), TMonitorKind::Merlo1);
    EXPECT_EQ(reopened.GetReadingCount(), expected) << "markers and slots are not counted";

    // Every stored reading is the link's next reading or event, with the comment column as its comment.
    TM1DecodedRecord decoded;
    int n = 0;
    int secondStream = 0;
    // Walks the link's decoded records until one has Kind 0. Records that Merlo1RecordToBPRec
    // rejects are skipped without a number, so n follows the stored reading numbers one to one.
    for (Link.FirstReading(decoded); decoded.Kind != 0; Link.NextReading(decoded)) {
        TBPRec rec;
        if (!TQuelvinProFile::Merlo1RecordToBPRec(decoded, rec)) continue;
        ++n;
        EXPECT_EQ(StoredForm(reopened.ReadReading(n)), StoredForm(rec)) << "reading " << n;
        // A stream-0 reading is the second stream; its stored Flags must be 4.
        if (decoded.Stream == 0 && decoded.Kind == m1kReading) {
            ++secondStream;
            EXPECT_EQ(reopened.ReadReading(n).Flags, 4) << "a second-stream reading is marked, reading " << n;
        }
        EXPECT_EQ(reopened.GetReadingComment(n), reopened.GetReadingText(n).Comment);
    }
    EXPECT_EQ(n, expected);
    EXPECT_GT(secondStream, 0);
    // Looks for the event put at block 22 (code 1, HR 144) and checks that its comment is the
    // numbered text.
    bool event144 = false;
    for (int i = 1; i <= n; ++i) {
        const TBPRec rec = reopened.ReadReading(i);
        if (rec.Code == 1 && rec.HR == 144) {
            event144 = true;
            EXPECT_EQ(reopened.GetReadingComment(i), "T46") << "the event's comment is text 46";
        }
    }
    EXPECT_TRUE(event144);
    const TBPRec first = reopened.ReadReading(1);
    const TBPRec last = reopened.ReadReading(n);
    // The test's begin and end dates come from the first and last stored readings, encoded to the
    // minute.
    EXPECT_EQ(reopened.GetTestBeginDate(), TQuelvinProFile::EncodeReadingTime(
                                               first.Year, first.Month, first.Day, first.Hour, first.Minute));
    EXPECT_EQ(reopened.GetTestEndDate(),
              TQuelvinProFile::EncodeReadingTime(last.Year, last.Month, last.Day, last.Hour, last.Minute));

    const TMerlo1ConfigRec record = reopened.GetMerlo1Config();
    using Ofs = Merlo1ConfigOfs;
    // The patient ID starts at Ofs::PatientId and keeps only its first 12 bytes, so
    // "ID345678901234" becomes "ID3456789012".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[Ofs::PatientId]), 12), "ID3456789012")
        << "a long ID is cut to 12";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[Ofs::PatientName]), 12), "Jane Example")
        << "the name is intact";
    // Bytes 45 and 46 stay zero. The 23 info-summary bytes follow from 47 to 69, then the first 12
    // bytes of block 1 from 70 to 81.
    EXPECT_EQ(record[45], 0);
    EXPECT_EQ(record[46], 0);
    for (size_t i = 0; i < 23; ++i) EXPECT_EQ(record[47 + i], Link.InfoSummary()[i]) << "summary byte " << i;
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(record[70 + i], Link.Image().Block(1).Data[i]) << "block 1 byte " << i;

    // A second download appends test 2.
    SaveMerlo1Download(File, Study, Link);
    // The same reader object is opened again, now on a file holding two tests.
    reopened.Open(Study);
    EXPECT_EQ(reopened.GetTestCount(), 2);
}

TEST_F(SaveMerlo1, FailuresLeaveTheFileByteIdentical) {
    Download();
    // The damaged file fails its CRC check, so the save throws ECRCError and must not rewrite the
    // file with a fresh CRC.
    WriteDamagedStudy(Study);
    const std::string damaged = testsupport::readBytes(Study);
    EXPECT_THROW(SaveMerlo1Download(File, Study, Link), ECRCError);
    EXPECT_EQ(testsupport::readBytes(Study), damaged) << "a damaged file is never certified";

    const std::string good = Dir.file("good.qvp");
    // A good file is saved once and its bytes are kept, so any trace of the failed save that
    // follows would show.
    SaveMerlo1Download(File, good, Link);
    const std::string once = testsupport::readBytes(good);
    int calls = 0;
    // The fourth argument is a hook that gets the open study during the save. It changes the
    // reading count and then throws, and none of that may reach the disk.
    EXPECT_THROW(SaveMerlo1Download(File, good, Link,
                                    [&](TQuelvinProFile& s) {
                                        ++calls;
                                        s.SetReadingCount(99);
                                        throw std::runtime_error("midway");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(testsupport::readBytes(good), once);
    // The failed save used up no test number, so this save becomes test 2.
    SaveMerlo1Download(File, good, Link);
    TQuelvinProFile reopened;
    reopened.Open(good);
    EXPECT_EQ(reopened.GetTestCount(), 2) << "the later save takes test 2";
}

}  // namespace
