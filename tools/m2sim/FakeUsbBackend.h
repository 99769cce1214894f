#pragma once
// A scripted USB driver for tests, in virtual time and without threads: a list of FTDI devices (chip type,
// IDs, serial number, description, the manufacturer text of its memory, a serial number that shows up
// late), one of which is the cable to a simulated monitor, and devices that arrive or leave now, at a
// chosen virtual time, or when a record of a reading dump goes out.

#include "sysio/usb/UsbBackend.h"
#include "tools/m2sim/M2Device.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/Transcript.h"
#include "tools/simcore/VirtualClock.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace m2sim {

struct FakeUsbDevice {
    uint32_t Type = quelvin::kFtdiTypeFT232R;
    uint32_t Id = 0x04036001;
    uint32_t Location = 0;  // must be set, and differ between devices
    std::string SerialNumber;
    std::string Description = "ABPM USB Cable";
    std::string Manufacturer = "NORVANE_MED";  // the text in the cable's memory
    Nanos SerialFrom{};  // before this virtual time the serial number cannot be read yet
    bool FailOpen = false;
    bool Monitor = false;  // its bytes go to and come from the simulated monitor
};

class FakeUsbChannel;

class FakeUsbBackend final : public quelvin::UsbBackend {
public:
    // `monitor` may be null: then no device carries a monitor.
    FakeUsbBackend(simcore::VirtualClock& clock, M2Device* monitor,
                   simcore::Transcript* transcript = nullptr);
    ~FakeUsbBackend() override;

    // Attached from the start, without an event.
    void Add(FakeUsbDevice device);
    // Now, with an arrival or departure event (when watched).
    void Plug(FakeUsbDevice device);
    void Unplug(uint32_t location);
    // At a virtual time, or when the first byte of reading-dump record j (from 0) would reach the host.
    void PlugAt(Nanos time, FakeUsbDevice device);
    void UnplugAt(Nanos time, uint32_t location);
    void PlugAtRecord(int record, FakeUsbDevice device);
    void UnplugAtRecord(int record, uint32_t location);
    // Changes whether a listed device opens.
    void SetFailOpen(uint32_t location, bool fail);

    bool FailListing = false;    // the list cannot be read
    bool ReportLostToo = false;  // a pulled open cable is also reported lost by its channel
    uint32_t LibraryVersionValue = 0x00010500;
    uint32_t DriverVersionValue = 0x0001001A;

    int Opens() const { return opens_; }
    int Lists() const { return lists_; }
    bool Watching() const { return static_cast<bool>(sink_); }
    // The line changes and bytes of the monitor's cable go here, for tests that look at them.
    FakeUsbChannel* MonitorChannel() const;

    bool ListDevices(std::vector<quelvin::UsbDeviceEntry>& entries) override;
    std::unique_ptr<quelvin::UsbChannel> Open(uint32_t location, LostSink lost, std::string& error) override;
    uint32_t LibraryVersion() override { return LibraryVersionValue; }
    bool StartWatching(EventSink sink, std::string& error) override;
    void StopWatching() override { sink_ = nullptr; }

private:
    friend class FakeUsbChannel;
    struct ScriptedDevice {
        std::optional<Nanos> Time;
        int Record = -1;
        bool Plug = false;
        FakeUsbDevice Device;  // Plug: the device; Unplug: its location
        bool Done = false;
    };

    void FireDue();
    // The record events; false when the monitor's open cable goes before this record.
    bool OnRecord(int record);
    void DoPlug(const FakeUsbDevice& device);
    // `cutByCaller`: the channel's own transport makes itself gone (called from inside it).
    void DoUnplug(uint32_t location, bool cutByCaller);
    std::optional<Nanos> NextTimed() const;
    void Forget(FakeUsbChannel* channel);

    simcore::VirtualClock& clock_;
    M2Device* monitor_;
    simcore::Transcript* transcript_;
    std::vector<FakeUsbDevice> devices_;
    std::vector<ScriptedDevice> script_;
    std::map<uint32_t, FakeUsbChannel*> open_;
    EventSink sink_;
    int opens_ = 0;
    int lists_ = 0;
};

// One open fake cable: the fake transport over the simulated monitor (or over nothing).
class FakeUsbChannel final : public quelvin::UsbChannel {
public:
    FakeUsbChannel(FakeUsbBackend& backend, const FakeUsbDevice& device, quelvin::UsbBackend::LostSink lost);
    ~FakeUsbChannel() override;

    bool SetBaudRate(uint32_t baud) override;
    bool SetDataCharacteristics(uint8_t bits, uint8_t stopBits, uint8_t parity) override;
    bool SetFlowControl(uint16_t mode) override;
    bool SetDTR(bool on) override { return transport_.SetDTR(on); }
    bool SetRTS(bool on) override { return transport_.SetRTS(on); }
    bool SetBreak(bool on) override { return transport_.SetBreak(on); }
    bool Write(quelvin::UsbByteView bytes) override;
    quelvin::UsbBytes TakeReceived() override;
    size_t TakeDropped() override { return std::exchange(dropped_, 0); }
    void WaitReadable(Nanos timeout) override;
    void SetReceiving(bool on) override { receiving_ = on; }
    bool IsGone() const override { return transport_.IsGone(); }
    bool ReadEepromStrings(quelvin::EepromStrings& strings) override;
    uint32_t DriverVersion() override { return backend_.DriverVersionValue; }

    uint32_t Baud() const { return baud_; }
    uint8_t DataBits() const { return bits_; }
    uint16_t FlowControl() const { return flow_; }
    simcore::FakeTransport& Wire() { return transport_; }
    // Bytes that a bounded receive queue would have dropped, reported at the next TakeDropped.
    void ReportDropped(size_t n) { dropped_ += n; }

private:
    friend class FakeUsbBackend;
    FakeUsbBackend& backend_;
    FakeUsbDevice device_;
    quelvin::UsbBackend::LostSink lost_;
    simcore::FakeTransport transport_;
    bool receiving_ = false;
    uint32_t baud_ = 0;
    uint8_t bits_ = 0;
    uint16_t flow_ = 0xFFFF;
    size_t dropped_ = 0;
};

}  // namespace m2sim
