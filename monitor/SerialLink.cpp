#include "monitor/SerialLink.h"

#include "core/runtime/Log.h"
#include "sysio/ports/LinkClock.h"
#include "sysio/ports/PortMap.h"
#include "sysio/ports/SerialPort.h"
#include "sysio/ports/SerialTransport.h"
#include "sysio/ports/Transport.h"

#include <algorithm>

namespace quelvin {

namespace {

using std::chrono::nanoseconds;

constexpr int kDiscardPasses = 64;

// Port n through the port map beside the program, read anew at every open.
std::unique_ptr<Transport> OpenMappedPort(int n, uint32_t baud, std::string& error) {
    const PortMap map(PortMap::DefaultFile());
    std::unique_ptr<SerialPort> port = SerialPort::Open(map.Lookup(n), baud, error);
    if (!port) return nullptr;
    return std::make_unique<SerialTransport>(std::move(port));
}

void Raise(const TRawTrafficEvent& event, std::span<const uint8_t> bytes) {
    if (!event) return;
    try {
        event(bytes);
    } catch (...) {
        // A failing log or display must not end the exchange.
    }
}

}  // namespace

TSerialLink::TSerialLink(uint32_t baud) : baud_(baud), steadyClock_(std::make_unique<SteadyLinkClock>()) {}

TSerialLink::~TSerialLink() = default;

void TSerialLink::SetOpener(TPortOpener opener) {
    opener_ = std::move(opener);
}

void TSerialLink::SetClock(LinkClock* clock) {
    clock_ = clock;
    discardUntil_ = nanoseconds::min();  // a time of the clock before means nothing to this one
}

void TSerialLink::SetPump(std::function<void()> pump) {
    pump_ = std::move(pump);
}

void TSerialLink::ClosePort() {
    transport_.reset();
    port_ = 0;
    carry_.clear();
    discardUntil_ = nanoseconds::min();
}

bool TSerialLink::SetPort(int n, std::string* error) {
    ClosePort();
    if (n == 0) return true;
    std::string reason;
    std::unique_ptr<Transport> transport =
        opener_ ? opener_(n, baud_, reason) : OpenMappedPort(n, baud_, reason);
    if (!transport || !transport->IsOpen()) {
        if (error != nullptr) *error = reason;
        return false;
    }
    transport_ = std::move(transport);
    port_ = n;
    return true;
}

int TSerialLink::CurrentPort() const {
    return IsOpen() ? port_ : 0;
}

bool TSerialLink::IsOpen() const {
    return transport_ != nullptr && transport_->IsOpen();
}

void TSerialLink::SetDTR(bool on) {
    if (transport_) transport_->SetDTR(on);
}

void TSerialLink::SetRTS(bool on) {
    if (transport_) transport_->SetRTS(on);
}

void TSerialLink::Send(std::span<const uint8_t> bytes) {
    if (transport_) transport_->Write(bytes);
    Raise(OnRawOutput, bytes);
}

void TSerialLink::DataReceived() {
    if (transport_ && !transport_->IsGone() && Now() < discardUntil_) {
        // Still within the command's own time on the wire: whatever has come is left over from before. The
        // clock is read again after each take, so that bytes taken once the command can have arrived (the
        // thread held up between the two) are kept: they may be the answer.
        carry_.clear();
        for (std::vector<uint8_t> taken = transport_->TakeReceived(); !taken.empty();
             taken = transport_->TakeReceived()) {
            if (Now() >= discardUntil_) {
                carry_ = std::move(taken);
                break;
            }
            Raise(OnRawInput, taken);
        }
        if (carry_.empty()) return;
    }
    std::vector<uint8_t> queued;
    while (queue_.Room() > 0) {
        if (carry_.empty()) {
            if (!transport_ || transport_->IsGone()) break;
            carry_ = transport_->TakeReceived();
            if (carry_.empty()) break;
        }
        const size_t take = std::min(carry_.size(), queue_.Room());
        for (size_t i = 0; i < take; ++i) queue_.Push(carry_[i]);
        queued.insert(queued.end(), carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(take));
        carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(take));
    }
    if (!queued.empty()) Raise(OnRawInput, queued);
}

void TSerialLink::Discard() {
    // Through the receive step, so that the dropped bytes still reach the traffic log; bounded, so that a
    // line that never falls silent cannot hold the link here.
    for (int pass = 0; pass < kDiscardPasses; ++pass) {
        queue_.Clear();
        DataReceived();
        if (queue_.Count() == 0) break;
    }
    queue_.Clear();
    carry_.clear();
}

nanoseconds TSerialLink::WireTime(size_t count) const {
    return nanoseconds(static_cast<int64_t>(count) * 10 * 1'000'000'000LL / static_cast<int64_t>(baud_));
}

nanoseconds TSerialLink::Now() {
    return (clock_ != nullptr ? *clock_ : *steadyClock_).Now();
}

void TSerialLink::Pump() {
    if (!pump_) return;
    pump_();
}

bool TSerialLink::Wait(nanoseconds timeout, const std::function<bool()>& done) {
    return Wait(timeout, done, {});
}

bool TSerialLink::Wait(nanoseconds timeout, const std::function<bool()>& done,
                       const std::function<size_t()>& missing) {
    LinkClock& clock = clock_ != nullptr ? *clock_ : *steadyClock_;
    const nanoseconds deadline = clock.Now() + timeout;
    // The last pass slept with this many bytes missing: a sleep that brought none is not followed by another.
    size_t sleptMissing = 0;  // 0: it did not sleep
    for (;;) {
        DataReceived();
        if (done && done()) return true;
        const nanoseconds now = clock.Now();
        if (now >= deadline) return false;
        Pump();
        const nanoseconds step = std::min<nanoseconds>(deadline - now, kPumpPeriod);
        const size_t notYet = missing ? missing() : 0;
        const bool sleptInVain = sleptMissing == notYet;
        sleptMissing = 0;
        if (notYet > 2 && !sleptInVain && now >= discardUntil_ && transport_ && !transport_->IsGone()) {
            // One byte's time short of the earliest the last can come: a sleep that ends late costs nothing.
            // Counted from now only while bytes come as they cross the line: an adapter that hands them over
            // in packets (a USB serial cable) may hold some back, so after a sleep that brought none the
            // next packet is waited for at the port.
            clock.Sleep(std::min(step, WireTime(notYet - 2)));
            sleptMissing = notYet;
            continue;
        }
        if (transport_ && !transport_->IsGone() && queue_.Room() > 0) {
            transport_->WaitReadable(step);
        } else {
            clock.Sleep(step);
        }
    }
}

}  // namespace quelvin
