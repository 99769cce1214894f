// Reading the monitor out: the record and the readings of a full download, and every way a dump can go
// wrong, which must never leave an earlier download's readings to be served.

#include "LinkBench.h"

#include "monitor_link/RecordDecoders.h"

#include "support/SimReadings.h"

namespace {

using namespace linktest;
using testsupport::SameReading;

class DownloadSequence : public LinkTest {
protected:
    // Fills a monitor whose every value can be told apart in the record. Schedule entry i has hour
    // 6+2i, minute 5i, interval 0x80+i and kind i%2. Page i is filled with 'A'+i. Timestamp k has
    // day 10+k and hour 8+k. The clock reads 2024-06-16 11:45:30 and the maximum pressure is 240.
    LinkBench& Monitor(size_t readings, uint32_t seed = 1) {
        auto& bench = Bench();
        auto& state = bench.Device.State();
        state.Readings = m2sim::GenerateReadings(readings, seed);
        state.SerialNumber = "ABC123456789";
        for (size_t i = 0; i < 8; ++i) {
            state.Schedule[i] = {static_cast<uint8_t>(6 + 2 * i), static_cast<uint8_t>(5 * i),
                                 static_cast<uint8_t>(0x80 + i), static_cast<uint8_t>(i % 2)};
            state.Pages[i].fill(static_cast<uint8_t>('A' + i));
        }
        for (int k = 0; k < 5; ++k)
            state.Timestamps[static_cast<size_t>(k)] = {true, {2024, 6, 10 + k, 8 + k, 15, 0}};
        state.Display = false;
        state.StartKey = true;
        state.Scheduler = true;
        state.Config1[0] = state.Config2[0] = 0x5C;
        state.MaxPressure = 240;
        bench.Device.Clock().Set({2024, 6, 16, 11, 45, 30}, bench.Clock.Now());
        return bench;
    }
};

// Both ends are inclusive, e.g. Range(1, 3) is {1, 2, 3}. A from greater than to gives an empty
// vector.
std::vector<int32_t> Range(int32_t from, int32_t to) {
    std::vector<int32_t> v;
    for (int32_t i = from; i <= to; ++i) v.push_back(i);
    return v;
}

TEST_F(DownloadSequence, AFullDownloadFillsTheRecordAndTheStore) {
    auto& bench = Monitor(300);
    TM2UploadRecord r{};
    // Filling with 0xEE first shows any byte that Download leaves unwritten.
    std::memset(&r, 0xEE, sizeof r);
    ASSERT_TRUE(bench.Link.Download(r));

    const auto& readings = bench.Device.State().Readings;
    ASSERT_EQ(bench.Link.StoredReadingCount(), 300u);
    for (size_t i = 0; i < readings.size(); ++i) {
        EXPECT_TRUE(SameReading(bench.Link.StoredReading(i), readings[i])) << i;
    }
    // Asking one past the last reading gives a reading with Valid 0.
    EXPECT_EQ(bench.Link.StoredReading(300).Valid, 0);

    // The host hears parameter steps 1 to 26 and each reading index in order, then mnDownloadDone.
    // The step counter is back at 0 afterwards.
    EXPECT_EQ(bench.Host.Values(mnParamStep), Range(1, 26));
    EXPECT_EQ(bench.Host.Values(mnReading), Range(0, 299));
    EXPECT_EQ(bench.Host.Codes().back(), mnDownloadDone);
    EXPECT_EQ(bench.Link.GetStepCounter(), 0);

    // The record, field by field at its offsets.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    // Pages take 8 bytes each from offset 0. Schedule entries take 6 bytes each from offset 77:
    // index, hour, minute, interval, kind and a valid flag of 1.
    for (size_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(bytes[77 + 6 * k], k);
        EXPECT_EQ(bytes[78 + 6 * k], 6 + 2 * k);
        EXPECT_EQ(bytes[79 + 6 * k], 5 * k);
        EXPECT_EQ(bytes[80 + 6 * k], 0x80 + k);
        EXPECT_EQ(bytes[81 + 6 * k], k % 2);
        EXPECT_EQ(bytes[82 + 6 * k], 1);
        EXPECT_EQ(bytes[8 * k], 'A' + k);
        EXPECT_EQ(bytes[8 * k + 7], 'A' + k);
    }
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // Each time takes 14 bytes: an index byte, then 16-bit little-endian fields with hour at
        // 1, day at 9 and year at 11, and the valid flag at 13. Four times start at 125 and the
        // fifth, index 4 with day 14, at 181.
        const uint8_t* t = bytes + 125 + 14 * k;
        EXPECT_EQ(t[0], k);
        EXPECT_EQ(t[1], 8 + k);   // hour
        EXPECT_EQ(t[9], 10 + k);  // day
        EXPECT_EQ(t[11] | t[12] << 8, 2024);
        EXPECT_EQ(t[13], 1);
    }
    EXPECT_EQ(bytes[181], 4);
    EXPECT_EQ(bytes[181 + 9], 14);
    EXPECT_EQ(std::string(r.Firmware, 7), "M2 2.52");
    EXPECT_EQ(bytes[71], 1);  // start key
    EXPECT_EQ(bytes[72], 0);  // display
    EXPECT_EQ(bytes[73], 1);  // scheduler
    EXPECT_EQ(bytes[74], 0x5C);
    EXPECT_EQ(bytes[75] | bytes[76] << 8, 240);
    // The time at 195 is the monitor's clock as read: index 0, hour 11, day 16, valid at 208. The
    // reading count follows at 209–210.
    EXPECT_EQ(bytes[195], 0);
    EXPECT_EQ(bytes[196] | bytes[197] << 8, 11);
    EXPECT_EQ(bytes[195 + 9] | bytes[195 + 10] << 8, 16);
    EXPECT_EQ(bytes[208], 1);
    EXPECT_EQ(bytes[209] | bytes[210] << 8, 300);
}

TEST_F(DownloadSequence, WidenedReadingsAndOldFirmwareAndBadRecordChecksums) {
    // Reading 1's systolic 266 is stored as 10, and only WidenReading restores it. The bad CRCs on
    // parameter steps 3 and 17 invalidate schedule entry 3 and timestamp 1 only, leaving their
    // neighbours valid.
    auto& bench = Monitor(3);
    auto& state = bench.Device.State();
    state.Firmware = "M2 2.51";
    state.Readings[1].Systolic = 266;
    state.Readings[1].Diastolic = 80;
    bench.AddFault("param 3 : badcrc");
    bench.AddFault("param 17 : badcrc");
    TM2UploadRecord r{};
    ASSERT_TRUE(bench.Link.Download(r));
    EXPECT_EQ(bench.Link.StoredReading(1).Systolic, 10);
    EXPECT_EQ(+m2link::WidenReading(bench.Link.StoredReading(1)).Systolic, 266);
    EXPECT_EQ(+r.MaxPressure, 0) << "no pressure read-out below 2.52";
    EXPECT_EQ(r.Schedule[3].Valid, 0);
    EXPECT_EQ(r.Schedule[4].Valid, 1);
    EXPECT_EQ(r.Timestamps[1].Valid, 0);
    EXPECT_EQ(r.Timestamps[2].Valid, 1);
}

TEST_F(DownloadSequence, ADumpThatGoesWrongNeverServesTheEarlierDownload) {
    const struct {
        const char* fault;
        bool result;
        size_t readings;
        int invalid;  // the reading stored with valid 0, or -1
    } cases[] = {
        {"record 7 : badsum", false, 0, -1},       {"record 7 : drop", false, 0, -1},
        {"cmd 340500 : noO", false, 0, -1},        {"cmd 340500 : records -2", false, 0, -1},
        {"param 5 : drop", false, 0, -1},          {"record 7 : badcrc", true, 30, 7},
        {"cmd 340500 : records +2", true, 30, -1}, {"record 8 : garbage 3E045A00", true, 30, -1},
    };
    // Each case first downloads 10 readings cleanly, then 30 new ones under a fault. A failed
    // second download must leave a count of 0 and an all-zero StoredReading(0), never one of the
    // 10 earlier readings.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        LinkBench bench;
        auto& state = bench.Device.State();
        state.Readings = m2sim::GenerateReadings(10, 77);
        TM2UploadRecord r{};
        ASSERT_TRUE(bench.Link.Download(r));
        ASSERT_EQ(+r.ReadingCount, 10);

        state.Readings = m2sim::GenerateReadings(30, 5);
        bench.AddFault(c.fault);
        EXPECT_EQ(bench.Link.Download(r), c.result);
        EXPECT_EQ(bench.Link.StoredReadingCount(), c.readings);
        EXPECT_EQ(+r.ReadingCount, c.readings) << "bytes 209-210 give what GetBP serves";
        EXPECT_EQ(bench.Host.Codes().back() == mnDownloadDone, c.result);
        if (!c.result) {
            const TM2DllBPRec first = bench.Link.StoredReading(0);
            EXPECT_TRUE(std::all_of(reinterpret_cast<const uint8_t*>(&first),
                                    reinterpret_cast<const uint8_t*>(&first) + sizeof first,
                                    [](uint8_t b) { return b == 0; }));
            continue;
        }
        for (size_t i = 0; i < c.readings; ++i) {
            const TM2DllBPRec got = bench.Link.StoredReading(i);
            // A record with a bad CRC is kept in its place with Valid 0. Extra records past the
            // promised count and a garbage frame are passed over.
            if (static_cast<int>(i) == c.invalid) {
                EXPECT_EQ(got.Valid, 0);
            } else {
                EXPECT_TRUE(SameReading(got, state.Readings[i])) << i;
            }
        }
    }
}

TEST_F(DownloadSequence, AnAbortToAReadingEndsTheDownloadAtOnce) {
    auto& bench = Monitor(300);
    // The abort answer comes back to reading 5, so readings 0 to 5 are reported and then one
    // mnAborted with value 5.
    bench.Host.Answer = [](uint32_t code, int32_t value) {
        return code == mnReading && value == 5 ? M2_ABORT_ANSWER : 0;
    };
    TM2UploadRecord r{};
    const Nanos start = bench.Clock.Now();
    EXPECT_FALSE(bench.Link.Download(r));
    EXPECT_EQ(bench.Host.Values(mnReading), Range(0, 5));
    EXPECT_EQ(bench.Host.Values(mnAborted), std::vector<int32_t>{5});
    EXPECT_EQ(bench.Host.Count(mnDownloadDone), 0u);
    EXPECT_EQ(bench.Link.StoredReadingCount(), 0u);
    // The download must stop on the abort rather than wait out the dump.
    EXPECT_LT(bench.Clock.Now() - start, 5s) << "the dump's own deadline is 300 s";
}

TEST_F(DownloadSequence, AnAbortToAParameterStepEndsTheDownload) {
    auto& bench = Monitor(30);
    // The abort comes at step 22: no reading is reported, nothing is marked done, and the step
    // counter is reset to 0.
    bench.Host.Answer = [](uint32_t code, int32_t value) {
        return code == mnParamStep && value == 22 ? M2_ABORT_ANSWER : 0;
    };
    TM2UploadRecord r{};
    EXPECT_FALSE(bench.Link.Download(r));
    EXPECT_EQ(bench.Host.Values(mnParamStep), Range(1, 22));
    EXPECT_EQ(bench.Host.Count(mnReading), 0u);
    EXPECT_EQ(bench.Host.Count(mnDownloadDone), 0u);
    EXPECT_EQ(bench.Link.GetStepCounter(), 0);
}

TEST_F(DownloadSequence, ALineThatHangsUpEndsTheDumpAtOnce) {
    auto& bench = Monitor(300);
    bench.AddFault("record 100 : hangup");
    TM2UploadRecord r{};
    EXPECT_FALSE(bench.Link.Download(r));
    const auto faults = bench.Transcript.Of(simcore::EntryKind::Fault);
    ASSERT_FALSE(faults.empty());
    // The download must end within 20 ms of the last fault entry, after 101 reading reports, and
    // keep nothing.
    EXPECT_LT(bench.Clock.Now() - faults.back().Time, 20ms);
    EXPECT_EQ(bench.Host.Count(mnReading), 101u);
    EXPECT_EQ(bench.Link.StoredReadingCount(), 0u);
}

}  // namespace

// On a paced line the wait sleeps while a reply's bytes are owed, and never past the moment a frame that ends
// it can be complete: every command goes out as the answer before it ends, so the whole download takes the
// line's own time (the bytes both ways, 10 bits each, back to back), in far fewer passes than bytes. A dump
// that ends short of the records it promised (its closing status comes early, or a record is missing) is met
// at most one wait slice (10 ms) after its status, and the download stops there.
TEST(DownloadOnAPacedLine, TakesTheLinesOwnTimeInFewPasses) {
    const testsupport::TempDir dir;
    // The benches in the loop run with this directory as the current folder.
    const testsupport::CurrentFolder folder(dir.path());
    struct Case {
        size_t Readings;
        const char* Rule;  // a fault of the monitor, or ""
        bool Downloads;
        Nanos Late;  // how late the wait may meet the frame that ends it
    };
    const Case cases[] = {
        {0, "", true, 0ns},
        {1, "", true, 0ns},
        {40, "", true, 0ns},
        {300, "", true, 0ns},
        {300, "cmd 340500 : records +2", true, 0ns},
        {300, "cmd 340500 : records -200", false, 10ms},
        {300, "cmd 340500 : records -1", false, 10ms},
        {300, "record 150 : drop", false, 10ms},
        {300, "param 5 : drop", false, 10ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Readings << " readings, " << c.Rule);
        LinkBench bench;
        bench.Device.State().Readings = m2sim::GenerateReadings(c.Readings, 1);
        // An empty rule adds no fault.
        if (*c.Rule != '\0') bench.AddFault(c.Rule);
        TM2UploadRecord r{};
        const Nanos start = bench.Clock.Now();
        ASSERT_EQ(bench.Link.Download(r), c.Downloads);
        if (c.Downloads) {
            ASSERT_EQ(bench.Link.StoredReadingCount(), c.Readings);
        }
        // Line time is every byte both ways at 10 bits each and 9600 bit/s. For example, 9600
        // bytes take 10 s. Only the failing cases get their 10 ms slice of lateness.
        const uint64_t bytes = bench.Port->BytesWritten() + bench.Port->BytesDelivered();
        const Nanos line = Nanos(static_cast<int64_t>(bytes) * 10 * 1'000'000'000 / 9600);
        EXPECT_LE(bench.Clock.Now() - start, line + c.Late + 1us) << "a frame's end was slept past";
        // At most one pump pass per 4 bytes of traffic.
        EXPECT_LE(bench.Host.PumpTimes.size(), bytes / 4) << "passes: about one a frame or 10 ms of line";
    }
}
