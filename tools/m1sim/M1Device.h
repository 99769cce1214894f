#pragma once
// A simulated first-generation monitor: a memory of 248 blocks of 16 bytes and an information block whose
// bytes 10-15 show its clock, running in the caller's time (virtual in-process, real behind a
// pseudo-terminal). It answers the wake-up string ("U" repeated, then "A??") with "OKBP400" and the block
// commands RD, WR, RY and WY with their checksums, at 9600 8N1 unless told otherwise. Its serial interface
// is powered by DTR and RTS: while either is down it hears nothing (switchable). Every write is kept.
//
// Once programmed (the host has written the header, block 0) it runs its timetable: each time slot of the
// first stream whose time has come, by its clock, becomes a reading (StudyValues, flag bits 01), the slots in
// their order, the year of their date markers taken near the clock's year when the header was written.

#include "tools/m1sim/M1Faults.h"
#include "tools/simcore/SerialDevice.h"

#include <array>
#include <optional>
#include <vector>

namespace m1sim {

using simcore::Bytes;
using simcore::ByteView;
using simcore::Nanos;

constexpr int kM1Blocks = 248;
using M1Block = std::array<uint8_t, 16>;

// One write the host made, accepted or not. Block -1 is the information block.
struct M1Write {
    int Block = 0;
    M1Block Data{};
    bool Accepted = false;
    Nanos Time{};
};

class M1Device final : public simcore::SerialDevice {
public:
    explicit M1Device(simcore::Transcript* transcript = nullptr);

    std::array<M1Block, kM1Blocks>& Memory() { return memory_; }
    const std::array<M1Block, kM1Blocks>& Memory() const { return memory_; }
    // Bytes 0-9 as held; bytes 10-15 are not kept: a read gives the clock there.
    M1Block& InfoBytes() { return info_; }
    const M1Block& InfoBytes() const { return info_; }
    // The information block as a read at `time` answers it: bytes 0-9 as held, 10-15 the clock in packed BCD
    // (year mod 4, month, day, hour, minute, second).
    M1Block InfoBlockAt(Nanos time) const;
    // The clock's time when the header was last written; none before.
    const std::optional<simcore::DeviceDateTime>& ProgrammedAt() const { return programmedAt_; }
    // Time slots made readings since then.
    int SlotsTaken() const { return slotsTaken_; }
    M1FaultScript& Faults() { return faults_; }

    // On by default: with it off the monitor answers whatever the lines do.
    void SetLinesRequired(bool required) { linesRequired_ = required; }
    bool LinesUp() const { return dtr_ && rts_; }
    void SetTurnaround(Nanos latency) { turnaround_ = latency; }

    const std::vector<M1Write>& Writes() const { return writes_; }
    // How often the host wrote this block (-1: the information block), accepted or not.
    int WriteCount(int block) const;
    uint64_t WakeUps() const { return wakeUps_; }

    void HostBytes(ByteView bytes, Nanos writeTime) override;
    void LineChange(simcore::ControlLine line, bool on, Nanos time) override;
    void PortOpenChange(bool open, Nanos time) override;
    uint64_t FramesFromHost() const override { return commandsIn_; }

private:
    void HostByte(uint8_t byte, Nanos arrival);
    // Takes complete commands from the front of the input; false when it needs more bytes.
    bool TakeCommand(Nanos at);
    void Answer(M1Trigger trigger, int index, const Bytes& command, Nanos at);
    // The first stream's time slots due by the clock at `at` made readings.
    void TakeDueReadings(Nanos at) override;

    std::array<M1Block, kM1Blocks> memory_{};
    M1Block info_{};
    M1FaultScript faults_;
    Nanos turnaround_{};
    bool linesRequired_ = true;
    bool dtr_ = false;
    bool rts_ = false;
    Bytes input_;
    Nanos lastInput_{};
    std::vector<M1Write> writes_;
    uint64_t commandsIn_ = 0;
    uint64_t wakeUps_ = 0;
    std::optional<simcore::DeviceDateTime> programmedAt_;
    int slotsTaken_ = 0;
};

}  // namespace m1sim
