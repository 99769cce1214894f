// The link's side of the USB cable: opening it for SetUSBPort, and the reactions to a cable pulled out or
// plugged in, which run on the host's thread from the event queue.

#include "monitor_link/LinkErrors.h"
#include "monitor_link/LinkLog.h"
#include "monitor_link/TMerlo2.h"

namespace m2link {

using namespace std::chrono_literals;

namespace {

constexpr uint32_t kCableBaud = 9600;
// udev may still be setting the device's permissions when its arrival is reported.
constexpr Nanos kReopenPatience = 2s;
constexpr Nanos kReopenRetry = 100ms;

// Without a backend the cable object lists nothing and opens nothing.
class NoUsbBackend final : public UsbBackend {
public:
    bool ListDevices(std::vector<UsbDeviceEntry>& entries) override {
        entries.clear();
        return false;
    }
    std::unique_ptr<UsbChannel> Open(uint32_t, LostSink, std::string& error) override {
        error = "no USB driver";
        return nullptr;
    }
    uint32_t LibraryVersion() override { return 0; }
    bool StartWatching(EventSink, std::string& error) override {
        error = "no USB driver";
        return false;
    }
    void StopWatching() override {}
};

std::string DeviceText(const UsbHotplugEvent& event) {
    return FormatText("%04X:%04X at %08X", static_cast<unsigned>(event.Id >> 16),
                      static_cast<unsigned>(event.Id & 0xFFFF), static_cast<unsigned>(event.Location));
}

}  // namespace

TFTDIDevice& TMerlo2::UsbDevice() {
    if (!usbDevice_) {
        std::shared_ptr<UsbBackend> backend = usbFactory_ ? usbFactory_() : nullptr;
        if (!backend) backend = std::make_shared<NoUsbBackend>();
        LinkEventQueue* queue = events_;
        auto post = [queue](const UsbHotplugEvent& event) {
            if (queue != nullptr) queue->Post([event](TMerlo2& link) { link.UsbEvent(event); });
        };
        usbDevice_ = std::make_unique<TFTDIDevice>(std::move(backend), UsbMasks, clock_, post);
    }
    return *usbDevice_;
}

bool TMerlo2::OpenUsbPort(int32_t index) {
    CloseUsbCable();
    if (index == -1) return true;
    TFTDIDevice& cable = UsbDevice();
    UsbDeviceEntry entry;
    int listIndex = -1;
    if (!cable.FindMatchingDevice(index, entry, listIndex)) {
        LogInfo(FormatText("Failed to resolve index %d", index));
        return false;
    }
    if (listIndex != index) LogInfo(FormatText("Dev index %d resolved to %d", index, listIndex));
    // Opened where it was found, so a list that changed meanwhile cannot hand over another device.
    if (!cable.Open(std::to_string(entry.Location), TFTDIDevice::kOpenByLocation)) {
        LogInfo(FormatText("USB port[%d] not opened: %s", listIndex, cable.LastError().c_str()));
        return false;
    }
    cable.SetBaudRate(kCableBaud);
    cable.SetFlowControl(0);
    cable.SetDataCharacteristics(8, 1, 0);
    cable.SetDTR(false);
    cable.SetRTS(true);
    LogInfo(FormatText("Opened USB port[%d]: %s", listIndex, cable.SerialNumber().c_str()));
    AttachUsbCable(std::make_unique<UsbCableTransport>(cable));
    return true;
}

void TMerlo2::UsbEvent(const UsbHotplugEvent& event) {
    if (!usbDevice_) return;
    TFTDIDevice& cable = *usbDevice_;
    if (event.Kind == UsbHotplugEventKind::Arrived) {
        const UsbMatch match = cable.HandleArrival(event);
        if (match == UsbMatch::Ours) {
            USBArrived();
        } else if (ProcessingIdleEvents) {
            // The settings dialog rebuilds its port list on it; the cable and USBPresent stay as they are.
            Notify(mnUSBArrived, 0);
        } else {
            LogInfo("USB device " + DeviceText(event) + " arrived; not the cable, ignored");
        }
        return;
    }
    const UsbMatch match = cable.HandleRemoval(event);
    if (match == UsbMatch::Ours) {
        USBRemoved();
    } else if (match == UsbMatch::Foreign && ProcessingIdleEvents) {
        Notify(mnUSBRemoved, 0);
    } else if (event.Kind == UsbHotplugEventKind::Left) {
        LogInfo("USB device " + DeviceText(event) +
                (match == UsbMatch::Handled ? " left; the cable's removal was already taken"
                                            : " left; not the cable, ignored"));
    }
}

void TMerlo2::USBRemoved() {
    const std::string line = usbDevice_ ? usbDevice_->SerialNumber() + " disconnected" : " disconnected";
    try {
        Notify(mnUSBRemoved, 0);
    } catch (...) {
        // The host abandons the transfer (its usual answer); the cable is still gone.
        USBPresent = false;
        LogInfo(line);
        throw;
    }
    USBPresent = false;
    LogInfo(line);
}

void TMerlo2::USBArrived() {
    bool aborted = false;
    USBPresent = true;
    try {
        Notify(mnUSBArrived, 0);
    } catch (const EAbort&) {
        aborted = true;  // the cable is reopened all the same: it is still wanted
    }
    if (usbDevice_ && usbDevice_->WantsOpen()) {
        TFTDIDevice& cable = *usbDevice_;
        const std::string serial = cable.SerialNumber();
        const Nanos giveUp = clock_.Now() + kReopenPatience;
        bool opened = cable.OpenBySerialNumber(serial);
        while (!opened && clock_.Now() < giveUp) {
            PumpHost();
            clock_.Sleep(kReopenRetry);
            opened = cable.OpenBySerialNumber(serial);
        }
        if (opened) {
            // DTR and RTS are as the cable's open left them.
            cable.SetBaudRate(kCableBaud);
            cable.SetFlowControl(0);
            cable.SetDataCharacteristics(8, 1, 0);
            LogInfo(serial + " reopened");
        } else {
            cable.ReopenFailed();
            LogInfo("Failed to reopen " + serial);
        }
        try {
            Notify(mnUSBReopened, opened ? 1 : 0);
        } catch (const EAbort&) {
            aborted = true;
        }
    }
    if (aborted) throw EAbort();
}

}  // namespace m2link
