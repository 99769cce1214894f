#pragma once
// A simulated older-model monitor (Kestrelbox): it starts the conversation when the host raises RTS (after a
// settable delay), or when the port opens, with the handshake 0x05, 0x05, 0x04, checking the host's
// answers ("o" 0x90, "3" 0xCC, 0x06). Then it sends the header block and the data blocks, each 0x01 and 133
// bytes, waiting for 0x06 after each, and ends with 0x04, acknowledged 0x06. Paced at 4800 8N1 unless told
// otherwise. The readings are given or generated; the header's count follows them.
//
// Or it runs a study: started at a moment of its clock with a schedule (the older model is programmed
// outside the program), it takes the readings the schedule asks for as its clock passes their times, each
// with the period's kind as its condition byte, and sends those it holds when a session starts. Readings
// carry monitor code 0 but for those a code script names (by default readings 5, 30, 55, ...: 0x30-0x33 in
// turn).

#include "tools/kbsim/KestrelboxFaults.h"
#include "tools/simcore/SerialDevice.h"
#include "tools/simcore/StudyRun.h"

#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace kbsim {

using simcore::Bytes;
using simcore::ByteView;
using simcore::Nanos;

constexpr uint32_t kKestrelboxBaud = 4800;
constexpr size_t kHeaderBytes = 128;
constexpr size_t kReadingBytes = 11;
constexpr size_t kReadingsPerBlock = 11;
constexpr size_t kBlockBody = 133;    // the bytes after a block's 0x01: 3 frame, 128 data, 1 frame, checksum
constexpr size_t kMaxReadings = 255;  // the header's count is one byte

using KbHeader = std::array<uint8_t, kHeaderBytes>;
using KbReading = std::array<uint8_t, kReadingBytes>;

// The block checksum: the 8-bit sum of the start byte 0x01 and the 132 bytes before the checksum.
uint8_t KbChecksum(ByteView first132);

// The monitor codes of readings by their number (from 1); a reading not named has code 0.
using KbCodeScript = std::map<size_t, uint8_t>;
// Readings 5, 30, 55, ... (every 25th from the 5th, up to 255) with 0x30, 0x31, 0x32, 0x33 in turn.
KbCodeScript DefaultCodeScript();
// "5=0x31,17=51" (number=code, decimal or 0x hex) or "none"; raises std::invalid_argument.
KbCodeScript ParseCodeScript(std::string_view text);

// `count` readings every 20 minutes from 31 December 20:00, so that the month goes from 12 to 1; their codes
// by `codes`.
std::vector<KbReading> GeneratedReadings(size_t count, const KbCodeScript& codes = DefaultCodeScript());

class KestrelboxDevice final : public simcore::SerialDevice {
public:
    explicit KestrelboxDevice(simcore::Transcript* transcript = nullptr);

    // Bytes 26-37 the patient ID, 57 the reading count, 85 the two-digit year; the rest a fixed pattern.
    KbHeader& Header() { return header_; }
    const KbHeader& Header() const { return header_; }
    void SetPatientID(std::string_view id);  // at most 12 characters, NUL-padded
    // At most 255; sets the header's count.
    void SetReadings(std::vector<KbReading> readings);
    const std::vector<KbReading>& Readings() const { return readings_; }

    // The clock (Clock()) shows 1 January 2025 08:00 at time 0 until set.
    // A study from the clock's time at `at`: no readings yet, the header's count 0 and its year the start's,
    // the schedule in the header's period fields (bytes 67-79: count, then start hour and interval of each,
    // at most six; bytes 87-90 the first asleep (kind 2) and awake (kind 1) period's start). A study stops
    // taking readings at 255.
    void BeginStudy(simcore::StudySchedule schedule, Nanos at);
    const simcore::StudyRun& Study() const { return study_; }
    void SetCodeScript(KbCodeScript codes) { codes_ = std::move(codes); }
    KbFaultScript& Faults() { return faults_; }

    // When the conversation starts: at RTS on (the default) plus this delay (0 by default).
    void SetStartDelay(Nanos delay) { startDelay_ = delay; }
    // Start when the port opens, not at RTS. A pseudo-terminal carries no opening: there the host's first
    // line report after the device was made, or after a session ended, stands for it.
    void SetStartOnOpen(bool onOpen) { startOnOpen_ = onOpen; }
    // One more (empty) data block when the count is a multiple of 11.
    void SetExtraBlockOnMultiple(bool extra) { extraBlock_ = extra; }
    // A latency before each of the monitor's answers (0).
    void SetTurnaround(Nanos latency) { turnaround_ = latency; }

    // Data blocks a session sends without a "data" rule.
    int DataBlockCount() const;
    // The 133 bytes after block k's 0x01 (k from 1, the header), as sent without faults.
    Bytes BlockBody(int k) const;

    int Sessions() const { return sessions_; }
    // The last session's end byte was acknowledged.
    bool Completed() const { return completed_; }
    int BlocksSent() const { return blocksSent_; }
    // Host answers that were not the expected bytes (each ends the session).
    int AnswerErrors() const { return answerErrors_; }

    void HostBytes(ByteView bytes, Nanos writeTime) override;
    void LineChange(simcore::ControlLine line, bool on, Nanos time) override;
    void PortOpenChange(bool open, Nanos time) override;
    // A block waiting for its resend is due too.
    std::optional<Nanos> NextDue() const override;
    std::vector<simcore::OutputItem> TakeOutput(Nanos upTo) override;
    uint64_t FramesFromHost() const override { return answersIn_; }

private:
    enum class Phase { Idle, Step1, Step2, Step3, BlockAck, EndAck, Done, Stopped };

    void StartSession(Nanos at);
    void Stop(Nanos at, const std::string& why);
    void HostByte(uint8_t byte, Nanos arrival);
    void Advance(Nanos ready);
    void SendStep(int step, Nanos ready);
    void SendBlock(int block, Nanos ready);
    void SendEnd(Nanos ready);
    // Fires the item's rules; false when the item is not sent (silent). Sets `first` and queues garbage.
    bool ApplyItemRules(KbTrigger trigger, int index, Nanos ready, uint8_t& first,
                        std::vector<const KbFaultRule*>& fired);
    // One item of the monitor's, paced, in a chunk of its own.
    void Send(const Bytes& bytes, Nanos ready);
    // The study's readings due by the clock at `at` into the store.
    void TakeDueReadings(Nanos at) override;

    KbHeader header_{};
    std::vector<KbReading> readings_;
    KbFaultScript faults_;
    simcore::StudyRun study_;
    KbCodeScript codes_ = DefaultCodeScript();
    Nanos startDelay_{};
    Nanos turnaround_{};
    bool startOnOpen_ = false;
    bool extraBlock_ = false;
    bool awaitingOpen_ = true;

    Phase phase_ = Phase::Idle;
    Bytes expected_;
    size_t got_ = 0;
    int block_ = 0;
    int dataBlocks_ = 0;
    std::optional<Nanos> resendAt_;
    Bytes resendMessage_;

    int sessions_ = 0;
    bool completed_ = false;
    int blocksSent_ = 0;
    int answerErrors_ = 0;
    uint64_t answersIn_ = 0;
};

}  // namespace kbsim
