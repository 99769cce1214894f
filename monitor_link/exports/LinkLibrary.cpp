/*
 * Implements the process-wide library object that owns the single link object and what surrounds
 * it. The host's notify and pump callbacks are stored atomically and read on each call. MakeLink
 * wires a new link object to the host callbacks, the event queue, the currently chosen clock, the
 * USB factory and the debug flag. The serial opener, USB factory and clock setters fall back to
 * built-in defaults when given null, so none of them is left empty. The made_ flag lets Link()
 * create the object lazily only until the first creation; after FreeLink, only MakeLink brings it
 * back.
 */
#include "monitor_link/exports/LinkLibrary.h"

#include "monitor_link/LinkLog.h"
#include "monitor_link/SerialTransport.h"
#include "sysio/usb/FtdiBackend.h"

namespace m2link {

// ---- Host callbacks ----

void HostCallbacks::Set(TM2NotifyCallback notify, TM2PumpCallback pump) {
    notify_.store(notify);
    pump_.store(pump);
}

int32_t HostCallbacks::Notify(uintptr_t window, uint32_t message, uint32_t code, int32_t value) {
    const TM2NotifyCallback notify = notify_.load();
    // With no notify callback set, the host sees a result of 0.
    return notify != nullptr ? notify(window, message, code, value) : 0;
}

void HostCallbacks::Pump() {
    // With no pump callback set, pumping does nothing.
    if (const TM2PumpCallback pump = pump_.load()) pump();
}

// ---- The library ----

LinkLibrary& LinkLibrary::Instance() {
    // Made on first use, so it is destroyed at exit before statics made earlier: the link's ports and
    // threads go first.
    static LinkLibrary library;
    return library;
}

LinkLibrary::LinkLibrary() : serialOpener_(&OpenMappedSerialPort), usbFactory_(&quelvin::MakeFtdiBackend) {
    PrepareLog();  // closing ports and stopping threads at exit may still log
}

LinkLibrary::~LinkLibrary() {
    link_.reset();
}

TMerlo2* LinkLibrary::Link() {
    // Once made_ is true it stays true, so after FreeLink this returns null instead of remaking
    // the object.
    if (!made_) return MakeLink();
    return link_.get();
}

TMerlo2* LinkLibrary::MakeLink() {
    if (!link_) {
        auto link = std::make_unique<TMerlo2>(*clock_);
        link->SetHost(&host_);
        link->SetEventQueue(&events_);
        link->SetUsbBackendFactory(usbFactory_);
        // The debug flag is read once here, so a link object made later picks up whatever flag
        // value is current at that time.
        link->SetNotifyDebug((DebugFlags.load() & kDebugNotify) != 0);
        link_ = std::move(link);
        made_ = true;
    }
    return link_.get();
}

bool LinkLibrary::FreeLink() {
    if (!link_) return false;
    link_.reset();
    // The event queue is discarded only after the link object is gone.
    events_.Discard();
    return true;
}

void LinkLibrary::SetSerialPortOpener(SerialPortOpener opener) {
    serialOpener_ = opener ? std::move(opener) : SerialPortOpener(&OpenMappedSerialPort);
}

void LinkLibrary::SetUsbBackendFactory(UsbBackendFactory factory) {
    usbFactory_ = factory ? std::move(factory) : UsbBackendFactory(&quelvin::MakeFtdiBackend);
}

std::unique_ptr<quelvin::Transport> LinkLibrary::OpenSerialPort(uint8_t port) {
    if (!serialOpener_) return nullptr;
    // With the default opener, port n goes through the port map; a test opener may return null,
    // which the caller treats as a failed open.
    return serialOpener_(port);
}

void LinkLibrary::UseClock(quelvin::LinkClock* clock) {
    // Link objects that already exist keep the clock they were made with.
    clock_ = clock != nullptr ? clock : &steadyClock_;
}

}  // namespace m2link
