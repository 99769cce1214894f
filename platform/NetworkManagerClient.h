#pragma once
// NetworkManager's system-bus interface, the part that dial-up uses: the saved connection profiles (id and
// type), the active connections, the activation of a profile and the state changes of that activation.
// Every call but the activation is answered before it returns; the activation reports through signals while
// the event loop runs.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace quelvin {

class NetworkManagerClient : public QObject {
    Q_OBJECT
public:
    // The states of an active connection (NMActiveConnectionState).
    static constexpr unsigned StateActivating = 1;
    static constexpr unsigned StateActivated = 2;
    static constexpr unsigned StateDeactivating = 3;
    static constexpr unsigned StateDeactivated = 4;

    struct Profile {
        QString Path;  // the settings object
        QString Id;
        QString Type;  // "gsm", "pppoe", "802-3-ethernet", ...
    };
    struct ActiveConnection {
        QString Path;
        QString Id;
        QString Type;
        unsigned State = 0;
    };

    // Connects to the system bus: the address in DBUS_SYSTEM_BUS_ADDRESS, else the standard socket. When the
    // bus cannot be reached or NetworkManager is not on it, Reachable() is false and Why() says why.
    NetworkManagerClient();
    ~NetworkManagerClient() override;
    NetworkManagerClient(const NetworkManagerClient&) = delete;
    NetworkManagerClient& operator=(const NetworkManagerClient&) = delete;

    bool Reachable() const { return why_.isEmpty(); }
    const QString& Why() const { return why_; }

    // The saved profiles in NetworkManager's order; nullopt (and `error` set) when it did not answer.
    std::optional<std::vector<Profile>> Profiles(QString* error) const;
    // The active connections; nullopt (and `error` set) when NetworkManager did not answer.
    std::optional<std::vector<ActiveConnection>> ActiveConnections(QString* error) const;

    // Asks NetworkManager to activate the profile (the user may be asked for authorisation). Afterwards the
    // activation reports StateChanged, Refused when NetworkManager declines, or ServiceLost when it leaves
    // the bus. One activation per client.
    void Activate(const QString& profilePath);
    bool Activating() const { return activating_; }

signals:
    void StateChanged(unsigned state, unsigned reason);
    void Refused(const QString& errorName, const QString& message);
    void ServiceLost();

private slots:
    void OnStateChanged(uint state, uint reason, const QDBusMessage& message);
    void OnActivated(QDBusPendingCallWatcher* call);

private:
    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QList<QVariant>& arguments = {}) const;

    QString name_;  // this client's own connection to the bus
    QDBusConnection bus_;
    QString why_;
    std::unique_ptr<QDBusServiceWatcher> serviceWatch_;
    bool activating_ = false;
    QString activePath_;  // the activation's object once NetworkManager named it
    // State changes that came before NetworkManager named the activation's object: path, state, reason.
    std::vector<std::pair<QString, std::pair<unsigned, unsigned>>> early_;
};

}  // namespace quelvin
