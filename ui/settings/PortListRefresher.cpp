/*
 * Rebuilds the port frame's lists. RefreshPortList registers once with the notification router and
 * calls Init with the token. It then asks whether the cable is present and, when it is not, may
 * list the machine's serial ports before the frame loads. A cable notification queues at most one
 * rebuild through a zero-delay timer, and Close stops any further rebuilds.
 */
#include "ui/settings/PortListRefresher.h"

#include "core/settings/ConfigFile.h"
#include "monitor/merlo2/Merlo2Object.h"
#include "monitor_link/include/m2dllprj.h"
#include "platform/SlotGuard.h"
#include "sysio/ports/PortMap.h"
#include "sysio/ports/SerialPortCatalog.h"
#include "ui/settings/FrameSelectPort.h"

#include <QComboBox>
#include <QTimer>

namespace quelvin {

namespace {

constexpr uint32_t kUsbRemoved = 18;
constexpr uint32_t kUsbArrived = 19;

}  // namespace

QStringList ListSerialPorts() {
    // The catalogue reads the port map from its default file on each call.
    SerialPortCatalog catalogue{PortMap(PortMap::DefaultFile())};
    QStringList list;
    for (const std::string& name : catalogue.ListSerialPorts()) list << QString::fromStdString(name);
    return list;
}

TPortListRefresher::Services TPortListRefresher::ProgramServices() {
    Services services;
    services.Init = [](uintptr_t window, uint16_t message) { return ::Init(window, message); };
    services.USBPresent = [] { return Merlo2Object().USBPresent(); };
    services.ListSerialPorts = [] { return quelvin::ListSerialPorts(); };
    return services;
}

TPortListRefresher::TPortListRefresher(TFrameSelectPort& frame, TConfigFile& config, QObject* parent)
    : TPortListRefresher(frame, config, ProgramServices(), parent) {}

TPortListRefresher::TPortListRefresher(TFrameSelectPort& frame, TConfigFile& config, Services services,
                                       QObject* parent)
    : QObject(parent), frame_(frame), config_(config), services_(std::move(services)) {}

TPortListRefresher::~TPortListRefresher() {
    Close();
}

void TPortListRefresher::RefreshPortList() {
    if (closed_) return;
    // A zero token means not yet registered; Close resets the token, but closed_ has already
    // returned before this check.
    if (registration_.Token() == 0) {
        registration_ = M2Registration([this](uint32_t message, uint32_t code, int32_t value) {
            return WMMonitorNotify(message, code, value);
        });
    }
    if (services_.Init) services_.Init(registration_.Token(), kNotifyMessage);
    const bool usb = services_.USBPresent && services_.USBPresent();
    // With the cable present, the port combo is disabled and the frame gets an empty port list.
    frame_.comboSerialPort()->setEnabled(!usb);
    QStringList ports;
    if (!usb && config_.GetAutodetectComPorts() && services_.ListSerialPorts)
        ports = services_.ListSerialPorts();
    frame_.LoadSettings(config_, ports, usb);
    emit PortListRebuilt();
}

int32_t TPortListRefresher::WMMonitorNotify(uint32_t /*message*/, uint32_t code, int32_t /*value*/) {
    // Never rebuild inside the notification: the library refuses its own exports there (Init gives 0).
    if ((code == kUsbRemoved || code == kUsbArrived) && !closed_ && !rebuildQueued_) {
        // The flag coalesces notifications, so a second one before the timer fires queues nothing
        // more. It is cleared before the rebuild, so a notification during the rebuild can queue
        // another.
        rebuildQueued_ = true;
        // The timer is bound to this object, so it cannot fire after the refresher is destroyed;
        // after Close, RefreshPortList returns at once.
        QTimer::singleShot(0, this, Guarded([this] {
                               rebuildQueued_ = false;
                               RefreshPortList();
                           }));
    }
    return 0;
}

void TPortListRefresher::Close() {
    closed_ = true;
    registration_.Reset();
}

}  // namespace quelvin

// The meta-object code lives here, not in the library-wide moc unit, so that only a program that uses this
// class links it and the link library it calls.
#include "moc_PortListRefresher.cpp"
