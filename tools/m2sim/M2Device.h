#pragma once
// A simulated second-generation monitor that speaks the wire protocol byte for byte. It takes the host's
// bytes and line changes (break, DTR, RTS) with their times and yields its output bytes with the times
// they have crossed the line, so it runs in virtual time in-process or in real time behind a
// pseudo-terminal. It keeps state for everything a host writes or reads, and applies a fault script. With
// the scheduler switched on it runs a study (SimStudy.h): its store takes the readings its schedule asks
// for as its clock passes their times.

#include "monitor_link/LinkTypes.h"
#include "tools/m2sim/FaultScript.h"
#include "tools/m2sim/SimRecords.h"
#include "tools/simcore/SerialDevice.h"
#include "tools/simcore/StudyRun.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace m2sim {

using m2link::ByteView;
using simcore::ControlLine;
using simcore::OutputItem;

// Everything the monitor stores and how it behaves; tests set it up and read it back.
struct DeviceState {
    std::string Firmware = "M2 2.52";           // 7 characters
    std::string SerialNumber = "SIM000000001";  // 12 characters
    uint16_t ToshVersion = 0x0140;              // secondary-controller version (register 0x21)
    std::array<SimTimestamp, 5> Timestamps{};
    std::array<SimScheduleSlot, 8> Schedule{};
    std::array<std::array<uint8_t, 8>, 32> Pages{};  // host pages
    bool Display = true;
    bool StartKey = true;
    bool Scheduler = false;
    uint8_t AutoSleep = 0;
    uint16_t MaxPressure = 250;
    uint16_t TargetPressure = 160;
    std::array<uint8_t, 7> Config1{};  // the configuration bytes, first copy
    std::array<uint8_t, 7> Config2{};  // second copy
    bool Config1Valid = true;
    bool Config2Valid = true;
    std::array<uint8_t, 21> Diagnostics{};
    uint16_t BatteryCounts = 640;
    std::vector<SimReading> Readings;
    Nanos EraseDelay = std::chrono::seconds(2);
    Nanos EraseKeepAlive{};  // "O" this often while erasing; 0: none
    bool Asleep = true;
    // Break pulses needed in wake attempt i (from 1; the last value holds for later attempts); -1: never.
    std::vector<int> WakePulses = {5};
    bool Dtr = false;
    bool Rts = false;
    int ProgramStepD05Count = 0;  // 0x10 "D" 0x05 received
    int ProgramStepC00Count = 0;  // 0x10 "C" 0x00 received
};

class M2Device final : public simcore::SerialDevice {
public:
    explicit M2Device(simcore::Transcript* transcript = nullptr);

    DeviceState& State() { return state_; }
    const DeviceState& State() const { return state_; }
    FaultScript& Faults() { return faults_; }
    // The study the scheduler runs: begun when the scheduler is switched on (by the schedule entries then
    // held, from the clock's time then), ended when it is switched off.
    const simcore::StudyRun& Study() const { return study_; }

    // Bytes are paced at 9600 by default (SetBaud; 0: not paced).
    // Time between a command's last byte and the start of its answer; 0 by default.
    void SetTurnaround(Nanos latency) { turnaround_ = latency; }

    void HostBytes(ByteView bytes, Nanos writeTime) override;
    void LineChange(ControlLine line, bool on, Nanos time) override;

    // Well-formed host frames taken (each a command the host waits on).
    uint64_t FramesFromHost() const override { return framesIn_; }
    int WakeAttempt() const { return attempt_; }
    const m2link::Bytes& ReplyBuffer() const { return replyBuffer_; }

private:
    struct OutFrame {
        m2link::Bytes Payload;
        Nanos NotBefore{};  // after the answer's start
        int Record = -1;    // number in a dump
        bool ParamDump = false;
    };
    struct SimAnswer {
        std::vector<OutFrame> Frames;
        bool Drop = false;  // these apply to the first frame
        bool BadChecksum = false;
        std::vector<size_t> Split;
        m2link::Bytes Garbage;
        Nanos Delay{};
        bool Hangup = false;
    };
    struct CommandFaults {
        int ReplyDelta = 0;
        bool OmitO = false;
        int RecordDelta = 0;
        bool RollMinute = false;
    };

    void HostByte(uint8_t byte, Nanos arrival);
    // The study's readings due by the clock at `at` into the store.
    void TakeDueReadings(Nanos at) override;
    void ProcessCommand(const m2link::Bytes& payload, Nanos at);
    SimAnswer Execute(const m2link::Bytes& payload, Nanos at, const CommandFaults& faults);
    SimAnswer ExecuteController(const m2link::Bytes& payload, Nanos at, const CommandFaults& faults);
    SimAnswer ReadingDump(const CommandFaults& faults);
    SimAnswer ParameterDump(const CommandFaults& faults);
    void Emit(const SimAnswer& answer, Nanos ready);
    void Fault(Nanos time, const FaultRule& rule);
    int WakePulsesFor(int attempt) const;

    DeviceState state_;
    FaultScript faults_;
    simcore::StudyRun study_;
    Nanos turnaround_{};
    m2link::Bytes input_;
    Nanos lastInput_{};
    m2link::Bytes replyBuffer_;
    uint64_t framesIn_ = 0;
    int framesSent_ = 0;
    // Wake-up
    bool breakOn_ = false;
    Nanos lastBreakOff_{};
    int attempt_ = 0;
    int pulses_ = 0;
    bool attemptSilenced_ = false;
    // Clock writes through the secondary controller
    bool clockTimeSet_ = false;
    bool clockDateSet_ = false;
    simcore::DeviceDateTime pendingClock_{};
    bool ignoreClockWrite_ = false;
    bool rollInProgress_ = false;
};

}  // namespace m2sim
