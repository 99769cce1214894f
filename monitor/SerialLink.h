#pragma once
// `TSerialLink`: what the first-generation and the older-model links share. One serial port at the link's
// baud rate (opened through the port map, or through an opener that tests replace), the receive queue it
// fills, DTR and RTS, the raw-traffic events, and the one wait every exchange uses. Everything runs on the
// caller's thread: the wait reads the port itself and pumps the program's event loop, so a dialog's Abort
// button acts during a transfer. Failures raised inside the traffic events are swallowed.

#include "monitor/DataQueue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quelvin {

class Transport;
class LinkClock;

using TRawTrafficEvent = std::function<void(std::span<const uint8_t> bytes)>;
// Opens port n at `baud`: the transport, or null with the reason in `error`.
using TPortOpener = std::function<std::unique_ptr<Transport>(int port, uint32_t baud, std::string& error)>;

class TSerialLink {
public:
    static constexpr size_t kQueueCapacity = 2048;
    // The longest a wait goes without pumping the event loop and looking at the port.
    static constexpr std::chrono::milliseconds kPumpPeriod{10};

    explicit TSerialLink(uint32_t baud);
    ~TSerialLink();
    TSerialLink(const TSerialLink&) = delete;
    TSerialLink& operator=(const TSerialLink&) = delete;

    uint32_t Baud() const { return baud_; }

    // Seams. An empty opener means the port map ("portmap.txt", PortMap::Lookup) and the termios port; a null
    // clock the steady clock (the caller keeps a clock it passes alive). The pump is the program's event loop
    // (none by default).
    void SetOpener(TPortOpener opener);
    void SetClock(LinkClock* clock);
    void SetPump(std::function<void()> pump);

    // Closes the port; port 0 leaves it closed (true). Otherwise opens port n: false (the port closed, the
    // reason in `error` when given) when it does not open.
    bool SetPort(int n, std::string* error = nullptr);
    // The port number while a port is open, else 0.
    int CurrentPort() const;
    bool IsOpen() const;

    // Nothing happens without an open port.
    void SetDTR(bool on);
    void SetRTS(bool on);
    // Writes the bytes (whether they went out is not looked at), then raises OnRawOutput.
    void Send(std::span<const uint8_t> bytes);
    // The receive step: moves what waits at the port into the queue, never more than the queue has room for
    // (the rest waits for the next step), and raises OnRawInput with the bytes queued.
    void DataReceived();
    // Drops what the port and the queue hold now.
    void Discard();
    // Until the link clock reaches `time`, the receive step drops what arrives (the traffic event still sees
    // it): bytes that arrive while a command is still on the wire cannot be its answer.
    void DiscardUntil(std::chrono::nanoseconds time) { discardUntil_ = time; }
    // How long `count` bytes take on the line at the link's baud rate (10 bits each).
    std::chrono::nanoseconds WireTime(size_t count) const;
    TDataQueue& Queue() { return queue_; }

    // The one wait: until `done` answers true or `timeout` has passed on the monotonic clock. Each pass runs
    // the receive step, asks `done`, pumps, and waits at the port (or sleeps) at most 10 ms. True when `done`
    // ended it. An empty `done` waits the whole time (a pause).
    bool Wait(std::chrono::nanoseconds timeout, const std::function<bool()>& done);
    // The same for a reply of known length: `missing`, asked after `done`, tells how many of its bytes have
    // not come yet. Those cannot all be here before the line has carried all but one of them, so the pass
    // sleeps one byte's time less than that (at most the pump period) instead of waking for every byte of a
    // paced line; the last byte is never waited for longer than before. No sleep while the command is still
    // on the wire (the receive step drops by the time of the take).
    bool Wait(std::chrono::nanoseconds timeout, const std::function<bool()>& done,
              const std::function<size_t()>& missing);
    void Pause(std::chrono::nanoseconds duration) { Wait(duration, {}); }
    // The link clock's present time.
    std::chrono::nanoseconds Now();

    TRawTrafficEvent OnRawOutput;
    TRawTrafficEvent OnRawInput;

private:
    void ClosePort();
    void Pump();

    uint32_t baud_;
    TDataQueue queue_{kQueueCapacity};
    TPortOpener opener_;
    LinkClock* clock_ = nullptr;
    std::unique_ptr<LinkClock> steadyClock_;
    std::function<void()> pump_;
    std::unique_ptr<Transport> transport_;
    int port_ = 0;
    std::vector<uint8_t> carry_;  // taken from the transport, not yet queued (the queue was full)
    std::chrono::nanoseconds discardUntil_{std::chrono::nanoseconds::min()};
};

}  // namespace quelvin
