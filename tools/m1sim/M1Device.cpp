/*
 * Simulates the first-generation monitor's side of the serial link. HostByte passes each host byte
 * to TakeCommand, unless the lines are required and down. A partial command is dropped after a 200
 * ms gap. TakeCommand cuts wake-ups and block commands off the front of the input and hands each
 * one to Answer. Answer first turns due timetable slots into readings, applies the fault rules,
 * builds the reply and queues it after the turnaround. A write to block 0 restarts the timetable
 * from the clock's present time; a write to the information block sets the clock.
 */
#include "tools/m1sim/M1Device.h"

#include "core/text/Bcd.h"
#include "tools/simcore/StudyRun.h"

#include <algorithm>
#include <cstdlib>

namespace m1sim {

namespace {

using namespace std::chrono_literals;

// An unfinished command older than this is dropped when new input comes.
constexpr Nanos kStaleInput = 200ms;
constexpr size_t kWakeUs = 26;
// Answer copies seven bytes of these strings, leaving out the terminating NUL.
constexpr char kWakeReply[] = "OKBP400";
constexpr char kWrongWakeReply[] = "OKBP399";
// The write answer: the second byte tells acceptance; the first is the monitor's own choice, made so that a
// host looking at the wrong byte sees every write go the wrong way.
constexpr uint8_t kWriteAcceptedFirst = 'K';
constexpr uint8_t kWriteRejectedFirst = 'A';
constexpr uint8_t kAccepted = 'A';
constexpr uint8_t kRejected = 'N';

// 8-bit sum: for example, 0xFF and 0x02 add to 0x101, which is kept as 0x01.
uint8_t Sum(ByteView bytes) {
    unsigned sum = 0;
    for (const uint8_t b : bytes) sum += b;
    return static_cast<uint8_t>(sum & 0xFF);
}

// The full year for a written year-mod-4: of the four years from one before the clock's present year, the one
// with that remainder.
int YearFromMod4(int mod4, int present) {
    // Example with a present year of 2025: mod4 0 gives 2024, 1 gives 2025, 2 gives 2026, and 3
    // gives 2027.
    for (int y = present - 1; y <= present + 2; ++y)
        if (y % 4 == mod4) return y;
    // Reached only for a value outside 0-3, such as a BCD year byte above 3, which falls back to
    // the present year.
    return present;
}

// The flag bits of a reading the monitor takes.
constexpr uint8_t kReadingFlagBits = 1;

}  // namespace

// The clock starts at 1 January 2025 08:00:00, and the link runs at 9600.
M1Device::M1Device(simcore::Transcript* transcript)
    : SerialDevice(transcript, simcore::DeviceDateTime{2025, 1, 1, 8, 0, 0}, 9600) {}

// Rejected writes are counted too, since every write is kept in writes_.
int M1Device::WriteCount(int block) const {
    return static_cast<int>(
        std::count_if(writes_.begin(), writes_.end(), [&](const M1Write& w) { return w.Block == block; }));
}

// The stored bytes 10-15 never appear in a read; the year is sent mod 4, so 2025 goes out as 0x01.
M1Block M1Device::InfoBlockAt(Nanos time) const {
    M1Block block = info_;
    const simcore::DeviceDateTime now = Clock().At(time);
    block[10] = quelvin::IntToBCD(now.Year % 4);
    block[11] = quelvin::IntToBCD(now.Month);
    block[12] = quelvin::IntToBCD(now.Day);
    block[13] = quelvin::IntToBCD(now.Hour);
    block[14] = quelvin::IntToBCD(now.Minute);
    block[15] = quelvin::IntToBCD(now.Second);
    return block;
}

// ---- The timetable ----

void M1Device::TakeDueReadings(Nanos at) {
    // Nothing is taken until block 0 has been written.
    if (!programmedAt_) return;
    // Whole seconds on the device clock; only slots after the programming moment become readings.
    const int64_t since = simcore::SecondsOf(*programmedAt_);
    const int64_t now = simcore::SecondsOf(Clock().At(at));
    if (now <= since) return;
    const int start = memory_[0][1];  // the stream's start block: the low byte of the header word
    int year = programmedAt_->Year;
    int month = programmedAt_->Month;
    // Each block holds a flag byte and then three 5-byte records. For example, n = 4 is block
    // start+1, slot 1, the record at byte 6.
    for (int n = 0;; ++n) {
        const int block = start + n / 3;
        const int slot = n % 3;
        if (block >= kM1Blocks) return;
        M1Block& b = memory_[static_cast<size_t>(block)];
        uint8_t* record = b.data() + 1 + slot * 5;
        // Day is bits 11-15, hour bits 6-10 and minute bits 0-5. For example, 0x0A1E is day 1,
        // 08:30.
        const int word = record[0] << 8 | record[1];
        const int day = word >> 11, hour = word >> 6 & 31, minute = word & 63;
        if (word == 0 && record[2] == 0 && record[3] == 0 && record[4] == 0) return;  // the stream's end
        // Example: record[3] = 0x25 sets month 5 and year mod 4 = 2, resolved near the year in
        // which the header was written.
        if (day == 0 && record[2] == 0) {  // a date marker: year mod 4 in bits 4-5, the month in bits 0-3
            month = record[3] & 0x0F;
            year = YearFromMod4(record[3] >> 4 & 3, programmedAt_->Year);
            continue;
        }
        // Records whose value bytes are set are readings already, including those filled on an
        // earlier call, and are passed over.
        if (record[2] != 0 || record[3] != 0 || record[4] != 0) continue;  // not a time slot
        const int64_t due = simcore::SecondsOf({year, month, day, hour, minute, 0});
        // The walk stops at the first slot still in the future; later calls pick it up.
        if (due > now) return;  // the slots come in time order
        if (due <= since) continue;
        // slotsTaken_ restarts at 0 with each header write, so StudyValues numbers the readings
        // from the programming moment.
        const simcore::MeasuredValues v = simcore::StudyValues(static_cast<size_t>(slotsTaken_++));
        record[2] = static_cast<uint8_t>(v.Diastolic);
        // The record keeps the pulse pressure, systolic minus diastolic, rather than the systolic
        // value.
        record[3] = static_cast<uint8_t>(v.Systolic - v.Diastolic);
        record[4] = static_cast<uint8_t>(v.HeartRate);
        // Clears this slot's two flag bits (bits 0-1, 2-3 or 4-5) and sets them to 01.
        b[0] = static_cast<uint8_t>((b[0] & ~(3 << slot * 2)) | kReadingFlagBits << slot * 2);
    }
}

// ---- Lines ----

void M1Device::LineChange(simcore::ControlLine line, bool on, Nanos time) {
    NoteLineEdge(line, on, time);
    if (line == simcore::ControlLine::DTR) dtr_ = on;
    if (line == simcore::ControlLine::RTS) rts_ = on;
    // Clearing here means a command begun before the lines dropped cannot be finished after they
    // rise.
    if (linesRequired_ && !LinesUp()) input_.clear();  // what the unpowered interface held is gone
}

void M1Device::PortOpenChange(bool open, Nanos time) {
    Note(time, open ? "port opened" : "port closed");
    if (!open) {
        // A closed port drives no lines.
        dtr_ = false;
        rts_ = false;
    }
}

// ---- Input ----

void M1Device::HostBytes(ByteView bytes, Nanos writeTime) {
    // Each byte is handled on its own, so a command may arrive split over several writes or
    // several commands in one.
    for (const uint8_t b : bytes) HostByte(b, Arrival(writeTime));
}

void M1Device::HostByte(uint8_t byte, Nanos arrival) {
    if (linesRequired_ && !LinesUp()) return;  // the interface is not powered
    // A partial command whose last byte came more than kStaleInput before this one is discarded
    // before the new byte is added.
    if (!input_.empty() && arrival - lastInput_ > kStaleInput) {
        Note(arrival, "unfinished command dropped: " + simcore::HexBytes(input_));
        input_.clear();
    }
    lastInput_ = arrival;
    input_.push_back(byte);
    // One byte can complete more than one command, so the loop runs until the input is empty or
    // TakeCommand needs more bytes.
    while (!input_.empty() && TakeCommand(arrival)) {
    }
}

bool M1Device::TakeCommand(Nanos at) {
    // Returns true so that the loop in HostByte goes on with the remaining input.
    auto drop = [&](size_t n, const char* why) {
        Note(at, std::string(why) + ": " + simcore::HexBytes(ByteView(input_.data(), n)));
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
        return true;
    };
    const uint8_t first = input_[0];
    if (first == 'U' || first == 'A') {
        // The wake-up string: 26 "U", then "A??". Any other run of "U" is no wake-up.
        const size_t a = static_cast<size_t>(
            std::find_if(input_.begin(), input_.end(), [](uint8_t b) { return b != 'U'; }) - input_.begin());
        // Waits until there is a byte other than "U" and two more bytes after it.
        if (a == input_.size() || input_.size() < a + 3) return false;
        // Only the run of "U" and the one byte after it are dropped, so the rest is parsed again.
        if (input_[a] != 'A' || input_[a + 1] != '?' || input_[a + 2] != '?')
            return drop(a + 1, "not a wake-up");
        if (a != kWakeUs) return drop(a + 3, "a wake-up with another number of \"U\"");
        const Bytes command(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(a + 3));
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(a + 3));
        Answer(M1Trigger::Wake, 0, command, at);
        return true;
    }
    if (first != 'R' && first != 'W') return drop(1, "stray host byte");
    if (input_.size() < 2) return false;
    const uint8_t second = input_[1];
    // Accepted pairs are RD and RY, and for writes D, Y or R; "RR" is refused just below.
    if (second != 'D' && second != 'Y' && !(first == 'W' && second == 'R')) return drop(1, "stray host byte");
    if (first == 'R' && second == 'R') return drop(1, "stray host byte");
    // A read is 2 letters and 2 address bytes; a write adds 16 data bytes and a checksum.
    const size_t length = first == 'R' ? 4 : 21;
    if (input_.size() < length) return false;
    const Bytes command(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(length));
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(length));
    const bool info = second == 'Y';
    // Block commands carry 00 and the block; the information block's carry 00 00.
    if (command[2] != 0 || (info && command[3] != 0)) {
        Note(at, "command with another address: " + simcore::HexBytes(ByteView(command.data(), 4)));
        return true;
    }
    if (!info && command[3] >= kM1Blocks) {
        Note(at, "command for a block beyond 247: " + simcore::HexBytes(ByteView(command.data(), 4)));
        return true;
    }
    const M1Trigger trigger = first == 'R' ? (info ? M1Trigger::InfoRead : M1Trigger::Read)
                                           : (info ? M1Trigger::InfoWrite : M1Trigger::Write);
    Answer(trigger, info ? -1 : command[3], command, at);
    return true;
}

void M1Device::Answer(M1Trigger trigger, int index, const Bytes& command, Nanos at) {
    ++commandsIn_;
    // Readings are taken before the reply is built, so a read sees every slot due by now.
    TakeDueReadings(at);
    NoteHostFrame(at, command);
    bool silent = false, wrong = false, badSum = false, reject = false;
    Bytes extra, stray;
    // All firing rules combine: the flags are ORed, and extra and stray bytes are joined in rule
    // order.
    for (const M1FaultRule* rule : faults_.OnCommand(trigger, index)) {
        NoteFault(at, rule->ToText());
        switch (rule->Action) {
            case M1Action::Silent:
                silent = true;
                break;
            case M1Action::Wrong:
                wrong = true;
                break;
            case M1Action::BadSum:
                badSum = true;
                break;
            case M1Action::Extra:
                extra.insert(extra.end(), rule->Bytes.begin(), rule->Bytes.end());
                break;
            case M1Action::Stray:
                stray.insert(stray.end(), rule->Bytes.begin(), rule->Bytes.end());
                break;
            case M1Action::Reject:
                reject = true;
                break;
        }
    }

    Bytes reply;
    switch (trigger) {
        case M1Trigger::Wake:
            ++wakeUps_;
            reply.assign(wrong ? kWrongWakeReply : kWakeReply, (wrong ? kWrongWakeReply : kWakeReply) + 7);
            break;
        case M1Trigger::Read:
        case M1Trigger::InfoRead: {
            const M1Block data =
                trigger == M1Trigger::Read ? memory_[static_cast<size_t>(index)] : InfoBlockAt(at);
            reply.assign(data.begin(), data.end());
            // The checksum covers the command bytes and the data together; badsum adds 1, wrapping
            // at 256.
            reply.push_back(static_cast<uint8_t>(Sum(command) + Sum(data) + (badSum ? 1 : 0)));
            break;
        }
        case M1Trigger::Write:
        case M1Trigger::InfoWrite: {
            M1Write write;
            write.Block = index;
            write.Time = at;
            std::copy(command.begin() + 4, command.begin() + 20, write.Data.begin());
            // Byte 20 must equal the 8-bit sum of bytes 0-19.
            const bool sumGood = Sum(ByteView(command.data(), 20)) == command[20];
            if (!sumGood) Note(at, "write with a bad checksum refused");
            // A silent rule also keeps the write from being applied, although the write is still
            // recorded.
            write.Accepted = sumGood && !reject && !silent;
            writes_.push_back(write);
            if (write.Accepted) {
                if (trigger == M1Trigger::Write) {
                    memory_[static_cast<size_t>(index)] = write.Data;
                    // A header write restarts the timetable from the present clock time.
                    if (index == 0) {  // a new header: the timetable written after it runs from now
                        programmedAt_ = Clock().At(at);
                        slotsTaken_ = 0;
                    }
                } else {
                    // Only bytes 0-9 are kept. Bytes 10-15 set the clock, with the year resolved
                    // from mod 4 around the clock's present year.
                    std::copy(write.Data.begin(), write.Data.begin() + 10, info_.begin());
                    const int year = YearFromMod4(quelvin::BCDToInt(write.Data[10]), Clock().At(at).Year);
                    Clock().Set(simcore::DeviceDateTime{year, quelvin::BCDToInt(write.Data[11]),
                                                        quelvin::BCDToInt(write.Data[12]),
                                                        quelvin::BCDToInt(write.Data[13]),
                                                        quelvin::BCDToInt(write.Data[14]),
                                                        quelvin::BCDToInt(write.Data[15])},
                                at);
                }
            }
            reply = {write.Accepted ? kWriteAcceptedFirst : kWriteRejectedFirst,
                     write.Accepted ? kAccepted : kRejected};
            break;
        }
    }
    // A silent command gets no reply, extra or stray bytes.
    if (silent) return;
    const Nanos ready = at + turnaround_;
    NoteMonitorFrame(ready, reply);
    Queue(reply, ready, true);
    // Extra bytes are queued after the reply, in a chunk of their own.
    if (!extra.empty()) Queue(extra, ready, false);
    // Not paced: the stray bytes reach the host's port with the reply's last byte, in their own chunk, and
    // are still there when the host sends its next command.
    if (!stray.empty()) QueueUnpaced(stray, Output().empty() ? ready : Output().back().Due);
}

}  // namespace m1sim
