/*
 * Simulates the older monitor's serial download. A session sends two ENQ steps and an EOT step,
 * each waiting for a fixed host answer, then block 1 carrying the header and data blocks carrying
 * the stored readings, each answered by ACK, then a closing EOT. HostByte matches answers byte by
 * byte against expected_, and Advance picks the next item from phase_; a wrong byte or a closed
 * port stops the session until the next start condition. Readings come from SetReadings or from a
 * study schedule, taken at session start. Fault rules per step, block, end or data can silence,
 * prefix garbage, swap the lead byte, spoil the checksum, cut a block, arrange one resend or
 * override the block count.
 */
#include "tools/kbsim/KestrelboxDevice.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace kbsim {

namespace {

// Link control bytes: ENQ opens steps 1 and 2, EOT is step 3 and the closing item, ACK is the
// host's answer to step 3, each block and the end, SOH leads each block and seeds its checksum.
constexpr uint8_t kEnq = 0x05;
constexpr uint8_t kEot = 0x04;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kSoh = 0x01;
// Header offsets: the zero-padded patient ID field, the reading count and the two-digit year.
constexpr size_t kIdAt = 26;
constexpr size_t kIdLength = 12;
constexpr size_t kCountAt = 57;
constexpr size_t kYearAt = 85;
// Year before any study sets one; GeneratedReadings also dates its readings from 2000 plus this.
constexpr uint8_t kDefaultYear = 25;
// The frame bytes nobody reads: the block number, its complement and the data length before the data, an
// end-of-text mark after it.
constexpr uint8_t kDataLength = 0x80;
constexpr uint8_t kDataEnd = 0x03;
// The header's period fields, at the places the study record names them.
constexpr size_t kPeriodCountAt = 67;
constexpr size_t kPeriodPairsAt = 68;
// Only the first six schedule periods fit the header; later ones are not shown there.
constexpr size_t kMaxHeaderPeriods = 6;
constexpr size_t kAsleepStartAt = 87;  // hour, minute
constexpr size_t kAwakeStartAt = 89;   // hour, minute
// Condition values written to reading byte 4 and matched against a schedule period's Kind.
constexpr int kAwakeKind = 1;
constexpr int kAsleepKind = 2;
constexpr uint8_t kReadingFlags = 0x01;

// Reading numbers missing from the script get code 0.
uint8_t CodeOf(const KbCodeScript& codes, size_t number) {
    const auto it = codes.find(number);
    return it == codes.end() ? 0 : it->second;
}

// month must be 1 to 12; the Gregorian rule gives February 29 days in 2000 and 28 in 2100.
int DaysIn(int month, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// Sums the 132 bytes after the block's SOH, starting from the SOH value, and keeps the low 8 bits,
// so the lead byte the body lacks is counted too. The seed stays SOH even when a Byte rule changes
// the lead byte sent.
uint8_t KbChecksum(ByteView first132) {
    return static_cast<uint8_t>(std::accumulate(first132.begin(), first132.end(), unsigned{kSoh}) & 0xFF);
}

// Codes every 25th reading from reading 5: 5 gets 0x30, 30 gets 0x31, 55 gets 0x32, 80 gets 0x33,
// 105 gets 0x30 again.
KbCodeScript DefaultCodeScript() {
    KbCodeScript codes;
    for (size_t n = 5, k = 0; n <= kMaxReadings; n += 25, ++k) codes[n] = static_cast<uint8_t>(0x30 + k % 4);
    return codes;
}

// Parses comma-separated reading=code items: "3=7,10=255" gives readings 3 and 10 codes 7 and 255,
// and a later item for the same reading wins. "none" gives an empty script; an empty text or a
// trailing comma yields an empty item, which throws.
KbCodeScript ParseCodeScript(std::string_view text) {
    KbCodeScript codes;
    if (text == "none") return codes;
    // at may equal text.size() so the item after the last comma is parsed; npos from find is
    // clamped to the size.
    for (size_t at = 0; at <= text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string_view item = text.substr(at, comma - at);
        const size_t eq = item.find('=');
        unsigned long number = 0, code = 0;
        if (eq == std::string_view::npos || !simcore::ParseWhole(item.substr(0, eq), number) || number < 1 ||
            number > kMaxReadings || !simcore::ParseWhole(item.substr(eq + 1), code) || code > 0xFF)
            throw std::invalid_argument("a code script item is reading=code (1-255, 0-255): " +
                                        std::string(item));
        codes[number] = static_cast<uint8_t>(code);
        at = comma + 1;
    }
    return codes;
}

// Builds count readings 20 minutes apart from 2025-12-31 20:00, so a long run crosses the year
// end. Precedence makes 7 * n % 40 equal (7n) mod 40: index 6 gives systolic 112 + 2 = 114.
std::vector<KbReading> GeneratedReadings(size_t count, const KbCodeScript& codes) {
    std::vector<KbReading> readings;
    int year = 2000 + kDefaultYear, month = 12, day = 31, hour = 20, minute = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto n = static_cast<unsigned>(i);
        KbReading r{};
        r[0] = static_cast<uint8_t>(112 + 7 * n % 40);                // systolic
        r[1] = static_cast<uint8_t>(68 + 3 * n % 20);                 // diastolic
        r[2] = static_cast<uint8_t>(58 + 5 * n % 30);                 // heart rate
        r[3] = 0;                                                     // error bits
        // Hours 7 to 21 are awake: the first six readings, 20:00 to 21:40, are awake and 22:00 is
        // the first asleep one.
        r[4] = static_cast<uint8_t>(hour >= 7 && hour < 22 ? 1 : 2);  // condition: awake, asleep
        r[5] = static_cast<uint8_t>(hour);
        r[6] = static_cast<uint8_t>(minute);
        r[7] = static_cast<uint8_t>(day);
        r[8] = static_cast<uint8_t>(month);
        r[9] = kReadingFlags;          // flag bits
        // Script numbers are 1-based.
        r[10] = CodeOf(codes, i + 1);  // monitor code
        readings.push_back(r);
        // After 23:40 the next time is 00:00 of day 32, which rolls to 1 January of the next year;
        // each continue stops the carry once a unit no longer overflows.
        if ((minute += 20) < 60) continue;
        minute -= 60;
        if (++hour < 24) continue;
        hour = 0;
        if (++day <= DaysIn(month, year)) continue;
        day = 1;
        if (++month <= 12) continue;
        month = 1;
        ++year;
    }
    return readings;
}

// Every header byte first gets a filler derived from its index, so fields nobody sets are not
// zero. SetReadings({}) also writes the count field.
KestrelboxDevice::KestrelboxDevice(simcore::Transcript* transcript)
    : SerialDevice(transcript, simcore::DeviceDateTime{2025, 1, 1, 8, 0, 0}, kKestrelboxBaud) {
    for (size_t i = 0; i < header_.size(); ++i) header_[i] = static_cast<uint8_t>((i * 37 + 11) & 0xFF);
    header_[kYearAt] = kDefaultYear;
    SetPatientID("KB-SIM-0001");
    SetReadings({});
}

void KestrelboxDevice::SetPatientID(std::string_view id) {
    // The whole ID field is cleared first so a shorter ID leaves nothing of a longer one; IDs over
    // 12 bytes are cut.
    std::fill_n(header_.begin() + kIdAt, kIdLength, uint8_t{0});
    std::copy_n(id.begin(), std::min(id.size(), kIdLength), header_.begin() + kIdAt);
}

void KestrelboxDevice::SetReadings(std::vector<KbReading> readings) {
    // Checked before the move, so a rejected vector leaves the stored readings and count as they
    // were.
    if (readings.size() > kMaxReadings)
        throw std::invalid_argument("the older monitor holds at most 255 readings");
    readings_ = std::move(readings);
    header_[kCountAt] = static_cast<uint8_t>(readings_.size());
}

// Start is minutes from midnight: 1350 is stored as hour 22 in its period pair and as 22, 30 in a
// sleep or wake field. The store is emptied and study_ keeps the schedule for TakeDueReadings.
void KestrelboxDevice::BeginStudy(simcore::StudySchedule schedule, Nanos at) {
    const simcore::DeviceDateTime start = Clock().At(at);
    // Clears the count and all six pairs so a shorter schedule leaves no stale pairs.
    std::fill(header_.begin() + kPeriodCountAt, header_.begin() + kPeriodPairsAt + 2 * kMaxHeaderPeriods, 0);
    const auto& periods = schedule.Periods();
    const size_t shown = std::min(periods.size(), kMaxHeaderPeriods);
    header_[kPeriodCountAt] = static_cast<uint8_t>(shown);
    for (size_t q = 0; q < shown; ++q) {
        header_[kPeriodPairsAt + 2 * q] = static_cast<uint8_t>(periods[q].Start / 60);
        header_[kPeriodPairsAt + 2 * q + 1] = static_cast<uint8_t>(std::min(periods[q].Interval, 255));
    }
    // The first period of each kind gives that field's time; with none, 0:00 is written.
    for (const std::pair<int, size_t>& field :
         {std::pair{kAsleepKind, kAsleepStartAt}, std::pair{kAwakeKind, kAwakeStartAt}}) {
        const int kind = field.first;
        const auto p = std::find_if(periods.begin(), periods.end(),
                                    [kind](const simcore::SchedulePeriod& q) { return q.Kind == kind; });
        header_[field.second] = static_cast<uint8_t>(p == periods.end() ? 0 : p->Start / 60);
        header_[field.second + 1] = static_cast<uint8_t>(p == periods.end() ? 0 : p->Start % 60);
    }
    SetReadings({});
    header_[kYearAt] = static_cast<uint8_t>(start.Year % 100);
    study_.Begin(std::move(schedule), start);
    Note(at, "study from " + std::to_string(start.Year) + "-" + std::to_string(start.Month) + "-" +
                 std::to_string(start.Day) + ": " + study_.Schedule().ToText());
}

// n starts at the number taken before this batch, so StudyValues continues across calls instead of
// restarting at 0.
void KestrelboxDevice::TakeDueReadings(Nanos at) {
    const std::vector<simcore::ScheduledReading> due = study_.TakeDue(Clock().At(at));
    size_t n = study_.Taken() - due.size();
    for (const simcore::ScheduledReading& reading : due) {
        // A full store ends the study; the batch's remaining due readings are dropped.
        if (readings_.size() >= kMaxReadings) {
            Note(at, "reading store full");
            study_.End();
            break;
        }
        const simcore::MeasuredValues v = simcore::StudyValues(n++);
        const simcore::DeviceDateTime& t = reading.When;
        KbReading r{};
        r[0] = static_cast<uint8_t>(v.Systolic);
        r[1] = static_cast<uint8_t>(v.Diastolic);
        r[2] = static_cast<uint8_t>(v.HeartRate);
        r[4] = static_cast<uint8_t>(reading.Kind);  // condition
        r[5] = static_cast<uint8_t>(t.Hour);
        r[6] = static_cast<uint8_t>(t.Minute);
        r[7] = static_cast<uint8_t>(t.Day);
        r[8] = static_cast<uint8_t>(t.Month);
        r[9] = kReadingFlags;
        // The code follows the reading's place in the store.
        r[10] = CodeOf(codes_, readings_.size() + 1);
        // The header year follows the first stored reading, which may be a year after the study
        // start.
        if (readings_.empty()) header_[kYearAt] = static_cast<uint8_t>(t.Year % 100);
        readings_.push_back(r);
    }
    header_[kCountAt] = static_cast<uint8_t>(readings_.size());
}

// Rounds readings up to whole blocks; extraBlock_ adds a trailing block when the last one is
// exactly full, including with no readings, where it gives 1 instead of 0.
int KestrelboxDevice::DataBlockCount() const {
    const size_t n = readings_.size();
    const size_t blocks = (n + kReadingsPerBlock - 1) / kReadingsPerBlock;
    return static_cast<int>(blocks + (extraBlock_ && n % kReadingsPerBlock == 0 ? 1 : 0));
}

// Block 1 carries the header; block k from 2 carries readings from index (k - 2) *
// kReadingsPerBlock. Slots past the last reading stay zero, as does all of an extra block.
Bytes KestrelboxDevice::BlockBody(int k) const {
    Bytes body(kBlockBody, 0);
    body[0] = static_cast<uint8_t>(k);
    // Complement of the low byte: block 2 gives 0xFD.
    body[1] = static_cast<uint8_t>(0xFF - (k & 0xFF));
    body[2] = kDataLength;
    if (k == 1) {
        std::copy(header_.begin(), header_.end(), body.begin() + 3);
    } else {
        const size_t first = static_cast<size_t>(k - 2) * kReadingsPerBlock;
        for (size_t j = 0; j < kReadingsPerBlock && first + j < readings_.size(); ++j) {
            const KbReading& r = readings_[first + j];
            std::copy(r.begin(), r.end(), body.begin() + static_cast<std::ptrdiff_t>(3 + j * kReadingBytes));
        }
    }
    body[131] = kDataEnd;
    body[132] = KbChecksum(ByteView(body.data(), 132));
    return body;
}

// ---- Starting and stopping ----

void KestrelboxDevice::LineChange(simcore::ControlLine line, bool on, Nanos time) {
    // With startOnOpen_, any line edge while a start is awaited begins a session; otherwise only a
    // rising RTS does, at any time.
    NoteLineEdge(line, on, time);
    if (startOnOpen_) {
        if (awaitingOpen_) StartSession(time);
    } else if (line == simcore::ControlLine::RTS && on) {
        // Every RTS on starts again: a host that reopened the port unseen raises it once more.
        StartSession(time);
    }
}

void KestrelboxDevice::PortOpenChange(bool open, Nanos time) {
    Note(time, open ? "port opened" : "port closed");
    if (open) {
        if (startOnOpen_) StartSession(time);
        return;
    }
    // Nothing goes through a closed port; the next opening starts afresh.
    if (phase_ != Phase::Idle && phase_ != Phase::Done && phase_ != Phase::Stopped) Stop(time, "port closed");
    DropOutput();
    awaitingOpen_ = true;
}

void KestrelboxDevice::StartSession(Nanos at) {
    // This comes first so DataBlockCount below counts the new readings.
    TakeDueReadings(at);  // the readings the study holds by now go out
    ++sessions_;
    awaitingOpen_ = false;
    completed_ = false;
    DropOutput();
    resendAt_.reset();
    OutPacer() = simcore::WirePacer(Baud());  // what was dropped never crossed the line
    block_ = 0;
    dataBlocks_ = DataBlockCount();
    // A Data rule overrides the block count with its Value, the last one winning.
    for (const KbFaultRule* rule : faults_.OnItem(KbTrigger::Data, 0)) {
        NoteFault(at, rule->ToText());
        dataBlocks_ = rule->Value;
    }
    Note(at, "session " + std::to_string(sessions_) + ": " + std::to_string(readings_.size()) +
                 " readings, " + std::to_string(dataBlocks_) + " data blocks");
    SendStep(1, at + startDelay_);
}

// Cancels a pending resend and re-arms the start condition; queued output stays.
void KestrelboxDevice::Stop(Nanos at, const std::string& why) {
    Note(at, "monitor stops: " + why);
    phase_ = Phase::Stopped;
    resendAt_.reset();
    awaitingOpen_ = true;
}

// ---- The host's answers ----

void KestrelboxDevice::HostBytes(ByteView bytes, Nanos writeTime) {
    if (!bytes.empty()) NoteHostFrame(writeTime, bytes);
    for (const uint8_t b : bytes) HostByte(b, Arrival(writeTime));
}

// got_ counts matched bytes: step 1 needs both of its two bytes before step 2 is sent after
// turnaround_, while a single wrong byte stops the session.
void KestrelboxDevice::HostByte(uint8_t byte, Nanos arrival) {
    const bool waiting = phase_ == Phase::Step1 || phase_ == Phase::Step2 || phase_ == Phase::Step3 ||
                         phase_ == Phase::BlockAck || phase_ == Phase::EndAck;
    if (!waiting) {
        Note(arrival, "host byte while no answer is due: " + simcore::HexBytes(ByteView(&byte, 1)));
        return;
    }
    if (byte != expected_[got_]) {
        ++answerErrors_;
        Stop(arrival, "expected " + simcore::HexBytes(ByteView(&expected_[got_], 1)) + ", got " +
                          simcore::HexBytes(ByteView(&byte, 1)));
        return;
    }
    if (++got_ < expected_.size()) return;
    ++answersIn_;
    Advance(arrival + turnaround_);
}

void KestrelboxDevice::Advance(Nanos ready) {
    // The awaited answer came, so no resend is due.
    resendAt_.reset();
    switch (phase_) {
        case Phase::Step1:
            SendStep(2, ready);
            break;
        case Phase::Step2:
            SendStep(3, ready);
            break;
        case Phase::Step3:
            SendBlock(1, ready);
            break;
        case Phase::BlockAck:
            // Blocks run 1 to 1 + dataBlocks_: with 3 data blocks, the ACK to block 4 leads to the
            // end EOT.
            if (block_ < 1 + dataBlocks_)
                SendBlock(block_ + 1, ready);
            else
                SendEnd(ready);
            break;
        case Phase::EndAck:
            phase_ = Phase::Done;
            completed_ = true;
            // Completion re-arms the start so the host can download again.
            awaitingOpen_ = true;
            Note(ready, "session complete");
            break;
        default:
            break;
    }
}

// ---- What the monitor sends ----

bool KestrelboxDevice::ApplyItemRules(KbTrigger trigger, int index, Nanos ready, uint8_t& first,
                                      std::vector<const KbFaultRule*>& fired) {
    // Two passes: a Silent rule stops before anything is sent, even if a Garbage rule also fired;
    // otherwise garbage is queued ahead of the item and a Byte rule replaces its lead byte, the
    // last winning. fired goes back for item-specific actions.
    fired = faults_.OnItem(trigger, index);
    for (const KbFaultRule* rule : fired) {
        NoteFault(ready, rule->ToText());
        if (rule->Action == KbAction::Silent) {
            Stop(ready, "silent from " + rule->ToText());
            return false;
        }
    }
    for (const KbFaultRule* rule : fired) {
        if (rule->Action == KbAction::Garbage) Send(rule->Bytes, ready);
        if (rule->Action == KbAction::Byte) first = rule->Bytes[0];
    }
    return true;
}

void KestrelboxDevice::SendStep(int step, Nanos ready) {
    uint8_t first = step == 3 ? kEot : kEnq;
    std::vector<const KbFaultRule*> fired;
    if (!ApplyItemRules(KbTrigger::Step, step, ready, first, fired)) return;
    Send({first}, ready);
    got_ = 0;
    if (step == 1) {
        phase_ = Phase::Step1;
        expected_ = {'o', 0x90};
    } else if (step == 2) {
        phase_ = Phase::Step2;
        expected_ = {'3', 0xCC};
    } else {
        phase_ = Phase::Step3;
        expected_ = {kAck};
    }
}

void KestrelboxDevice::SendBlock(int block, Nanos ready) {
    // Set before the rules so a Silent stop still leaves the block reached.
    block_ = block;
    uint8_t first = kSoh;
    std::vector<const KbFaultRule*> fired;
    if (!ApplyItemRules(KbTrigger::Block, block, ready, first, fired)) return;
    Bytes body = BlockBody(block);
    std::optional<Nanos> resendWait;
    for (const KbFaultRule* rule : fired) {
        // BadSum adds Value to the checksum mod 256; Cut resizes the body to Value bytes; Resend
        // arms one repeat.
        if (rule->Action == KbAction::BadSum) body[132] = static_cast<uint8_t>(body[132] + rule->Value);
        if (rule->Action == KbAction::Cut) body.resize(static_cast<size_t>(rule->Value));
        if (rule->Action == KbAction::Resend) resendWait = rule->Wait;
    }
    Bytes message(1 + body.size(), first);
    std::copy(body.begin(), body.end(), message.begin() + 1);
    Send(message, ready);
    ++blocksSent_;
    phase_ = Phase::BlockAck;
    expected_ = {kAck};
    got_ = 0;
    if (resendWait) {
        // Counted from when this message, the last queued item, is due on the line.
        resendAt_ = Output().back().Due + *resendWait;
        resendMessage_ = message;
    }
}

void KestrelboxDevice::SendEnd(Nanos ready) {
    uint8_t first = kEot;
    std::vector<const KbFaultRule*> fired;
    if (!ApplyItemRules(KbTrigger::End, 0, ready, first, fired)) return;
    Send({first}, ready);
    phase_ = Phase::EndAck;
    expected_ = {kAck};
    got_ = 0;
}

void KestrelboxDevice::Send(const Bytes& bytes, Nanos ready) {
    // Queued and logged together; empty garbage is queued but not logged.
    Queue(bytes, ready);
    if (!bytes.empty()) NoteMonitorFrame(ready, bytes);
}

// Includes the pending resend so the driver wakes then even with no queued output.
std::optional<Nanos> KestrelboxDevice::NextDue() const {
    std::optional<Nanos> due = SerialDevice::NextDue();
    if (resendAt_ && (!due || *resendAt_ < *due)) due = resendAt_;
    return due;
}

std::vector<simcore::OutputItem> KestrelboxDevice::TakeOutput(Nanos upTo) {
    // At most one repeat, and only while the block's ACK is awaited and no byte of it has arrived;
    // it is queued at resendAt_ before the base class hands out output up to upTo.
    if (resendAt_ && *resendAt_ <= upTo && phase_ == Phase::BlockAck && got_ == 0) {
        const Nanos at = *resendAt_;
        resendAt_.reset();  // once
        Note(at, "no acknowledgement: block " + std::to_string(block_) + " again");
        Send(resendMessage_, at);
        ++blocksSent_;
    }
    return SerialDevice::TakeOutput(upTo);
}

}  // namespace kbsim
