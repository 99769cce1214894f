#include "ui/email/DialUp.h"

#include "core/runtime/Log.h"
#include "core/text/Cp1252.h"
#include "core/text/Format.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace quelvin {

bool DialUp(const DialUpService& service, std::chrono::milliseconds limit) {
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
    const auto onEvent = [&](int state, int error, const std::string& message) {
        LogInfo(Format("RAS async event - state: %d error: %d  msg: %s", {state, error, message}));
        lastState = state;
        if (state == DialUpService::StateConnected || state == DialUpService::StateDisconnected) loop.quit();
    };
    const QDeadlineTimer deadline(limit);
    service.Dial(profile, onEvent);
    if (lastState != DialUpService::StateConnected && lastState != DialUpService::StateDisconnected) {
        QTimer::singleShot(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()), &loop,
            &QEventLoop::quit);
        loop.exec();
    }
    if (lastState == DialUpService::StateConnected) return true;
    if (lastState != DialUpService::StateDisconnected) LogInfo("Timeout.");
    return false;
}

}  // namespace quelvin
