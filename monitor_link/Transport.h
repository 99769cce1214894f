#pragma once
// The byte stream to the monitor: a serial port, the USB cable, or a fake one in tests. The protocol
// engine only talks to this interface and never knows which transport it has.
//
// Everything here is called on the thread that called into the library. A transport that owns a thread
// (the USB cable) lets that thread only append received bytes to a locked queue and signal a descriptor;
// a serial port is read by the caller's thread inside TakeReceived.

#include "monitor_link/LinkTypes.h"

namespace m2link {

class Transport {
public:
    virtual ~Transport() = default;

    // Sends all bytes; false when they could not be written.
    virtual bool Write(ByteView bytes) = 0;
    // One chunk of the bytes received so far, as the port delivered them; empty when nothing waits.
    virtual Bytes TakeReceived() = 0;
    // Returns when received bytes wait, the transport is gone, or the time-out has passed. The engine
    // never passes a time-out of 0 or less.
    virtual void WaitReadable(Nanos timeout) = 0;

    // Line controls; false when the line cannot be set (a pseudo-terminal has no modem lines).
    virtual bool SetBreak(bool on) = 0;
    virtual bool SetDTR(bool on) = 0;
    virtual bool SetRTS(bool on) = 0;

    virtual bool IsOpen() const = 0;
    // The device went away (a hang-up, a pulled cable): a waiting command ends at once.
    virtual bool IsGone() const = 0;
};

}  // namespace m2link
