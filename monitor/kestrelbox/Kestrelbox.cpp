#include "monitor/kestrelbox/Kestrelbox.h"

#include "core/text/Exceptions.h"
#include "core/text/Format.h"

#include <algorithm>

namespace quelvin {

namespace {

// A "no limit" wait still comes back to look at the stop flag and the clock this often.
constexpr std::chrono::hours kUnlimitedStep{1};

template <typename Event, typename... Args>
void RaiseSwallowed(const Event& event, Args... args) {
    if (!event) return;
    try {
        event(args...);
    } catch (...) {
        // A failing display must not end the transfer.
    }
}

}  // namespace

TKestrelbox::TKestrelbox() {
    link_.OnRawOutput = [this](std::span<const uint8_t> bytes) {
        if (OnRawOutput) OnRawOutput(bytes);
    };
    link_.OnRawInput = [this](std::span<const uint8_t> bytes) {
        if (OnRawInput) OnRawInput(bytes);
    };
}

int TKestrelbox::ShowDownloadDialog() {
    return download_ ? download_() : 0;
}

bool TKestrelbox::SetPort(int n, std::string* error) {
    return link_.SetPort(n, error);
}

void TKestrelbox::Send(std::span<const uint8_t> bytes) {
    // The link raises OnRawOutput; a write that fails shows as a monitor that does not answer.
    link_.Send(bytes);
}

size_t TKestrelbox::ReadBytes(uint8_t* buffer, size_t n) {
    size_t taken = 0;
    while (taken < n && !stop_ && link_.Queue().Pop(buffer[taken])) ++taken;
    return taken;
}

bool TKestrelbox::ReadByte(uint8_t& byte, int timeoutMs) {
    bool got = false;
    const auto done = [&] {
        if (stop_) return true;
        got = ReadBytes(&byte, 1) == 1;
        return got;
    };
    if (timeoutMs > 0) {
        link_.Wait(std::chrono::milliseconds(timeoutMs), done);
    } else {
        while (!link_.Wait(kUnlimitedStep, done)) {
        }
    }
    return got && !stop_;
}

bool TKestrelbox::Handshake() {
    static constexpr uint8_t kExpected[] = {kKbEnquiry, kKbEnquiry, kKbEnd};
    int step = 1;
    std::chrono::milliseconds wait = kFirstWait;
    for (;;) {
        if (stop_) return true;
        uint8_t received = 0;
        if (!ReadByte(received, static_cast<int>(wait.count()))) return stop_;
        // Before the first enquiry the line may carry anything: the wait starts again.
        if (step == 1 && received != kKbEnquiry) continue;
        RaiseSwallowed(OnHandshakeProgress, step);
        const uint8_t expected = kExpected[step - 1];
        if (received != expected) {
            if (!OnMismatch) {
                throw Exception(
                    Format("Byte: %d  expecting 0x%2.2x - got: 0x%2.2x", {step, expected, received}));
            }
            RaiseSwallowed(OnMismatch, static_cast<int>(expected), static_cast<int>(received));
            return false;
        }
        // Each answer byte is a write of its own, as the monitor takes them.
        switch (step) {
            case 1:
                Send(std::to_array<uint8_t>({'o'}));
                Send(std::to_array<uint8_t>({0x90}));
                wait = kHandshakeWait;
                break;
            case 2:
                Send(std::to_array<uint8_t>({'3'}));
                Send(std::to_array<uint8_t>({0xCC}));
                break;
            default:
                Send(std::to_array<uint8_t>({kKbAck}));
                return true;
        }
        ++step;
    }
}

int TKestrelbox::ReadBlock(int n, TKbBlock& block) {
    uint8_t start = 0;
    if (!ReadByte(start, static_cast<int>(kBlockStartWait.count()))) return kBlockFailed;
    if (start == kKbEnd) {
        Send(std::to_array<uint8_t>({kKbAck}));
        progressTotal_ = 0;
        if (OnEnd) OnEnd();
        return kBlockEnd;
    }
    if (start != kKbStart) {
        if (OnMismatch) OnMismatch(kKbStart, start);
        return kBlockFailed;
    }
    // The store holds 30 blocks: a monitor that goes on is not followed.
    if (n < 1 || n > kKbBlocks) return kBlockFailed;

    block.fill(0);
    size_t arrived = 0;
    const bool complete = link_.Wait(
        kBlockWait,
        [&] {
            if (stop_) return true;
            arrived += ReadBytes(block.data() + 1 + arrived, kKbBlockBytes - arrived);
            return arrived >= kKbBlockBytes;
        },
        [&] { return kKbBlockBytes - std::min<size_t>(kKbBlockBytes, arrived); });
    if (!complete || arrived < kKbBlockBytes) {
        // Partly arrived: its checksum would be tested over bytes that never came. Never acknowledged.
        if (!complete) stop_ = true;
        return kBlockFailed;
    }
    const uint8_t calculated = KbBlockChecksum(block);
    if (calculated != block[kKbChecksumPos]) {
        if (OnBadChecksum) OnBadChecksum(block[kKbChecksumPos], calculated);
        return kBlockBadChecksum;
    }
    Send(std::to_array<uint8_t>({kKbAck}));
    if (n == 1) {
        TKbHeader header{};
        std::copy_n(block.begin() + kKbDataStart, kKbDataSize, header.begin());
        progressTotal_ = BlockCount(header);
    }
    if (OnBlock) OnBlock(n, progressTotal_);
    return kBlockGood;
}

int TKestrelbox::Download() {
    stop_ = false;
    // Nothing of an earlier download may be read after this one, whatever becomes of it.
    for (TKbBlock& block : store_) block.fill(0);
    progressTotal_ = 0;

    // The monitor starts talking as soon as RTS rises, so the line is emptied before that, not after.
    link_.SetDTR(false);
    link_.SetRTS(false);
    link_.Discard();
    link_.SetRTS(true);

    if (!Handshake()) return stop_ ? kStopped : kHandshakeFailed;
    int result = kBlockGood;
    int n = 1;
    for (; result == kBlockGood; ++n) {
        TKbBlock received{};
        result = ReadBlock(n, received);
        if (result == kBlockGood) store_[static_cast<size_t>(n)] = received;
    }
    const int last = n - 2;  // the last block stored
    switch (result) {
        case kBlockEnd:
            return last >= KbLastNeededBlock(GetReadingCount()) ? kComplete : kStopped;
        case kBlockBadChecksum:
            return kBadChecksum;
        default:
            return kStopped;
    }
}

void TKestrelbox::Abort() {
    stop_ = true;
    if (OnAbort) OnAbort();
}

const TKbBlock& TKestrelbox::Block(int n) const {
    static const TKbBlock kNone{};
    return n >= 1 && n <= kKbBlocks ? store_[static_cast<size_t>(n)] : kNone;
}

TKbHeader TKestrelbox::GetHeader() const {
    TKbHeader header{};
    const TKbBlock& block = Block(1);
    std::copy_n(block.begin() + kKbDataStart, kKbDataSize, header.begin());
    return header;
}

std::string TKestrelbox::GetPatientID() const {
    return KbPatientID(GetHeader());
}

int TKestrelbox::GetReadingCount() const {
    return Block(1)[kKbDataStart + kKbCountByte];
}

TKbReading TKestrelbox::GetReading(int i) const {
    TKbReading reading{};
    if (i < 1 || i > kKbMaxReadings) return reading;
    const TKbReadingPlace place = KbReadingPlace(i);
    const TKbBlock& block = Block(place.Block);
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(kKbDataStart) + place.Offset, kKbReadingSize,
                reading.begin());
    return reading;
}

int TKestrelbox::BlockCount(const TKbHeader& header) {
    return KbBlockCount(header[kKbCountByte]);
}

TKestrelbox& KestrelboxObject() {
    static TKestrelbox object;
    return object;
}

}  // namespace quelvin
