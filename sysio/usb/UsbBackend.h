#pragma once
// What the USB cable object needs of a USB driver: the list of FTDI devices, opening one as a channel of
// bytes and lines, the driver's versions, and a watch that reports any USB device arriving or leaving.
// The real backend is libftdi1 with libusb (FtdiBackend.h); tests use a scripted one (tools/m2sim/).

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quelvin {

using UsbBytes = std::vector<uint8_t>;
using UsbByteView = std::span<const uint8_t>;

inline constexpr uint32_t kFtdiTypeFT232R = 5;
inline constexpr uint32_t kUsbFlagOpened = 0x01;

// One device of the driver's list, as FTDI's device-information record describes it.
struct UsbDeviceEntry {
    uint32_t Flags = 0;     // bit 0: we hold it open (filled in by the cable object)
    uint32_t Type = 0;      // 5: FT232R
    uint32_t Id = 0;        // vendor ID in the high 16 bits, product ID in the low 16
    uint32_t Location = 0;  // bus number and port path (FtdiBackend.h); never 0 for a real device
    uint32_t Handle = 0;    // our handle token while we hold it open, else 0 (filled in by the cable object)
    std::string SerialNumber;
    std::string Description;
    // A serial number is announced but cannot be read yet (a cable just plugged in): worth waiting for.
    bool SerialPending = false;
};

enum class UsbHotplugEventKind {
    Arrived,  // a USB device was plugged in
    Left,     // a USB device went away
    Lost,     // the open cable's channel found its device gone (a read reported no device)
};

struct UsbHotplugEvent {
    UsbHotplugEventKind Kind = UsbHotplugEventKind::Arrived;
    uint32_t Location = 0;  // Arrived, Left: where the device is or was
    uint32_t Id = 0;        // Arrived, Left: vendor and product ID as far as known
    uint32_t Handle = 0;    // Lost: the handle token of the channel that lost its device
};

// The texts of a cable's memory (FTDI's EEPROM strings).
enum EepromString {
    kEepromManufacturer = 0,
    kEepromManufacturerId = 1,
    kEepromDescription = 2,
    kEepromSerial = 3
};
using EepromStrings = std::array<std::string, 4>;

// One open cable. Its calls come from the host's thread; a backend that reads on a thread of its own only
// queues the bytes there and signals, and serialises its driver calls itself.
class UsbChannel {
public:
    virtual ~UsbChannel() = default;

    virtual bool SetBaudRate(uint32_t baud) = 0;
    // 8 data bits, 1 stop bit, parity 0 (none) is all the link uses.
    virtual bool SetDataCharacteristics(uint8_t bits, uint8_t stopBits, uint8_t parity) = 0;
    virtual bool SetFlowControl(uint16_t mode) = 0;  // 0: none
    virtual bool SetDTR(bool on) = 0;
    virtual bool SetRTS(bool on) = 0;
    virtual bool SetBreak(bool on) = 0;

    virtual bool Write(UsbByteView bytes) = 0;
    // What was received so far; empty when nothing waits.
    virtual UsbBytes TakeReceived() = 0;
    // How many received bytes were dropped, oldest first, since the last call because nobody took them in
    // time (a channel keeps a bounded queue); 0 for a channel that drops nothing.
    virtual size_t TakeDropped() { return 0; }
    // Returns when bytes wait, the device is gone, or the time-out passed.
    virtual void WaitReadable(std::chrono::nanoseconds timeout) = 0;
    // Whether the channel passes received bytes on (the cable is believed present).
    virtual void SetReceiving(bool on) = 0;
    // The device went away under the channel.
    virtual bool IsGone() const = 0;

    virtual bool ReadEepromStrings(EepromStrings& strings) = 0;
    // The USB stack's version while the channel is open, in the form major * 65536 + minor * 256 + micro.
    virtual uint32_t DriverVersion() = 0;
};

class UsbBackend {
public:
    // Called on any thread; it may only queue the event.
    using EventSink = std::function<void(const UsbHotplugEvent& event)>;
    // Called on any thread when an open channel finds its device gone.
    using LostSink = std::function<void()>;

    virtual ~UsbBackend() = default;

    // The devices now, in the driver's order (the list index is the place in this list); false when the
    // list cannot be read.
    virtual bool ListDevices(std::vector<UsbDeviceEntry>& entries) = 0;
    // Opens the device at `location`; null with the reason in `error` when it does not open.
    virtual std::unique_ptr<UsbChannel> Open(uint32_t location, LostSink lost, std::string& error) = 0;
    // The driver library's version as major * 65536 + minor * 256 + micro; 0 when unknown.
    virtual uint32_t LibraryVersion() = 0;

    // Reports every USB device arriving or leaving to `sink` until StopWatching; false when no watch can
    // run (the reason in `error`).
    virtual bool StartWatching(EventSink sink, std::string& error) = 0;
    // Returns when no report can come any more.
    virtual void StopWatching() = 0;
};

}  // namespace quelvin
