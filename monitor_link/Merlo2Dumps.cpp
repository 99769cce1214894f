// Reading out the monitor: its configuration (the parameter dump and the single queries) and its readings
// (the reading dump into the store).

#include "monitor_link/LinkLog.h"
#include "monitor_link/LinkSettings.h"
#include "monitor_link/TMerlo2.h"

#include <algorithm>
#include <cstring>

namespace m2link {

namespace {

constexpr int kSends = 5;
constexpr int kMinimumDumpWait = 3;  // seconds
constexpr uint16_t kParameterRecords = 20;

// Puts back the packet handler that was in place, whatever ends the dump.
class HandlerSwap {
public:
    HandlerSwap(TMerlo2::PacketHandlerFn& slot, TMerlo2::PacketHandlerFn replacement)
        : slot_(slot), saved_(std::move(slot)) {
        slot_ = std::move(replacement);
    }
    ~HandlerSwap() { slot_ = std::move(saved_); }
    HandlerSwap(const HandlerSwap&) = delete;
    HandlerSwap& operator=(const HandlerSwap&) = delete;

private:
    TMerlo2::PacketHandlerFn& slot_;
    TMerlo2::PacketHandlerFn saved_;
};

// The records a dump brings, known to the wait loop while the dump runs.
class DumpSize {
public:
    DumpSize(size_t& slot, size_t records) : slot_(slot) { slot_ = records; }
    ~DumpSize() { slot_ = 0; }
    DumpSize(const DumpSize&) = delete;
    DumpSize& operator=(const DumpSize&) = delete;

private:
    size_t& slot_;
};

StoredRecord ToRecord(const Bytes& payload) {
    StoredRecord record{};
    std::copy_n(payload.begin(), record.size(), record.begin());
    return record;
}

}  // namespace

// ---- Download ----

bool TMerlo2::Download(TM2UploadRecord& record) {
    // A download that fails half-way must not leave the last patient's readings to be served as this one's.
    ReadingStore.clear();
    bool done = false;
    try {
        done = DumpParams(record);
        if (done) {
            ++StepCounter;  // the reading dump counts as a step, without a notification
            done = DumpBP();
        }
        if (done) Notify(mnDownloadDone, 0);
    } catch (...) {
        done = false;  // an abort answered to a step
    }
    // The count the host indexes GetBP with is the number of readings actually held.
    record.ReadingCount = static_cast<uint16_t>(ReadingStore.size());
    StepCounter = 0;
    return done;
}

void TMerlo2::ParamStepDone() {
    ++StepCounter;
    Notify(mnParamStep, StepCounter);
}

bool TMerlo2::DumpParams(TM2UploadRecord& r) {
    StepCounter = 0;
    // 1: the 20 records, then timestamp 4.
    if (!DumpParameters(r)) return false;
    TM2DateTime stamp4{};
    if (!GetTimestamp(4, stamp4)) return false;
    r.Timestamp4 = stamp4;
    ParamStepDone();
    // 2: firmware text.
    std::string firmware;
    if (!ReadFirmwareText(firmware)) return false;
    std::memset(r.Firmware, 0, sizeof r.Firmware);
    std::memcpy(r.Firmware, firmware.data(), std::min(firmware.size(), sizeof r.Firmware));
    ParamStepDone();
    // 3: switches, not counted as a step.
    uint8_t display = 0;
    uint8_t startKey = 0;
    uint8_t scheduler = 0;
    if (!ReadSwitches(display, startKey, scheduler)) return false;
    r.DisplayEnabled = display;
    r.StartKeyEnabled = startKey;
    r.SchedulerEnabled = scheduler;
    // 4: the time dither, which Upload will send back.
    uint8_t dither = 0;
    if (!GetTimeDither(dither)) return false;
    TimeDitherParam.store(dither);
    ParamStepDone();
    // 5: configuration byte 0.
    uint8_t config = 0;
    if (!ReadConfigByte(config)) return false;
    r.ConfigByte = config;
    ParamStepDone();
    // 6: the monitor's reading count.
    const int32_t count = ReadReadingCount();
    if (count < 0) return false;
    r.ReadingCount = static_cast<uint16_t>(count);
    ParamStepDone();
    // 7: the clock, corrected.
    TM2DateTime clock{};
    if (!GetClock(clock)) return false;
    r.Clock = clock;
    ParamStepDone();
    return true;
}

// ---- Parameter dump ----

bool TMerlo2::DumpStatusOrRecord(const Bytes& payload) {
    if (payload.size() == 1) {
        LastStatus = static_cast<char>(payload[0]);
        if (LastStatus == 'O') {
            StepCounter = 0;
            dumpOpened_ = true;
        }
        return false;
    }
    if (payload.size() != 8) return false;
    ReplyData = payload;
    // Records count from the "O" that opens the dump; one before it cannot be placed.
    if (!dumpOpened_) {
        LogInfo("Record before the dump's \"O\" dropped");
        return false;
    }
    return true;
}

void TMerlo2::ParameterPacketReceived(const Bytes& payload) {
    if (!DumpStatusOrRecord(payload)) return;
    const StoredRecord record = ToRecord(payload);
    const uint16_t k = StepCounter;
    if (k < 8) {
        ParamBuffer.Schedule[k] = DecodeScheduleRecord(record, static_cast<uint8_t>(k));
    } else if (k < 16) {
        std::copy(record.begin(), record.end(), ParamBuffer.HostData + 8 * (k - 8));
    } else if (k < kParameterRecords) {
        const auto index = static_cast<uint8_t>(k - 16);
        ParamBuffer.Timestamps[index] = DecodeTimestampRecord(record, index, DateCorrection);
    }
    ParamStepDone();
}

bool TMerlo2::DumpParameters(TM2UploadRecord& record) {
    ParamBuffer = TM2UploadRecord{};
    StepCounter = 0;
    dumpOpened_ = false;
    bool done = false;
    {
        HandlerSwap swap(PacketHandler, [this](const Bytes& payload) { ParameterPacketReceived(payload); });
        const DumpSize size(dumpRecords_, kParameterRecords);
        const uint8_t cmd[] = {'4', 0x06, 0x00};
        done = Command(cmd, kMinimumDumpWait, kSends);
    }
    // A lost or missing record would shift the rest into the wrong fields.
    if (done && StepCounter < kParameterRecords) {
        LogInfo(FormatText("Parameter dump incomplete: %u of %u records", static_cast<unsigned>(StepCounter),
                           static_cast<unsigned>(kParameterRecords)));
        done = false;
    }
    if (done) record = ParamBuffer;
    uint16_t maxPressure = 0;
    if (!GetMaxPressure(maxPressure)) maxPressure = 0;
    record.MaxPressure = maxPressure;
    return done;
}

// ---- Reading dump ----

bool TMerlo2::DumpBP() {
    return DumpReadings();
}

void TMerlo2::ReadingPacketReceived(const Bytes& payload) {
    if (!DumpStatusOrRecord(payload)) return;
    const uint16_t k = StepCounter;
    if (k >= readingsExpected_) {
        ++StepCounter;
        LogInfo(FormatText("Reading %u dropped: the monitor counted %zu", static_cast<unsigned>(k),
                           readingsExpected_));
        return;
    }
    // StepCounter counts up from 0 by one, so k is at most the store's size; below it after a new "O".
    const TM2DllBPRec reading = DecodeReadingRecord(ToRecord(payload));
    if (k < ReadingStore.size())
        ReadingStore[k] = reading;
    else
        ReadingStore.push_back(reading);
    Notify(mnReading, k);
    ++StepCounter;
}

bool TMerlo2::DumpReadings() {
    ReadingStore.clear();
    readingsExpected_ = 0;
    const int32_t count = ReadReadingCount();
    if (count < 0) return false;
    readingsExpected_ = static_cast<size_t>(count);
    ReadingStore.reserve(readingsExpected_);
    StepCounter = 0;
    dumpOpened_ = false;
    bool done = false;
    {
        HandlerSwap swap(PacketHandler, [this](const Bytes& payload) { ReadingPacketReceived(payload); });
        const DumpSize size(dumpRecords_, readingsExpected_);
        const uint8_t cmd[] = {'4', 0x05, 0x00};
        done = Command(cmd, std::max(count, kMinimumDumpWait), kSends);
    }
    if (done && ReadingStore.size() < readingsExpected_) {
        LogInfo(FormatText("Reading dump incomplete: %zu of %zu readings", ReadingStore.size(),
                           readingsExpected_));
        done = false;
    }
    if (!done) ReadingStore.clear();
    return done;
}

TM2DllBPRec TMerlo2::StoredReading(size_t n) const {
    if (n < ReadingStore.size()) return ReadingStore[n];
    return TM2DllBPRec{};
}

}  // namespace m2link
