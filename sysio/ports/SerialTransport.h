#pragma once
// A `Transport` over a termios serial port, read on the caller's thread by the link's wait loop.

#include "sysio/ports/SerialPort.h"
#include "sysio/ports/Transport.h"

#include <memory>

namespace quelvin {

class SerialTransport final : public Transport {
public:
    explicit SerialTransport(std::unique_ptr<SerialPort> port) : port_(std::move(port)) {}

    bool Write(std::span<const uint8_t> bytes) override { return port_->Write(bytes); }
    std::vector<uint8_t> TakeReceived() override { return port_->ReadAvailable(); }
    void WaitReadable(std::chrono::nanoseconds timeout) override { port_->WaitReadable(timeout); }
    bool SetBreak(bool on) override { return port_->SetBreak(on); }
    bool SetDTR(bool on) override { return port_->SetDTR(on); }
    bool SetRTS(bool on) override { return port_->SetRTS(on); }
    bool IsOpen() const override { return true; }
    bool IsGone() const override { return port_->IsGone(); }

    SerialPort& Port() { return *port_; }

private:
    std::unique_ptr<SerialPort> port_;
};

}  // namespace quelvin
