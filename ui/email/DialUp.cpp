/*
 * Connects the mail profile by dial-up through the platform service while a local Qt event loop
 * runs. The profile is the configured one, or else the first phonebook entry. A name already among
 * the active connections (compared with SameTextCp1252) counts as connected without dialling.
 * Otherwise the wait ends at a connected or disconnected report, or when the clock passes the
 * limit.
 */
#include "ui/email/DialUp.h"

#include "core/runtime/Log.h"
#include "core/text/Cp1252.h"
#include "core/text/Format.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace quelvin {

bool DialUp(const DialUpService& service, const DialUpClock& clock, std::chrono::milliseconds limit) {
    LogInfo("Attempting dial-up.");
    const std::vector<std::string> active = service.ActiveConnections();
    std::string profile = GetSetInternetProfile();
    if (!profile.empty()) {
        LogInfo("Default service found: " + profile);
    } else {
        const std::vector<std::string> entries = service.PhonebookEntries();
        if (entries.empty()) {
            LogInfo("No dial-up services.");
            return false;
        }
        profile = entries.front();
        LogInfo("Entry found: " + profile);
    }
    if (std::any_of(active.begin(), active.end(),
                    [&](const std::string& name) { return SameTextCp1252(name, profile); })) {
        LogInfo("Already dialed in.");
        return true;
    }

    LogInfo("Dialing " + profile);
    int lastState = 0;
    QEventLoop loop;
    const auto ended = [&] {
        return lastState == DialUpService::StateConnected || lastState == DialUpService::StateDisconnected;
    };
    const auto onEvent = [&](int state, int error, const std::string& message) {
        if (ended()) return;  // the dial's outcome is known: later reports find no one waiting
        LogInfo(Format("RAS async event - state: %d error: %d  msg: %s", {state, error, message}));
        lastState = state;
        if (ended()) loop.quit();
    };
    // The wait checks the clock every tick, with the event loop running between.
    const auto start = clock();
    QTimer tick;
    tick.setInterval(std::chrono::milliseconds(100));
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (clock() - start >= limit) loop.quit();
    });
    // EndDial runs on every return once the dial has been started, whatever its outcome.
    struct DialEnd {
        const DialUpService& Service;
        ~DialEnd() { Service.EndDial(); }
    } dialEnd{service};
    // Dial may report its end before it returns; the loop is entered only while no end state is
    // known, because a quit before exec would be lost.
    service.Dial(profile, onEvent);
    if (!ended()) {
        tick.start();
        loop.exec();
    }
    if (lastState == DialUpService::StateConnected) return true;
    // Any state other than connected or disconnected here means the limit ran out; a disconnect
    // returns false without the timeout line.
    if (lastState != DialUpService::StateDisconnected) LogInfo("Timeout.");
    return false;
}

}  // namespace quelvin
