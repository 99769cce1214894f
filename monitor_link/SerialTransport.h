#pragma once
// The engine's transport over a termios serial port (platform/ports), read on the caller's thread by the
// wait loop, and the opener that SetComPort uses: port n through the port map, read anew at every open.

#include "monitor_link/LinkTypes.h"
#include "platform/ports/SerialPort.h"
#include "platform/ports/Transport.h"

#include <memory>

namespace m2link {

class SerialTransport final : public quelvin::Transport {
public:
    explicit SerialTransport(std::unique_ptr<quelvin::SerialPort> port) : port_(std::move(port)) {}

    bool Write(ByteView bytes) override { return port_->Write(bytes); }
    Bytes TakeReceived() override { return port_->ReadAvailable(); }
    void WaitReadable(Nanos timeout) override { port_->WaitReadable(timeout); }
    bool SetBreak(bool on) override { return port_->SetBreak(on); }
    bool SetDTR(bool on) override { return port_->SetDTR(on); }
    bool SetRTS(bool on) override { return port_->SetRTS(on); }
    bool IsOpen() const override { return true; }
    bool IsGone() const override { return port_->IsGone(); }

    quelvin::SerialPort& Port() { return *port_; }

private:
    std::unique_ptr<quelvin::SerialPort> port_;
};

// Serial port n (1-254) at 9600 baud through the port map; null when it does not open, the reason logged
// as an "INF" line.
std::unique_ptr<quelvin::Transport> OpenMappedSerialPort(uint8_t port);

}  // namespace m2link
