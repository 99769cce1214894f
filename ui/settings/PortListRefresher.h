#pragma once
// The settings dialog's port list: builds the port frame's list from the monitor cable and the serial ports
// of the machine, and rebuilds it when the link library reports the cable arriving or leaving. The dialog
// owns one for its life and calls Close when it closes; from then on the library's notifications to its old
// token are answered 0 by the router and reach nothing.

#include "monitor/merlo2/M2NotificationRouter.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace quelvin {

class TConfigFile;
class TFrameSelectPort;

class TPortListRefresher : public QObject {
    Q_OBJECT
public:
    // The notification message the dialog gives to Init.
    static constexpr uint16_t kNotifyMessage = 1025;

    // What the refresher asks outside itself; the program's link library, facade and catalogue unless set.
    struct Services {
        std::function<uint16_t(uintptr_t window, uint16_t message)> Init;
        std::function<bool()> USBPresent;
        std::function<QStringList()> ListSerialPorts;
    };
    static Services ProgramServices();

    TPortListRefresher(TFrameSelectPort& frame, TConfigFile& config, QObject* parent = nullptr);
    TPortListRefresher(TFrameSelectPort& frame, TConfigFile& config, Services services,
                       QObject* parent = nullptr);
    ~TPortListRefresher() override;

    // Registers with the notification router (once), Init with the token and 1025, asks for the cable, lists
    // the serial ports when there is none and "Autodetect com ports" is on, and has the frame load.
    void RefreshPortList();
    // The router's handler: answers 0 at once; codes 18 and 19 queue a rebuild for after the notification.
    int32_t WMMonitorNotify(uint32_t message, uint32_t code, int32_t value);
    // The dialog closes: the token goes and a queued rebuild is dropped.
    void Close();

    // The window token given to Init; 0 before the first rebuild and after Close.
    uintptr_t Token() const { return registration_.Token(); }

signals:
    // After each rebuild (tests wait for the queued one).
    void PortListRebuilt();

private:
    TFrameSelectPort& frame_;
    TConfigFile& config_;
    Services services_;
    M2Registration registration_;
    bool rebuildQueued_ = false;
    bool closed_ = false;
};

// The serial ports of the machine as the port list shows them ("COM 1", ...), sorted as text.
QStringList ListSerialPorts();

}  // namespace quelvin
