/*
 * Simulates the monitor's side of the serial link. Host bytes are collected into frames, which are
 * checked and passed to ProcessCommand. ProcessCommand applies the command faults, then runs
 * Execute or ExecuteController against state_. Most commands store their data in replyBuffer_ and
 * answer only "K"; a later 'y' command fetches those bytes. Each answer is a SimAnswer, a list of
 * frames with timing and fault flags, and Emit encodes and queues it, applying frame and record
 * faults. Break pulses on the control line are grouped into wake attempts that end the Asleep
 * state.
 */
#include "tools/m2sim/M2Device.h"

#include "monitor_link/Bcd.h"
#include "monitor_link/LinkLog.h"
#include "monitor_link/WireFrame.h"
#include "tools/m2sim/CommandLengths.h"
#include "tools/m2sim/SimStudy.h"

#include <algorithm>

namespace m2sim {

using m2link::Bytes;
using m2link::FromBcd;
using m2link::ToBcd;
using namespace std::chrono_literals;

namespace {

// A gap this long between break pulses starts a new wake attempt.
constexpr Nanos kAttemptGap = 500ms;
// Input older than this that never made a frame is dropped: the host has moved on.
constexpr Nanos kStaleInput = 200ms;

// Negative values are clamped to 0 before BCD encoding.
uint8_t Bcd(int value) {
    return ToBcd(static_cast<unsigned>(value < 0 ? 0 : value));
}

}  // namespace

// Every page starts filled with spaces, so a page read before any write returns spaces.
M2Device::M2Device(simcore::Transcript* transcript)
    : SerialDevice(transcript, simcore::DeviceDateTime{2024, 1, 1, 8, 0, 0}, 9600) {
    for (auto& page : state_.Pages) page.fill(' ');
}

// Records the fired rule in its one-line text form.
void M2Device::Fault(Nanos time, const FaultRule& rule) {
    NoteFault(time, rule.ToText());
}

// ---- Input ----

void M2Device::HostBytes(ByteView bytes, Nanos writeTime) {
    // Each byte gets its own arrival time from Arrival, so the stale-input test is made byte by
    // byte.
    for (uint8_t b : bytes) HostByte(b, Arrival(writeTime));
}

void M2Device::HostByte(uint8_t byte, Nanos arrival) {
    // When more than 200 ms have passed since the previous byte, the unfinished frame is discarded
    // before the new byte is added.
    if (!input_.empty() && arrival - lastInput_ > kStaleInput) {
        Note(arrival, "incomplete host frame dropped: " + m2link::HexText(input_));
        input_.clear();
    }
    lastInput_ = arrival;
    input_.push_back(byte);
    for (;;) {
        // Host frames carry no length: the command byte tells it, never a scan for ":" (also a command).
        const auto start = std::find(input_.begin(), input_.end(), m2link::kHostFrameStart);
        // Bytes before the first frame start are discarded. If no start byte is present, the whole
        // buffer is cleared.
        input_.erase(input_.begin(), start);
        if (input_.size() < 2) return;
        // The length covers the command byte and its parameters. A frame is therefore the start
        // byte, then length payload bytes, then a checksum: length 3 gives a 5-byte frame.
        const size_t length = HostPayloadLength(input_[1]);
        if (length == 0) {
            Note(arrival, "unknown command byte " + m2link::HexText(ByteView(&input_[1], 1)));
            // Only the start byte is dropped, so the scan resumes at the next start byte in the
            // buffer.
            input_.erase(input_.begin());
            continue;
        }
        if (input_.size() < length + 2) return;
        const Bytes frame(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(length + 2));
        // All bytes of the frame, the start and checksum included, must add up to 0 modulo 256.
        unsigned sum = 0;
        for (uint8_t b : frame) sum += b;
        if ((sum & 0xFF) != 0) {
            Note(arrival, "host frame with a bad checksum: " + m2link::HexText(frame));
            // As with unknown commands, only the start byte is dropped, so a start byte inside the
            // rejected bytes can still begin a valid frame.
            input_.erase(input_.begin());
            continue;
        }
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(frame.size()));
        ++framesIn_;
        NoteHostFrame(arrival, frame);
        // The payload excludes the start and checksum bytes. The loop then goes on to any further
        // complete frames already buffered.
        ProcessCommand(Bytes(frame.begin() + 1, frame.end() - 1), arrival);
    }
}

// Attempt k needs WakePulses[k-1] pulses, and attempts past the end of the list use the last
// entry. With {3, 1}, attempt 1 needs 3 pulses and every later attempt needs 1. An empty list
// returns -1, so pulses never wake the monitor.
int M2Device::WakePulsesFor(int attempt) const {
    if (state_.WakePulses.empty()) return -1;
    const size_t i =
        std::min(static_cast<size_t>(attempt > 0 ? attempt - 1 : 0), state_.WakePulses.size() - 1);
    return state_.WakePulses[i];
}

void M2Device::LineChange(ControlLine line, bool on, Nanos time) {
    NoteLineEdge(line, on, time);
    if (line == ControlLine::DTR) {
        state_.Dtr = on;
        return;
    }
    if (line == ControlLine::RTS) {
        state_.Rts = on;
        return;
    }
    if (on) {
        if (breakOn_) return;
        breakOn_ = true;
        // A pulse begins a new attempt when it is the first since sleep or comes more than 500 ms
        // after the previous pulse ended. The pulse count is then reset and the wake faults are
        // checked.
        if (attempt_ == 0 || time - lastBreakOff_ > kAttemptGap) {
            ++attempt_;
            pulses_ = 0;
            attemptSilenced_ = false;
            // A Silent wake rule blocks only this attempt; the next attempt clears
            // attemptSilenced_.
            for (const FaultRule* rule : faults_.OnWake(attempt_)) {
                Fault(time, *rule);
                if (rule->Action == FaultAction::Silent) attemptSilenced_ = true;
            }
        }
        return;
    }
    if (!breakOn_) return;
    breakOn_ = false;
    lastBreakOff_ = time;
    ++pulses_;
    // Pulses are counted even when they cannot wake the monitor: while it is already awake, or
    // after a Silent fault.
    if (!state_.Asleep || attemptSilenced_) return;
    const int needed = WakePulsesFor(attempt_);
    // The monitor wakes on the falling edge of the pulse that reaches the count, e.g. the third
    // pulse when 3 are needed.
    if (needed > 0 && pulses_ >= needed) {
        state_.Asleep = false;
        Note(time,
             "awake after " + std::to_string(pulses_) + " pulses of attempt " + std::to_string(attempt_));
    }
}

// ---- The study ----

void M2Device::TakeDueReadings(Nanos at) {
    // Taken() already includes the due readings, so n is the sequence number of the first new
    // reading.
    const std::vector<simcore::ScheduledReading> due = study_.TakeDue(Clock().At(at));
    size_t n = study_.Taken() - due.size();
    for (const simcore::ScheduledReading& reading : due) {
        if (state_.Readings.size() >= 0xFFFF) {  // the count is 16 bits: a full store takes no more
            Note(at, "reading store full");
            break;
        }
        // Each due reading is stored with its running number and scheduled time. Readings left
        // over once the store is full are not stored.
        state_.Readings.push_back(StudyReading(n++, reading.When));
    }
}

// ---- Commands ----

void M2Device::ProcessCommand(const Bytes& payload, Nanos at) {
    TakeDueReadings(at);        // the scheduler runs while the serial side sleeps
    if (state_.Asleep) return;  // a sleeping monitor hears nothing

    // Faults that change the command's own data go into cf. Faults that only change how the answer
    // is sent go into modifiers, which are merged into the answer after Execute.
    CommandFaults cf;
    SimAnswer modifiers;
    bool silent = false;
    std::optional<uint8_t> status;
    Nanos keepAliveFor{};
    Nanos keepAliveEvery{};
    bool corrupt = false;
    // Every fired rule is reported before any of them is applied, even when a Silent rule
    // suppresses the answer.
    for (const FaultRule* rule : faults_.OnCommand(payload)) {
        Fault(at, *rule);
        switch (rule->Action) {
            case FaultAction::Silent:
                silent = true;
                break;
            // Busy and Status both set status, so a later rule in the list replaces an earlier
            // rule's status.
            case FaultAction::Busy:
                status = 'B';
                break;
            case FaultAction::Status:
                status = rule->StatusByte;
                break;
            // Late delays from several rules add up.
            case FaultAction::Late:
                modifiers.Delay += rule->Delay;
                break;
            case FaultAction::Drop:
                modifiers.Drop = true;
                break;
            case FaultAction::BadChecksum:
                modifiers.BadChecksum = true;
                break;
            case FaultAction::Split:
                modifiers.Split = rule->Offsets;
                break;
            case FaultAction::Garbage:
                modifiers.Garbage = rule->Garbage;
                break;
            // Short and long rules add up to one net change in the reply length.
            case FaultAction::ShortReply:
                cf.ReplyDelta -= rule->Count;
                break;
            case FaultAction::LongReply:
                cf.ReplyDelta += rule->Count;
                break;
            case FaultAction::OmitO:
                cf.OmitO = true;
                break;
            case FaultAction::RecordCount:
                cf.RecordDelta += rule->Count;
                break;
            // The ignore-clock flag outlives this command. It is consumed by the next clock commit
            // in ExecuteController.
            case FaultAction::IgnoreClock:
                ignoreClockWrite_ = true;
                break;
            case FaultAction::RollMinute:
                cf.RollMinute = true;
                break;
            case FaultAction::Corrupt:
                corrupt = true;
                break;
            case FaultAction::KeepAlive:
                keepAliveFor = rule->Delay;
                keepAliveEvery = rule->Period;
                break;
            case FaultAction::Hangup:
                modifiers.Hangup = true;
                break;
            case FaultAction::BadCrc:
                break;  // records only
        }
    }
    // A silent command is neither carried out nor answered.
    if (silent) return;

    SimAnswer answer;
    // A status other than "K" replaces the whole answer, and the command is not run. A "K" status
    // runs the command normally.
    if (status && *status != 'K')
        answer.Frames.push_back({Bytes{*status}});
    else
        answer = Execute(payload, at, cf);
    // The corrupt action flips the low bit of reply byte 1 after the command has filled the
    // buffer, so the host sees the change on its next 'y' fetch. Buffers of one byte or none are
    // left alone.
    if (corrupt && replyBuffer_.size() > 1) replyBuffer_[1] ^= 0x01;

    // With keepalive 2s every 500ms, "O" frames are sent at 0.5 s, 1 s and 1.5 s, and no answer
    // frame leaves before 2 s.
    if (keepAliveEvery > Nanos::zero()) {
        std::vector<OutFrame> frames;
        for (Nanos t = keepAliveEvery; t < keepAliveFor; t += keepAliveEvery)
            frames.push_back({Bytes{'O'}, t});
        for (auto& f : answer.Frames) {
            f.NotBefore = std::max(f.NotBefore, keepAliveFor);
            frames.push_back(f);
        }
        answer.Frames = std::move(frames);
    }
    // Drop, bad checksum and hang-up are combined with OR. A split or garbage fault replaces the
    // answer's own. Delays add up.
    answer.Drop = answer.Drop || modifiers.Drop;
    answer.BadChecksum = answer.BadChecksum || modifiers.BadChecksum;
    if (!modifiers.Split.empty()) answer.Split = modifiers.Split;
    if (!modifiers.Garbage.empty()) answer.Garbage = modifiers.Garbage;
    answer.Delay += modifiers.Delay;
    answer.Hangup = answer.Hangup || modifiers.Hangup;
    // Sending starts after the device's turnaround time plus the combined delay.
    Emit(answer, at + turnaround_ + answer.Delay);
}

// Answers 'y' from replyBuffer_, and every other command by running it. Commands with data store
// it with reply(), which returns a plain "K". Refused or out-of-range requests answer "E".
M2Device::SimAnswer M2Device::Execute(const Bytes& p, Nanos at, const CommandFaults& cf) {
    auto statusOnly = [](uint8_t s) {
        SimAnswer a;
        a.Frames.push_back({Bytes{s}});
        return a;
    };
    const SimAnswer ok = statusOnly('K');
    const SimAnswer refused = statusOnly('E');
    auto reply = [&](Bytes buffer) {
        replyBuffer_ = std::move(buffer);
        return ok;
    };
    auto le16 = [](Bytes& b, size_t at16, uint16_t v) {
        b[at16] = static_cast<uint8_t>(v & 0xFF);
        b[at16 + 1] = static_cast<uint8_t>(v >> 8);
    };

    // The fetch length is p[2] plus the fault's change, never below 0. The buffer is copied in and
    // the rest padded with zeros: asking 16 of a 48-byte buffer with "short 4" gives 12 bytes. A
    // length of 0 sends no frame at all.
    if (p[0] == 'y') {  // the reply of the last command; no status
        const int n = std::max(0, p[2] + cf.ReplyDelta);
        Bytes data(static_cast<size_t>(n), 0);
        std::copy_n(replyBuffer_.begin(), std::min(replyBuffer_.size(), data.size()), data.begin());
        SimAnswer a;
        if (n > 0) a.Frames.push_back({data});
        return a;
    }
    // Every command other than 'y' clears the buffer first, so a fetch after a command without
    // data returns only zeros.
    replyBuffer_.clear();

    switch (p[0]) {
        case 0x00: {  // identify: firmware text at 0, serial number at 36
            Bytes b(48, 0);
            std::copy_n(state_.Firmware.begin(), std::min<size_t>(state_.Firmware.size(), 7), b.begin());
            std::copy_n(state_.SerialNumber.begin(), std::min<size_t>(state_.SerialNumber.size(), 12),
                        b.begin() + 36);
            return reply(b);
        }
        case 0x05: {  // status: battery counts at 26, switch bits at 36
            Bytes b(37, 0);
            le16(b, 26, state_.BatteryCounts);
            // Display sets 0x02, the start key 0x04 and the scheduler 0x08.
            b[36] = static_cast<uint8_t>((state_.Display ? 0x02 : 0) | (state_.StartKey ? 0x04 : 0) |
                                         (state_.Scheduler ? 0x08 : 0));
            return reply(b);
        }
        // Byte 0 flags the first copy as valid and byte 9 the second; each copy follows its flag.
        case 0x40: {  // configuration bytes, two marked copies
            Bytes b(18, 0);
            b[0] = state_.Config1Valid ? 1 : 0;
            std::copy(state_.Config1.begin(), state_.Config1.end(), b.begin() + 1);
            b[9] = state_.Config2Valid ? 1 : 0;
            std::copy(state_.Config2.begin(), state_.Config2.end(), b.begin() + 10);
            return reply(b);
        }
        case 'E':
            return reply(Bytes(state_.Diagnostics.begin(), state_.Diagnostics.end()));
        // The reply is the page number followed by the page bytes. Page numbers outside the page
        // array are refused.
        case ';': {
            if (p[1] >= state_.Pages.size()) return refused;
            Bytes b{p[1]};
            b.insert(b.end(), state_.Pages[p[1]].begin(), state_.Pages[p[1]].end());
            return reply(b);
        }
        // The eight bytes p[2] through p[9] overwrite page p[1].
        case ':':
            if (p[1] >= state_.Pages.size()) return refused;
            std::copy(p.begin() + 2, p.begin() + 10, state_.Pages[p[1]].begin());
            return ok;
        case '~':
            return ExecuteController(p, at, cf);
        case '8': {
            // Timestamp slots 0 to 4 exist. The reply holds a valid flag, then BCD hour, minute,
            // month, day and two-digit year.
            if (p[1] > 4) return refused;
            const SimTimestamp& t = state_.Timestamps[p[1]];
            return reply(Bytes{static_cast<uint8_t>(t.Valid ? 1 : 0), Bcd(t.Time.Hour), Bcd(t.Time.Minute),
                               Bcd(t.Time.Month), Bcd(t.Time.Day), Bcd(t.Time.Year % 100)});
        }
        case '7':
            if (p[1] > 4) return refused;
            // Stamps the slot with the device clock at the command's arrival.
            state_.Timestamps[p[1]] = SimTimestamp{true, Clock().At(at)};
            return ok;
        case '5':
            if (p[1] > 7) return refused;
            // Hour and minute arrive in BCD, while interval and kind are stored as sent.
            state_.Schedule[p[1]] = SimScheduleSlot{FromBcd(p[2]), FromBcd(p[3]), p[4], p[5]};
            return ok;
        case '6': {
            if (p[1] > 7) return refused;
            const SimScheduleSlot& s = state_.Schedule[p[1]];
            // Reads a slot back in the same layout, after a leading 1.
            return reply(Bytes{1, ToBcd(s.Hour), ToBcd(s.Minute), s.Interval, s.Kind});
        }
        case '4':
            // The sub-commands are selected by p[1] and p[2]: store count (16-bit little-endian),
            // reading dump, parameter dump and erase.
            if (p[1] == 0x04 && p[2] == 0x00) {
                Bytes b(2, 0);
                le16(b, 0, static_cast<uint16_t>(state_.Readings.size()));
                return reply(b);
            }
            if (p[1] == 0x05 && p[2] == 0x00) return ReadingDump(cf);
            if (p[1] == 0x06 && p[2] == 0x00) return ParameterDump(cf);
            if (p[1] == 'E' && p[2] == 'E') {
                state_.Readings.clear();
                SimAnswer a;
                // The erase answers "O" at each multiple of EraseKeepAlive below EraseDelay, then
                // "K" at EraseDelay.
                if (state_.EraseKeepAlive > Nanos::zero()) {
                    for (Nanos t = state_.EraseKeepAlive; t < state_.EraseDelay; t += state_.EraseKeepAlive) {
                        a.Frames.push_back({Bytes{'O'}, t});
                    }
                }
                a.Frames.push_back({Bytes{'K'}, state_.EraseDelay});
                return a;
            }
            return refused;
        case 0x10:
            switch (p[1]) {
                case ';':
                    state_.Display = p[2] != 0;
                    return ok;
                case '<':
                    state_.StartKey = p[2] != 0;
                    return ok;
                case '9':
                    state_.Scheduler = p[2] != 0;
                    // Turning the scheduler off ends the study. Turning it on starts one from the
                    // schedule slots only if no study is running.
                    if (!state_.Scheduler)
                        study_.End();
                    else if (!study_.Running())
                        study_.Begin(ScheduleOfSlots(state_.Schedule), Clock().At(at));
                    return ok;
                case 0x15:
                    // The auto-sleep value is only stored; nothing here acts on it.
                    state_.AutoSleep = p[2];
                    return ok;
                case 'D':
                    if (p[2] == 0x07) {
                        // Acknowledged, then asleep: the next wake-up starts counting attempts again.
                        state_.Asleep = true;
                        attempt_ = 0;
                        return ok;
                    }
                    if (p[2] == 0x05) {
                        // These program steps only count their calls in state_.
                        ++state_.ProgramStepD05Count;
                        return ok;
                    }
                    return refused;
                case 'C':
                    if (p[2] != 0x00) return refused;
                    ++state_.ProgramStepC00Count;
                    return ok;
                case '6': {
                    // Maximum pressure at bytes 0-1 and target pressure at 2-3, both
                    // little-endian; the last two bytes stay zero.
                    Bytes b(6, 0);
                    le16(b, 0, state_.MaxPressure);
                    le16(b, 2, state_.TargetPressure);
                    return reply(b);
                }
                default:
                    return refused;
            }
        case 0x16:
            // Both pressures are written little-endian: low byte p[1], high byte p[2].
            state_.MaxPressure = static_cast<uint16_t>(p[1] | (p[2] << 8));
            return ok;
        case 0x17:
            state_.TargetPressure = static_cast<uint16_t>(p[1] | (p[2] << 8));
            return ok;
        case '?':
            // Byte 0 of both configuration copies is set to the same value.
            state_.Config1[0] = p[1];
            state_.Config2[0] = p[1];
            return ok;
        case 0xB4: {
            // Bit 4 of the second configuration byte is set while the dither is off.
            for (auto* config : {&state_.Config1, &state_.Config2}) {
                // A nonzero argument turns the dither on and so clears bit 4; zero sets it.
                if (p[1] != 0)
                    (*config)[1] = static_cast<uint8_t>((*config)[1] & ~0x10);
                else
                    (*config)[1] = static_cast<uint8_t>((*config)[1] | 0x10);
            }
            return ok;
        }
        default:
            return refused;
    }
}

// Reads or writes one controller register and always answers "K". The result goes into an 8-byte
// reply buffer that the host fetches with 'y'. A clock write takes several steps: register 0x40
// with 0,0 starts it, 0x41 gives the time, 0x42 gives the date, and a final 0x40 with year and
// second commits it.
M2Device::SimAnswer M2Device::ExecuteController(const Bytes& p, Nanos at, const CommandFaults& cf) {
    const uint8_t reg = p[1];
    const uint8_t v1 = p[2];
    const uint8_t v2 = p[3];
    // Bytes 0-3 echo the request, 4 the register, 5-6 the values, 7 is 1 when the request was done.
    Bytes b{'~', reg, v1, v2, reg, v1, v2, 1};
    switch (reg) {
        case 0x40:
            if (v1 == 0 && v2 == 0) {  // the start of a clock write
                clockTimeSet_ = false;
                clockDateSet_ = false;
            } else if (clockTimeSet_ && clockDateSet_) {
                // The year is 2000 plus the BCD value; the second comes in BCD too.
                pendingClock_.Year = 2000 + FromBcd(v1);
                pendingClock_.Second = FromBcd(v2);
                // An ignore-clock fault swallows exactly one commit and is then cleared. Either
                // way the pending time and date flags are reset.
                if (ignoreClockWrite_) {
                    Note(at, "clock write ignored");
                    ignoreClockWrite_ = false;
                } else {
                    Clock().Set(pendingClock_, at);
                }
                clockTimeSet_ = false;
                clockDateSet_ = false;
            }
            break;
        case 0x41:
            pendingClock_.Hour = FromBcd(v1);
            pendingClock_.Minute = FromBcd(v2);
            clockTimeSet_ = true;
            break;
        case 0x42:
            // Month and day count from 0 on the wire, so 1 is added; the 0x4A read subtracts it
            // again.
            pendingClock_.Month = FromBcd(v1) + 1;
            pendingClock_.Day = FromBcd(v2) + 1;
            clockDateSet_ = true;
            break;
        case 0x48: {
            const bool oldRule = Clock().OldLeapRule();
            if (rollInProgress_) {  // the read that started at second 59 sees the next minute
                const simcore::DeviceDateTime now = Clock().At(at);
                // This read moves the clock to second 0 of the following minute: a clock showing
                // 12:30:59 becomes 12:31:00.
                Clock().Set(simcore::DeviceClock::AddSeconds(now, 60 - now.Second, oldRule), at);
                rollInProgress_ = false;
            } else if (cf.RollMinute) {
                simcore::DeviceDateTime now = Clock().At(at);
                now.Second = 59;
                Clock().Set(now, at);
                rollInProgress_ = true;
            }
            // The clock is read again after any change, so the reply shows the adjusted second.
            const simcore::DeviceDateTime now = Clock().At(at);
            b[5] = Bcd(now.Year % 100);
            b[6] = Bcd(now.Second);
            break;
        }
        case 0x49: {
            const simcore::DeviceDateTime now = Clock().At(at);
            b[5] = Bcd(now.Hour);
            b[6] = Bcd(now.Minute);
            break;
        }
        case 0x4A: {
            const simcore::DeviceDateTime now = Clock().At(at);
            // Month and day are sent counting from 0, matching how the 0x42 write adds 1.
            b[5] = Bcd(now.Month - 1);
            b[6] = Bcd(now.Day - 1);
            break;
        }
        case 0x21:
            // High byte of the version first, then the low byte.
            b[5] = static_cast<uint8_t>(state_.ToshVersion >> 8);
            b[6] = static_cast<uint8_t>(state_.ToshVersion & 0xFF);
            break;
        default:
            // An unknown register leaves the echoed values in place but clears the done flag.
            b[7] = 0;
            break;
    }
    // The buffer is replaced on every controller command, including unknown registers.
    replyBuffer_ = b;
    SimAnswer a;
    a.Frames.push_back({Bytes{'K'}});
    return a;
}

// The answer is "O" (unless the fault omits it), then one frame per reading record, then "K". It
// works on a copy, so a record-count fault never changes the stored readings.
M2Device::SimAnswer M2Device::ReadingDump(const CommandFaults& cf) {
    SimAnswer a;
    if (!cf.OmitO) a.Frames.push_back({Bytes{'O'}});
    std::vector<SimReading> readings = state_.Readings;
    // Records are removed from the end, never more than there are.
    if (cf.RecordDelta < 0) {
        readings.resize(readings.size() - std::min(readings.size(), static_cast<size_t>(-cf.RecordDelta)));
    } else if (cf.RecordDelta > 0) {
        // Generated readings are appended after the stored ones.
        const auto extra = GenerateReadings(static_cast<size_t>(cf.RecordDelta), 97);
        readings.insert(readings.end(), extra.begin(), extra.end());
    }
    for (size_t j = 0; j < readings.size(); ++j) {
        const SimRecordBytes r = EncodeReadingRecord(readings[j]);
        // Each record frame carries its index and ParamDump false, which Emit uses for record
        // faults.
        a.Frames.push_back({Bytes(r.begin(), r.end()), Nanos::zero(), static_cast<int>(j), false});
    }
    a.Frames.push_back({Bytes{'K'}});
    return a;
}

// The records are each schedule slot, then the eight pages, then timestamps 0-3. A positive record
// delta appends copies of timestamp 4, and a negative one removes records from the end.
M2Device::SimAnswer M2Device::ParameterDump(const CommandFaults& cf) {
    std::vector<SimRecordBytes> records;
    for (const auto& slot : state_.Schedule) records.push_back(EncodeScheduleRecord(slot));
    for (size_t page = 0; page < 8; ++page) {
        SimRecordBytes r{};
        std::copy(state_.Pages[page].begin(), state_.Pages[page].end(), r.begin());
        records.push_back(r);
    }
    for (size_t k = 0; k < 4; ++k) records.push_back(EncodeTimestampRecord(state_.Timestamps[k]));
    if (cf.RecordDelta < 0)
        records.resize(records.size() - std::min(records.size(), static_cast<size_t>(-cf.RecordDelta)));
    for (int extra = 0; extra < cf.RecordDelta; ++extra)
        records.push_back(EncodeTimestampRecord(state_.Timestamps[4]));

    SimAnswer a;
    if (!cf.OmitO) a.Frames.push_back({Bytes{'O'}});
    for (size_t k = 0; k < records.size(); ++k) {
        a.Frames.push_back(
            {Bytes(records[k].begin(), records[k].end()), Nanos::zero(), static_cast<int>(k), true});
    }
    a.Frames.push_back({Bytes{'K'}});
    return a;
}

// ---- Output ----

void M2Device::Emit(const SimAnswer& answer, Nanos ready) {
    // Frames leave in order, each at ready plus its own NotBefore. Per-frame faults also apply: a
    // frame rule by running frame number, and a record rule for record frames.
    for (size_t f = 0; f < answer.Frames.size(); ++f) {
        const OutFrame& frame = answer.Frames[f];
        const bool first = f == 0;
        bool drop = first && answer.Drop;
        bool badSum = first && answer.BadChecksum;
        bool badCrc = false;
        bool hangup = false;
        Nanos late{};
        // Drop, bad checksum, split and garbage from the answer as a whole apply only to its first
        // frame.
        std::vector<size_t> split = first ? answer.Split : std::vector<size_t>{};
        Bytes garbage = first ? answer.Garbage : Bytes{};

        const Nanos at = ready + frame.NotBefore;
        // The frame counter also counts dropped frames, so a later "frame k" rule still counts
        // from the first frame sent.
        std::vector<const FaultRule*> fired = faults_.OnFrame(++framesSent_);
        if (frame.Record >= 0) {
            const auto more = faults_.OnRecord(frame.ParamDump, frame.Record);
            fired.insert(fired.end(), more.begin(), more.end());
        }
        // A split or garbage rule replaces the answer's own. Late delays add up and move only this
        // frame.
        for (const FaultRule* rule : fired) {
            switch (rule->Action) {
                case FaultAction::Drop:
                    drop = true;
                    break;
                case FaultAction::BadChecksum:
                    badSum = true;
                    break;
                case FaultAction::BadCrc:
                    badCrc = true;
                    break;
                case FaultAction::Late:
                    late += rule->Delay;
                    break;
                case FaultAction::Split:
                    split = rule->Offsets;
                    break;
                case FaultAction::Garbage:
                    garbage = rule->Garbage;
                    break;
                case FaultAction::Hangup:
                    hangup = true;
                    break;
                default:
                    break;
            }
        }
        // A dropped frame is not queued. Its faults and a note are logged at the time it would
        // have gone out.
        if (drop) {
            for (const FaultRule* rule : fired) Fault(at + late, *rule);
            Note(at + late, "frame dropped: " + m2link::HexText(m2link::EncodeMonitorFrame(frame.Payload)));
        } else {
            Bytes payload = frame.Payload;
            // A bad-CRC fault flips bits in the last payload byte before encoding.
            if (badCrc && !payload.empty()) payload.back() ^= 0x5A;
            Bytes bytes = m2link::EncodeMonitorFrame(payload);
            // A bad-checksum fault flips the low bit of the encoded frame's last byte.
            if (badSum) bytes.back() ^= 0x01;
            if (!garbage.empty()) Queue(garbage, at + late);
            const size_t frameStart = Output().size();
            Queue(bytes, at + late, !split.empty(), split);
            // Only reading-dump record frames tag their first queued output byte with the record
            // index.
            if (frame.Record >= 0 && !frame.ParamDump && frameStart < Output().size())
                Output()[frameStart].Record = frame.Record;
            // Reported when the frame is through, beside it in the transcript.
            for (const FaultRule* rule : fired) Fault(OutPacer().LineFree(), *rule);
            NoteMonitorFrame(OutPacer().LineFree(), bytes);
        }
        // A frame-level hang-up is queued once this frame has left the line.
        if (hangup) QueueHangup(OutPacer().LineFree());
    }
    // An answer-level hang-up comes after the whole answer and never before the answer's ready
    // time.
    if (answer.Hangup) QueueHangup(std::max(OutPacer().LineFree(), ready));
}

}  // namespace m2sim
