/*
 * Drives the first-generation monitor over the serial link. Each command first drops stale input,
 * then sends its bytes and waits for a fixed-length reply; a read reply's last byte is a checksum
 * that is verified. The block loops set the reading or writing flag and the current block, so that
 * Send can raise the matching progress event, and clearing its continue flag ends the loop after
 * that block. The downloaded image's two record streams are merged by time. Each stream keeps its
 * own cursor and its last date marker between calls.
 */
#include "monitor/merlo1/Merlo1Object.h"

#include "core/runtime/FlagScope.h"
#include "core/text/Format.h"

#include <algorithm>

namespace quelvin {

EBlockRejected::EBlockRejected(int block) : Exception(Format("Block %d rejected.", {block})), block_(block) {}

TMerlo1Object::TMerlo1Object() {
    // The hooks read this object's events each time they fire, so OnRawOutput or OnRawInput can be
    // set after construction and still take effect.
    link_.OnRawOutput = [this](std::span<const uint8_t> bytes) {
        if (OnRawOutput) OnRawOutput(bytes);
    };
    link_.OnRawInput = [this](std::span<const uint8_t> bytes) {
        if (OnRawInput) OnRawInput(bytes);
    };
}

void TMerlo1Object::SetPresentTime(std::function<TDateTime()> present) {
    present_ = std::move(present);
}

int TMerlo1Object::PresentYear() const {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    // The injected clock is used when one is set, otherwise Now(); only the year is kept.
    DecodeDate(present_ ? present_() : Now(), year, month, day);
    return year;
}

int TMerlo1Object::ShowDownloadDialog() {
    return download_ ? download_() : 0;
}

int TMerlo1Object::ShowUploadDialog() {
    return upload_ ? upload_() : 0;
}

void TMerlo1Object::SetPort(int n) {
    if (!link_.SetPort(n)) throw Exception("Could not open port.");
}

bool TMerlo1Object::TestPort(int n) {
    // The previous port is restored below on the answered path and on the failed path alike. A
    // failure at any step counts as no answer.
    const int previous = CurrentPort();
    bool answered = false;
    try {
        SetPort(n);
        // A termios port raises both lines when it opens; the other transports are told so here.
        EnableMonitor(true);
        answered = WakeUp();
    } catch (const std::exception&) {
        answered = false;
    }
    link_.SetPort(previous);
    return answered;
}

void TMerlo1Object::EnableMonitor(bool on) {
    monitorEnabled_ = on;
    link_.SetDTR(on);
    link_.SetRTS(on);
}

void TMerlo1Object::Send(std::span<const uint8_t> bytes) {
    lastCommand_.assign(bytes.begin(), bytes.end());
    // The deadline counts from the moment sending began, so the discard lasts until the last byte
    // has had its wire time.
    const std::chrono::nanoseconds start = link_.Now();
    link_.Send(bytes);
    // The monitor answers only after the whole command has reached it.
    link_.DiscardUntil(start + link_.WireTime(bytes.size()));
    const auto block = static_cast<uint8_t>(currentBlock_);
    // The writing flag is tested before the reading flag, and progress events receive the block as
    // a byte.
    if (writing_ && OnWriteProgress) {
        OnWriteProgress(block, continue_);
    } else if (reading_ && OnReadProgress) {
        OnReadProgress(block, continue_);
    }
}

void TMerlo1Object::CollectReply() {
    std::string batch;
    if (!link_.Queue().PopAll(batch)) return;
    // Only the bytes still missing are kept. For example, with 17 wanted, 10 held and a batch of
    // 12, seven are taken and five are dropped.
    const size_t room = replyWanted_ > reply_.size() ? replyWanted_ - reply_.size() : 0;
    const size_t take = std::min(room, batch.size());
    std::transform(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(take),
                   std::back_inserter(reply_), [](char c) { return static_cast<uint8_t>(c); });
}

void TMerlo1Object::AwaitReply(size_t n, bool verify, std::vector<uint8_t>& out) {
    reply_.clear();
    replyWanted_ = n;
    // The wait polls CollectReply until n bytes are held; the third callback gives how many are
    // still missing.
    const bool complete = link_.Wait(
        kReplyTimeout,
        [this, n] {
            CollectReply();
            return reply_.size() >= n;
        },
        [this, n] { return n - std::min(n, reply_.size()); });
    if (!complete) {
        // The handler is told; the command fails all the same (a block that never came is not read).
        if (OnTimeout) OnTimeout();
        throw Exception("Communications timeout.");
    }
    out = reply_;
    // Checking for n of 0 keeps out[n - 1] from indexing an empty reply.
    if (!verify || n == 0) return;
    const uint8_t received = out[n - 1];
    // The checksum covers the last command and every reply byte except the final one. In a 17-byte
    // read reply, that is 16 data bytes, and byte 16 is compared.
    const uint8_t calculated = M1ReplyChecksum(lastCommand_, std::span<const uint8_t>(out).first(n - 1));
    if (received == calculated) return;
    if (!OnBadChecksum) {
        throw Exception(Format("Bad checksum. Expected: %.2x Calculated: %.2x", {received, calculated}));
    }
    // proceed starts true, so a handler that leaves it alone accepts the reply as received.
    bool proceed = true;
    OnBadChecksum(received, proceed, calculated);
    if (!proceed) throw EUserAbort("checksum");
}

void TMerlo1Object::BeginCommand() {
    link_.Discard();
}

bool TMerlo1Object::WakeUp() {
    const std::vector<uint8_t> command = M1WakeUpCommand();
    const std::vector<uint8_t> expected(kM1WakeReply, kM1WakeReply + kM1WakeReplyLength);
    // A reply that arrives but does not match leads to another attempt. Any raised failure, a
    // time-out included, ends the attempts at once.
    for (int attempt = 0; attempt < kWakeAttempts; ++attempt) {
        try {
            BeginCommand();
            Send(command);
            std::vector<uint8_t> reply;
            AwaitReply(kM1WakeReplyLength, false, reply);
            if (reply == expected) return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

void TMerlo1Object::ReadCommand(std::span<const uint8_t> command, TM1Block& block) {
    BeginCommand();
    Send(command);
    std::vector<uint8_t> reply;
    // Received is zeroed before the wait, so a time-out or a refused checksum leaves the block
    // marked as not received.
    block.Expected = static_cast<uint8_t>(kM1ReadReplyLength);
    block.Received = 0;
    AwaitReply(kM1ReadReplyLength, true, reply);
    std::copy_n(reply.begin(), kM1BlockSize, block.Data.begin());
    block.Checksum = reply[kM1BlockSize];
    block.Received = static_cast<uint8_t>(reply.size());
}

bool TMerlo1Object::WriteCommand(std::span<const uint8_t> command) {
    BeginCommand();
    Send(command);
    std::vector<uint8_t> reply;
    AwaitReply(kM1WriteReplyLength, false, reply);
    // The write reply's second byte decides acceptance.
    return reply[1] == kM1Accepted;
}

void TMerlo1Object::ReadBlock(uint8_t n, TM1Block& block) {
    ReadCommand(M1ReadCommand(n), block);
}

bool TMerlo1Object::WriteBlock(uint8_t n, const TM1Block& block) {
    return WriteCommand(M1WriteCommand(n, block.Data));
}

void TMerlo1Object::ReadInfoBlock(TM1Block& block) {
    ReadCommand(M1ReadInfoCommand(), block);
}

bool TMerlo1Object::WriteInfoBlock(const TM1Block& block) {
    return WriteCommand(M1WriteInfoCommand(block.Data));
}

void TMerlo1Object::ReadBlocks(int first, int last) {
    // Resetting continue_ here keeps a stop requested in an earlier loop from ending this one.
    continue_ = true;
    const FlagScope reading(reading_);
    try {
        for (int b = first; b <= last; ++b) {
            currentBlock_ = b;
            ReadBlock(static_cast<uint8_t>(b), image_.Block(b));
            // The flag is checked after the read, so the block whose progress event cleared it is
            // still stored in the image.
            if (!continue_) break;
        }
    } catch (const EUserAbort&) {
        // The operator stopped the loop: no further report.
    }
}

void TMerlo1Object::WriteBlocks(int first, int last) {
    continue_ = true;
    const FlagScope writing(writing_);
    try {
        for (int b = first; b <= last; ++b) {
            currentBlock_ = b;
            const TM1Block& block = image_.Block(b);
            // A block the monitor refused is sent once more; refused again, nothing after it is written.
            if (!WriteBlock(static_cast<uint8_t>(b), block) && !WriteBlock(static_cast<uint8_t>(b), block)) {
                // EBlockRejected is not an EUserAbort, so it passes the catch below and reaches
                // the caller.
                throw EBlockRejected(b);
            }
            if (!continue_) break;
        }
    } catch (const EUserAbort&) {
        // The operator stopped the loop: no further report.
    }
}

bool TMerlo1Object::SetClock(TDateTime time) {
    TM1Block info;
    ReadInfoBlock(info);
    // Reading the block first keeps the monitor's other bytes in it unchanged.
    EncodeM1Clock(info.Data, time);
    return WriteInfoBlock(info);
}

void TMerlo1Object::ReadInfo(TM1InfoSummary& summary) {
    TM1Block info;
    ReadInfoBlock(info);
    TM1Block header;
    ReadBlock(0, header);
    // The summary is built from blocks read fresh from the monitor, not from the image.
    info_ = BuildM1InfoSummary(info.Data, header.Data);
    summary = info_;
}

void TMerlo1Object::DecodeRecordAt(uint16_t streamStart, int n, TM1DecodedRecord& decoded) const {
    image_.DecodeRecordAt(streamStart, n, PresentYear(), decoded);
}

void TMerlo1Object::DecodeStreamRecord(uint16_t start, int& cursor, StreamDate& date,
                                       TM1DecodedRecord& decoded) {
    const int presentYear = PresentYear();
    // Date markers are consumed here: each one updates the stream's year and month and advances
    // the cursor, so the record returned is the first non-marker at or after the cursor.
    for (;;) {
        image_.DecodeRecordAt(start, cursor, presentYear, decoded);
        if (decoded.Kind != m1kDateMarker) break;
        date = {decoded.Year, decoded.Month};
        ++cursor;
    }
    decoded.Year = date.Year;
    decoded.Month = date.Month;
}

void TMerlo1Object::NextReading(TM1DecodedRecord& decoded) {
    TM1DecodedRecord first;
    TM1DecodedRecord second;
    DecodeStreamRecord(image_.FirstStreamStart(), firstCursor_, firstDate_, first);
    DecodeStreamRecord(image_.SecondStreamStart(), secondCursor_, secondDate_, second);
    first.Stream = 1;
    second.Stream = 0;
    // If the second stream is empty, the first is taken, even when it is empty too, which marks
    // the end. On equal times the second stream wins; for example, two records at 10:00 yield the
    // second stream's record first.
    const bool takeFirst =
        second.Kind == m1kEmpty || (first.Kind != m1kEmpty && RecordTime(first) < RecordTime(second));
    if (takeFirst) {
        decoded = first;
        // Only the taken stream's cursor advances, so the other record is decoded again on the
        // next call.
        ++firstCursor_;
    } else {
        decoded = second;
        ++secondCursor_;
    }
}

void TMerlo1Object::FirstReading(TM1DecodedRecord& decoded) {
    // The cursors are reset but the stream dates are not, which is how year and month carry over
    // between downloads.
    firstCursor_ = 0;
    secondCursor_ = 0;
    NextReading(decoded);
}

int TMerlo1Object::ReadingCount() {
    int count = 0;
    TM1DecodedRecord decoded;
    // The count stops at the first empty merged record; other record kinds are walked past without
    // being counted.
    for (FirstReading(decoded); decoded.Kind != m1kEmpty; NextReading(decoded)) {
        if (decoded.Kind == m1kReading || decoded.Kind == m1kEvent1 || decoded.Kind == m1kEvent2) ++count;
    }
    return count;
}

TMerlo1Object& Merlo1Object() {
    static TMerlo1Object object;
    return object;
}

}  // namespace quelvin
