/*
 * Talks to NetworkManager over a system-bus connection of its own. Profiles and ActiveConnections
 * make blocking calls and skip objects that give no answer. Activate subscribes to the
 * StateChanged signal of every active connection, watches for the service leaving the bus and
 * sends ActivateConnection asynchronously. State changes that arrive before the reply are kept in
 * early_; OnActivated learns the activation's path from the reply and replays the kept changes for
 * that path, and after that OnStateChanged passes on only that path's changes.
 */
#include "platform/NetworkManagerClient.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMap>
#include <QVariantMap>

#include <atomic>

namespace quelvin {

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManagerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kProfileInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kActiveInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kStandardSystemBus = QStringLiteral("unix:path=/var/run/dbus/system_bus_socket");

// The activation may wait for the user to authorise it; it is given longer than any wait for a dial.
constexpr int kActivateTimeoutMs = 5 * 60 * 1000;

// The counter gives each client its own connection name, such as quelvin-dialup-1, so the
// destructor's disconnect ends only this client's connection.
QString NewConnectionName() {
    static std::atomic<int> count{0};
    return QStringLiteral("quelvin-dialup-%1").arg(++count);
}

QDBusConnection ConnectToSystemBus(const QString& name) {
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    return QDBusConnection::connectToBus(
        address.isEmpty() ? kStandardSystemBus : QString::fromLocal8Bit(address), name);
}

QString ErrorText(const QDBusMessage& reply) {
    // A reply that is not an error but still cannot be used (see IsReply) is reported as "no
    // answer"; for errors the message is preferred, and the error name stands in when the message
    // is empty.
    if (reply.type() != QDBusMessage::ErrorMessage) return QStringLiteral("no answer");
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

bool IsReply(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

// A property's value: Properties.Get answers with a variant around it.
QVariant Unwrapped(const QVariant& value) {
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

}  // namespace

NetworkManagerClient::NetworkManagerClient() : name_(NewConnectionName()), bus_(ConnectToSystemBus(name_)) {
    // why_ stays empty, and Reachable() is true, only when the bus connected and the service was
    // registered at construction time.
    if (!bus_.isConnected()) {
        why_ = QStringLiteral("the system bus cannot be reached (%1)").arg(bus_.lastError().message());
    } else if (!bus_.interface()->isServiceRegistered(kService)) {
        why_ = QStringLiteral("NetworkManager is not running on the system bus");
    }
}

NetworkManagerClient::~NetworkManagerClient() {
    // The service watcher uses the bus connection, so it is destroyed before the connection is
    // dropped.
    serviceWatch_.reset();
    QDBusConnection::disconnectFromBus(name_);
}

QDBusMessage NetworkManagerClient::Call(const QString& path, const QString& interface, const QString& method,
                                        const QList<QVariant>& arguments) const {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, method);
    call.setArguments(arguments);
    return bus_.call(call);
}

std::optional<std::vector<NetworkManagerClient::Profile>> NetworkManagerClient::Profiles(
    QString* error) const {
    const QDBusMessage list = Call(kSettingsPath, kSettingsInterface, QStringLiteral("ListConnections"));
    if (!IsReply(list)) {
        if (error != nullptr) *error = ErrorText(list);
        return std::nullopt;
    }
    std::vector<Profile> profiles;
    for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(list.arguments().at(0))) {
        const QDBusMessage reply = Call(path.path(), kProfileInterface, QStringLiteral("GetSettings"));
        // A profile that went away since the list, or that this user may not read, cannot be dialled.
        if (!IsReply(reply)) continue;
        QMap<QString, QVariantMap> settings;
        // GetSettings answers with a map of setting groups to maps of values. Only the
        // "connection" group is read, and a missing id or type becomes an empty string.
        reply.arguments().at(0).value<QDBusArgument>() >> settings;
        const QVariantMap connection = settings.value(QStringLiteral("connection"));
        profiles.push_back({path.path(), connection.value(QStringLiteral("id")).toString(),
                            connection.value(QStringLiteral("type")).toString()});
    }
    return profiles;
}

std::optional<std::vector<NetworkManagerClient::ActiveConnection>> NetworkManagerClient::ActiveConnections(
    QString* error) const {
    const QDBusMessage list = Call(kManagerPath, kProperties, QStringLiteral("Get"),
                                   {kManagerInterface, QStringLiteral("ActiveConnections")});
    if (!IsReply(list)) {
        if (error != nullptr) *error = ErrorText(list);
        return std::nullopt;
    }
    std::vector<ActiveConnection> active;
    for (const QDBusObjectPath& path :
         qdbus_cast<QList<QDBusObjectPath>>(Unwrapped(list.arguments().at(0)))) {
        const QDBusMessage reply =
            Call(path.path(), kProperties, QStringLiteral("GetAll"), {kActiveInterface});
        // One that ended since the list is no longer active.
        if (!IsReply(reply)) continue;
        const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().at(0));
        // A missing State reads as 0, which matches none of the State constants.
        active.push_back({path.path(), properties.value(QStringLiteral("Id")).toString(),
                          properties.value(QStringLiteral("Type")).toString(),
                          properties.value(QStringLiteral("State")).toUInt()});
    }
    return active;
}

void NetworkManagerClient::Activate(const QString& profilePath) {
    // activating_ is never reset, so every later call on the same client does nothing.
    if (activating_) return;
    activating_ = true;
    // Subscribed before the call, to every active connection: NetworkManager may report the first states
    // before its answer names the activation's object.
    bus_.connect(kService, QString(), kActiveInterface, QStringLiteral("StateChanged"), this,
                 SLOT(OnStateChanged(uint, uint, QDBusMessage)));
    // The signal subscription above uses an empty path, so it covers all active connections. This
    // watch reports ServiceLost if NetworkManager leaves the bus, and it lives until the
    // destructor.
    serviceWatch_ =
        std::make_unique<QDBusServiceWatcher>(kService, bus_, QDBusServiceWatcher::WatchForUnregistration);
    connect(serviceWatch_.get(), &QDBusServiceWatcher::serviceUnregistered, this,
            &NetworkManagerClient::ServiceLost);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface,
                                                       QStringLiteral("ActivateConnection"));
    // In NetworkManager's ActivateConnection, the two "/" paths leave the device and the specific
    // object for NetworkManager to choose.
    call << QVariant::fromValue(QDBusObjectPath(profilePath)) << QVariant::fromValue(QDBusObjectPath("/"))
         << QVariant::fromValue(QDBusObjectPath("/"));
    // Lets NetworkManager ask the user for authorisation rather than fail at once; the long
    // timeout leaves time for that.
    call.setInteractiveAuthorizationAllowed(true);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kActivateTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &NetworkManagerClient::OnActivated);
}

void NetworkManagerClient::OnStateChanged(uint state, uint reason, const QDBusMessage& message) {
    // Until the reply names the activation, changes of every active connection are kept together
    // with their object path, since it is not yet known which one belongs to this activation.
    if (activePath_.isEmpty()) {
        early_.push_back({message.path(), {state, reason}});
    } else if (message.path() == activePath_) {
        emit StateChanged(state, reason);
    }
}

void NetworkManagerClient::OnActivated(QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        // After a refusal the kept changes belong to no activation of this client, so they are
        // dropped.
        early_.clear();
        emit Refused(reply.error().name(), reply.error().message());
        return;
    }
    activePath_ = reply.value().path();
    // Moving the list out and clearing it leaves early_ empty in a defined state. The kept changes
    // then go out in arrival order, and any later ones pass through OnStateChanged's path check.
    const auto early = std::move(early_);
    early_.clear();
    for (const auto& [path, change] : early) {
        if (path == activePath_) emit StateChanged(change.first, change.second);
    }
}

}  // namespace quelvin
