// Exports that choose the port: the serial port by number (through the port map) and the USB cable.

#include "monitor_link/exports/ExportShim.h"

#include <cstring>

using namespace m2link;

namespace {

// Port numbers are 1-254; 0 closes; 255 never was a port.
constexpr uint16_t kHighestPort = 254;

}  // namespace

extern "C" {

uint16_t SetComPort(uint16_t port) noexcept {
    return RunOnLink<uint16_t>("SetComPort", 0, [&](TMerlo2& link) {
        // The old port is closed first, so every failure below leaves no serial port open, and
        // port 0 only closes it.
        link.CloseSerialPort();
        if (port == 0) return 1;
        // Taken whole, never as its low byte: 256 must not become port 0, nor 257 port 1.
        if (port > kHighestPort) return 0;
        // The number is recorded before the open is tried, so it stays set even when the open
        // fails.
        link.SetSerialPortNumber(static_cast<uint8_t>(port));
        std::unique_ptr<quelvin::Transport> transport =
            LinkLibrary::Instance().OpenSerialPort(static_cast<uint8_t>(port));
        // A null transport and one that did not open are both reported as failure.
        if (!transport || !transport->IsOpen()) return 0;
        // DTR and RTS are set on the new transport before the link takes ownership of it.
        transport->SetDTR(false);
        transport->SetRTS(true);
        // The transport is moved into the link; from here on the link owns and closes it.
        link.AttachSerialPort(std::move(transport));
        // Only successful opens are logged.
        LogInfo(FormatText("SetComPort(%d) = %d", static_cast<int>(port), 1));
        return 1;
    });
}

int16_t GetComPort(void) noexcept {
    return RunOnLink<int16_t>("GetComPort", 0, [&](TMerlo2& link) -> int16_t {
        // USB takes precedence: -1 means a USB cable is ready, otherwise the open serial port's
        // number, otherwise 0.
        if (link.USBReady()) return -1;
        if (link.SerialOpen()) return link.GetSerialPortNumber();
        return 0;
    });
}

uint16_t SetUSBPort(int32_t index) noexcept {
    return RunOnLink<uint16_t>("SetUSBPort", 0,
                               [&](TMerlo2& link) { return Result(link.OpenUsbPort(index)); });
}

uint16_t GetUSBDeviceCount(int32_t* count) noexcept {
    if (count == nullptr) return 0;
    *count = 0;
    return RunOnLink<uint16_t>("GetUSBDeviceCount", 0, [&](TMerlo2& link) {
        int n = 0;
        // The count reaches the caller only when counting succeeds.
        if (!link.UsbDevice().CountMatchingDevices(n)) return 0;
        *count = n;
        return 1;
    });
}

uint16_t GetUSBDeviceInfo(int32_t index, TM2USBDeviceInfo* info) noexcept {
    if (info == nullptr) return 0;
    return RunOnLink<uint16_t>("GetUSBDeviceInfo", 0, [&](TMerlo2& link) {
        UsbDeviceEntry entry;
        int listIndex = -1;
        if (!link.UsbDevice().FindMatchingDevice(index, entry, listIndex)) return 0;
        // The zero-initialised structure plus copies capped at size - 1 leave each text
        // terminated. For example, a 40-character serial number in a 16-byte field keeps 15
        // characters and the final zero.
        TM2USBDeviceInfo out{};
        // Each text keeps a terminating zero byte.
        entry.SerialNumber.copy(out.SerialNumber, sizeof out.SerialNumber - 1);
        entry.Description.copy(out.Description, sizeof out.Description - 1);
        out.ListIndex = listIndex;
        // Only the low 8 bits of the entry's flags fit the output field.
        out.Flags = static_cast<uint8_t>(entry.Flags & 0xFF);
        // The whole result is built locally and copied at once, so the caller's structure is
        // written only when the device is found.
        std::memcpy(info, &out, sizeof out);
        return 1;
    });
}

uint16_t SetUSBDeviceMask(const char* mask) noexcept {
    if (mask == nullptr) return 0;
    return RunOnLink<uint16_t>("SetUSBDeviceMask", 0, [&](TMerlo2& link) {
        // Storing the mask cannot fail here, so the export reports 1 whenever it runs on the link.
        link.SetUsbDeviceMask(mask);
        return 1;
    });
}

uint16_t SetUSBDescriptionMask(const char* mask) noexcept {
    if (mask == nullptr) return 0;
    return RunOnLink<uint16_t>("SetUSBDescriptionMask", 0, [&](TMerlo2& link) {
        // Init overwrites this mask with the cable description each time it runs.
        link.SetUsbDescriptionMask(mask);
        return 1;
    });
}

uint16_t SetUSBManufacturerMask(const char* mask) noexcept {
    if (mask == nullptr) return 0;
    return RunOnLink<uint16_t>("SetUSBManufacturerMask", 0, [&](TMerlo2& link) {
        link.SetUsbManufacturerMask(mask);
        return 1;
    });
}

uint16_t GetUSBDLLVersion(uint32_t* version) noexcept {
    if (version == nullptr) return 0;
    *version = 0;
    return RunOnLink<uint16_t>("GetUSBDLLVersion", 0, [&](TMerlo2& link) {
        *version = link.UsbDevice().GetLibraryVersion();
        // A library version of 0 counts as failure.
        return Result(*version != 0);
    });
}

uint16_t GetUSBDriverVersion(uint32_t* version) noexcept {
    if (version == nullptr) return 0;
    *version = 0;
    return RunOnLink<uint16_t>("GetUSBDriverVersion", 0, [&](TMerlo2& link) {
        // When no cable object exists yet this fails rather than creating one.
        TFTDIDevice* cable = link.UsbDeviceIfMade();
        uint32_t v = 0;
        if (cable == nullptr || !cable->GetDriverVersion(v)) return 0;
        *version = v;
        return 1;
    });
}

uint16_t GetUSBDriverHandle(uint32_t* handle) noexcept {
    if (handle == nullptr) return 0;
    *handle = 0;
    return RunOnLink<uint16_t>("GetUSBDriverHandle", 0, [&](TMerlo2& link) {
        TFTDIDevice* cable = link.UsbDeviceIfMade();
        *handle = cable != nullptr ? cable->Handle() : 0;
        return 1;
    });
}

}  // extern "C"
