#pragma once
// A serial port through termios, as the link libraries use it: raw 8N1 at a fixed baud rate, no flow
// control, reads that never block, DTR, RTS and break under our control, and the port held exclusively
// while it is open. A hang-up (the adapter pulled, the other end of a pseudo-terminal closed) makes it gone.
//
// When its map entry names an observer, every DTR, RTS and break change is also sent there as a datagram
// "<BRK|DTR|RTS> <0|1> <CLOCK_MONOTONIC nanoseconds>": a pseudo-terminal carries no modem lines and no break,
// so that is how a simulated monitor behind one learns of them.

#include "sysio/ports/PortMap.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>

namespace quelvin {

class SerialPort {
public:
    // Opens the entry's device at `baud` (a standard rate such as 9600 or 4800). Null when it does not open,
    // with the reason in `error`; `info` receives the port's information lines.
    static std::unique_ptr<SerialPort> Open(const PortMapEntry& entry, uint32_t baud, std::string& error,
                                            PortInfoSink info = {});
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Readable when bytes wait or the port hung up.
    int Fd() const { return fd_; }
    const std::string& Device() const { return device_; }

    // What waits now (at most `max` bytes); empty when nothing does. A hang-up makes the port gone. A read
    // that took fewer than `max` bytes emptied the port's queue, so the call straight after it (within one
    // byte's time on the line) answers empty without asking the kernel (a reader drains until empty and then
    // waits: this saves a read and a hang-up check for every chunk); a later call, one after a wait or a
    // write, and the call after that, read again.
    std::vector<uint8_t> ReadAvailable(size_t max = 4096);
    // Returns when bytes wait, the port hung up (which makes it gone), or the time-out passed.
    void WaitReadable(std::chrono::nanoseconds timeout);
    // Writes all bytes, waiting for room as long as they take on the line and a little more; false when
    // they could not be written.
    bool Write(std::span<const uint8_t> bytes);

    // False when the line cannot be set (a pseudo-terminal has no modem lines); the first such failure of
    // an open gives one information line. The observer hears of the change either way.
    bool SetDTR(bool on);
    bool SetRTS(bool on);
    bool SetBreak(bool on);

    bool IsGone() const { return gone_; }

private:
    SerialPort(int fd, std::string device, uint32_t baud, PortInfoSink info);
    bool ModemLine(int bit, bool on, const char* name);
    void Tell(const char* name, bool on);
    void LineFailed(const char* what, int error);
    void CheckHangup();

    int fd_ = -1;
    std::string device_;
    uint32_t baud_ = 9600;
    PortInfoSink info_;
    bool gone_ = false;
    // The last read emptied the queue at `drainedAt_`: the next call, if it comes within one byte's time,
    // answers empty without a read.
    bool drained_ = false;
    std::chrono::steady_clock::time_point drainedAt_{};
    bool lineFailureLogged_ = false;
    int observerFd_ = -1;
    sockaddr_un observer_{};
    socklen_t observerLength_ = 0;
};

}  // namespace quelvin
