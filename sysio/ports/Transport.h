#pragma once
// The byte stream to a monitor: a serial port, the USB cable, or a fake one in tests. A protocol engine only
// talks to this interface and never knows which transport it has.
//
// Everything here is called on the thread that called into the link. A transport that owns a thread (the USB
// cable) lets that thread only append received bytes to a locked queue and signal a descriptor; a serial port
// is read by the caller's thread inside TakeReceived.

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace quelvin {

class Transport {
public:
    virtual ~Transport() = default;

    // Sends all bytes; false when they could not be written.
    virtual bool Write(std::span<const uint8_t> bytes) = 0;
    // One chunk of the bytes received so far, as the port delivered them; empty when nothing waits.
    virtual std::vector<uint8_t> TakeReceived() = 0;
    // Returns when received bytes wait, the transport is gone, or the time-out has passed. Callers never pass
    // a time-out of 0 or less.
    virtual void WaitReadable(std::chrono::nanoseconds timeout) = 0;

    // Line controls; false when the line cannot be set (a pseudo-terminal has no modem lines).
    virtual bool SetBreak(bool on) = 0;
    virtual bool SetDTR(bool on) = 0;
    virtual bool SetRTS(bool on) = 0;

    virtual bool IsOpen() const = 0;
    // The device went away (a hang-up, a pulled cable): a waiting command ends at once.
    virtual bool IsGone() const = 0;
};

}  // namespace quelvin
