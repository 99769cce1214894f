#pragma once
// The library's one link object and what lives beside it for the whole process: the host's callbacks,
// the event queue, the clock and the opener of serial ports. The link object is made on first use after
// load (nothing runs at load), freed by Cleanup, made again by Init, and freed at process exit before the
// library's other statics go.
//
// Also the seams for transports and tests: the serial-port opener, the USB backend and the clock are set
// here, never through an export.

#include "monitor_link/LinkEventQueue.h"
#include "monitor_link/LinkHost.h"
#include "monitor_link/LinkTypes.h"
#include "monitor_link/TMerlo2.h"
#include "monitor_link/include/m2dllprj.h"
#include "sysio/ports/LinkClock.h"
#include "sysio/ports/Transport.h"

#include <atomic>
#include <functional>
#include <memory>

namespace m2link {

// Opens serial port n (1-254); null or a closed transport when it does not open.
using SerialPortOpener = std::function<std::unique_ptr<quelvin::Transport>(uint8_t port)>;
// The USB backend of a new cable object.
using UsbBackendFactory = TMerlo2::UsbBackendFactory;

// The C callbacks of SetHostCallbacks as the engine's host.
class HostCallbacks final : public LinkHost {
public:
    void Set(TM2NotifyCallback notify, TM2PumpCallback pump);
    int32_t Notify(uintptr_t window, uint32_t message, uint32_t code, int32_t value) override;
    void Pump() override;

private:
    std::atomic<TM2NotifyCallback> notify_{nullptr};
    std::atomic<TM2PumpCallback> pump_{nullptr};
};

class LinkLibrary {
public:
    static LinkLibrary& Instance();

    // The link object; made here on the first use after load, null after Cleanup until Init.
    TMerlo2* Link();
    // Makes the link object when it is missing (Init).
    TMerlo2* MakeLink();
    // Frees it, closing its ports; false when there was none.
    bool FreeLink();

    HostCallbacks& Host() { return host_; }
    LinkEventQueue& Events() { return events_; }

    // The termios port through the port map unless another opener is set; null puts that one back.
    void SetSerialPortOpener(SerialPortOpener opener);
    std::unique_ptr<quelvin::Transport> OpenSerialPort(uint8_t port);
    // libftdi1 with libusb unless another factory is set; null puts that one back. Link objects made from
    // now on use it.
    void SetUsbBackendFactory(UsbBackendFactory factory);
    // The clock of link objects made from now on; null: the steady clock.
    void UseClock(quelvin::LinkClock* clock);

    // One export at a time runs on the link: the outermost one takes this, a nested one is refused.
    bool TryEnter() { return !busy_.exchange(true); }
    void Leave() { busy_.store(false); }
    bool Busy() const { return busy_.load(); }

private:
    LinkLibrary();
    ~LinkLibrary();
    LinkLibrary(const LinkLibrary&) = delete;
    LinkLibrary& operator=(const LinkLibrary&) = delete;

    quelvin::SteadyLinkClock steadyClock_;
    quelvin::LinkClock* clock_ = &steadyClock_;
    HostCallbacks host_;
    LinkEventQueue events_;
    SerialPortOpener serialOpener_;
    UsbBackendFactory usbFactory_;
    std::unique_ptr<TMerlo2> link_;
    bool made_ = false;  // a link object was made once: after Cleanup only Init makes another
    std::atomic<bool> busy_{false};
};

}  // namespace m2link
