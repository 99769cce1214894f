#pragma once
// The maker's USB cable (an FTDI FT232R serial converter) as the link uses it: listing and filtering cables
// by masks, opening one, its bytes and lines, the texts of its memory, and what becomes of it when it is
// pulled out and plugged in again. Everything here runs on the host's thread; the backend's threads only
// queue events, which the link runs on that thread.

#include "monitor_link/LinkTypes.h"
#include "sysio/ports/LinkClock.h"
#include "sysio/ports/Transport.h"
#include "sysio/usb/UsbBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace m2link {

// The USB driver's side lives in sysio/usb.
using quelvin::EepromStrings;
using quelvin::kEepromDescription;
using quelvin::kEepromManufacturer;
using quelvin::kEepromManufacturerId;
using quelvin::kEepromSerial;
using quelvin::kFtdiTypeFT232R;
using quelvin::kUsbFlagOpened;
using quelvin::UsbBackend;
using quelvin::UsbChannel;
using quelvin::UsbDeviceEntry;
using quelvin::UsbHotplugEvent;
using quelvin::UsbHotplugEventKind;

// The cable masks of the USB device list; kept with the link object, so a new cable object starts from these.
struct UsbEventMasks {
    std::string Device = "04036001";  // vendor and product ID as 8 hex digits
    std::string Description;          // empty: any description, until Init sets it
    std::string Manufacturer = "NORVANE_MED";
};

// Whose event it was.
enum class UsbMatch {
    Ours,     // our cable: the state changed
    Handled,  // our cable, but that change was already taken (a second report of the same removal)
    Foreign,  // another device
};

class TFTDIDevice {
public:
    // Open modes.
    static constexpr int kOpenByIndex = 0;
    static constexpr int kOpenBySerial = 1;
    static constexpr int kOpenByDescription = 2;
    static constexpr int kOpenByLocation = 4;

    // Starts the backend's hot-plug watch, whose events go to `events`.
    TFTDIDevice(std::shared_ptr<UsbBackend> backend, const UsbEventMasks& masks, quelvin::LinkClock& clock,
                UsbBackend::EventSink events);
    // Closes the cable and stops the watch: no event comes from it afterwards.
    ~TFTDIDevice();
    TFTDIDevice(const TFTDIDevice&) = delete;
    TFTDIDevice& operator=(const TFTDIDevice&) = delete;

    // Filters beyond the link's masks; the library never sets them.
    std::string SerialMask;
    uint32_t LocationFilter = 0;

    bool MatchesMasks(const UsbDeviceEntry& entry) const;
    // The devices as text lines, matching ones and the others; waits up to 10 s on the link's clock for a
    // serial number that is announced but not readable yet. False when the list cannot be read or is empty.
    bool ListDevices(std::vector<std::string>* matching, int& count, std::vector<std::string>* other);
    bool CountMatchingDevices(int& count);
    // The n-th matching device (from 0) of one reading of the list, with its index in the whole list.
    bool FindMatchingDevice(int n, UsbDeviceEntry& entry, int& listIndex);
    // One device line: index, ID, location, flags, type and handle in decimal, serial number, description,
    // separated by tabs.
    static std::string EntryLine(int index, const UsbDeviceEntry& entry);

    bool Open(const std::string& text, int mode);
    bool OpenByIndex(int index);
    bool OpenBySerialNumber(const std::string& serial);
    bool IsOpen() const { return channel_ != nullptr; }
    void Close();

    // Exactly n received bytes; false (nothing taken) when fewer wait.
    bool Read(size_t n, Bytes& bytes);
    Bytes ReadAvailable();
    bool Write(ByteView bytes);
    void WaitReadable(Nanos timeout);
    // Not open, or its device went away.
    bool IsGone() const;

    bool SetBaudRate(uint32_t baud);
    bool SetFlowControl(uint16_t mode);
    bool SetDataCharacteristics(uint8_t bits, uint8_t stopBits, uint8_t parity);
    bool SetDTR(bool on);
    bool SetRTS(bool on);
    bool SetBreak(bool on);

    bool ReadEEPROMStrings();
    // 0 manufacturer, 1 manufacturer ID, 2 description, 3 serial number, as last read.
    std::string GetEEPROMString(int which) const;

    // The remembered cable is listed (and passes the masks).
    bool IsOpenDevicePresent();
    // A device arrived: ours when it is the remembered cable coming back after a removal while it was
    // wanted open; then it is present again and waits to be reopened.
    UsbMatch HandleArrival(const UsbHotplugEvent& event);
    // A device left, or the open channel lost its device: ours when it is the open cable; then it is closed,
    // removed, and still wanted open when it was open.
    UsbMatch HandleRemoval(const UsbHotplugEvent& event);
    // A reopen after an arrival failed: the cable stays closed and removed, so its next arrival tries again.
    void ReopenFailed();

    uint32_t GetLibraryVersion();
    // False with 0 when no cable is open.
    bool GetDriverVersion(uint32_t& version);
    // A token for the open cable that changes with every open; 0 when none is open.
    uint32_t Handle() const { return handle_; }

    bool Removed() const { return removed_; }
    bool WantsOpen() const { return wantsOpen_; }
    bool Present() const { return present_; }
    const std::string& SerialNumber() const { return serial_; }
    uint32_t Location() const { return location_; }
    const std::string& LastError() const { return lastError_; }

private:
    // The channel's queued bytes; bytes its bounded queue had to drop meanwhile are reported by one "INF"
    // line.
    Bytes TakeChannelInput();
    bool ReadList(std::vector<UsbDeviceEntry>& entries);
    bool OpenAt(uint32_t location, const std::string& listedSerial);

    std::shared_ptr<UsbBackend> backend_;
    const UsbEventMasks& masks_;
    quelvin::LinkClock& clock_;
    UsbBackend::EventSink events_;
    bool watching_ = false;
    std::unique_ptr<UsbChannel> channel_;
    Bytes received_;
    uint32_t handle_ = 0;
    uint32_t lastHandle_ = 0;
    uint32_t location_ = 0;
    std::string serial_;
    EepromStrings eeprom_;
    bool removed_ = false;
    bool wantsOpen_ = false;
    bool present_ = false;
    bool attached_ =
        false;  // the remembered cable is believed plugged in (open, closed by us, or not reopened)
    std::string lastError_;
};

// The engine's transport over the cable object while it is attached to the link.
class UsbCableTransport final : public quelvin::Transport {
public:
    explicit UsbCableTransport(TFTDIDevice& cable) : cable_(cable) {}
    bool Write(ByteView bytes) override { return cable_.Write(bytes); }
    Bytes TakeReceived() override { return cable_.ReadAvailable(); }
    void WaitReadable(Nanos timeout) override { cable_.WaitReadable(timeout); }
    bool SetBreak(bool on) override { return cable_.SetBreak(on); }
    bool SetDTR(bool on) override { return cable_.SetDTR(on); }
    bool SetRTS(bool on) override { return cable_.SetRTS(on); }
    bool IsOpen() const override { return cable_.IsOpen(); }
    bool IsGone() const override { return cable_.IsGone(); }

private:
    TFTDIDevice& cable_;
};

}  // namespace m2link
