/*
 * Lists and dials the system's dial-up connections through a NetworkManager client, mapping its
 * profile types, states and reasons to the numbers and text that callers use. Client makes the
 * client lazily and keeps it in a member, so the const methods share one instance. Dial looks up a
 * profile by name, wires the client's signals to Report and starts activation, and every result
 * goes to the stored handler. EndDial clears that handler and cuts the signal connections, and
 * each new Dial begins by calling it.
 */
#include "platform/DialUpService.h"

#include "core/runtime/Log.h"
#include "core/text/Cp1252.h"
#include "platform/NetworkManagerClient.h"
#include "platform/TextCodec.h"
#include "platform/UserRegistry.h"

#include <array>
#include <cerrno>

namespace quelvin {

namespace {

constexpr const char* kNoService = "No dial-up service exists on this system.";

// The errno that stands for NetworkManager's refusal to activate a profile.
int RefusalError(const QString& errorName) {
    const bool denied = errorName.endsWith(QStringLiteral(".PermissionDenied")) ||
                        errorName == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
    return denied ? EACCES : EIO;
}

}  // namespace

DialUpService::DialUpService() = default;

DialUpService::~DialUpService() = default;

NetworkManagerClient& DialUpService::Client() const {
    // The client is made on first use and kept even when NetworkManager cannot be reached, so the
    // reason is logged once per client.
    if (!client_) {
        client_ = std::make_unique<NetworkManagerClient>();
        if (!client_->Reachable()) LogInfo("No dial-up service: " + ToCp1252(client_->Why()) + ".");
    }
    return *client_;
}

bool DialUpService::DialsUp(const std::string& type) {
    // Only these profile types count as dial-up; every other type is left out of both lists and of
    // Dial.
    return type == "gsm" || type == "cdma" || type == "pppoe" || type == "bluetooth";
}

int DialUpService::DialUpState(unsigned state) {
    // Only the two end states are remapped; any other NetworkManager state number passes through
    // unchanged.
    if (state == NetworkManagerClient::StateActivated) return StateConnected;
    if (state == NetworkManagerClient::StateDeactivated) return StateDisconnected;
    return static_cast<int>(state);
}

std::string DialUpService::ReasonText(unsigned reason) {
    static constexpr std::array<const char*, 15> kTexts = {
        "Unknown reason.",
        "No reason given.",
        "Disconnected by the user.",
        "The device the connection used was disconnected.",
        "The service providing the connection stopped.",
        "The connection's IP configuration was not valid.",
        "The connection attempt timed out.",
        "The service providing the connection did not start in time.",
        "The service providing the connection failed to start.",
        "The secrets the connection needs were not given.",
        "Authentication failed.",
        "The connection profile was deleted.",
        "A connection this one depends on failed.",
        "The connection's software device could not be made.",
        "The device the connection depended on went away.",
    };
    // Reasons 0 to 14 index the table; a larger one, say 20, gives "Reason 20.".
    if (reason < kTexts.size()) return kTexts[reason];
    return "Reason " + std::to_string(reason) + ".";
}

std::vector<std::string> DialUpService::ActiveConnections() const {
    NetworkManagerClient& client = Client();
    if (!client.Reachable()) return {};
    QString error;
    const auto active = client.ActiveConnections(&error);
    if (!active) {
        LogInfo("NetworkManager did not list its active connections: " + ToCp1252(error));
        return {};
    }
    std::vector<std::string> names;
    for (const auto& connection : *active) {
        // A connection that is still coming up counts as active, as does one that is fully up.
        const bool up = connection.State == NetworkManagerClient::StateActivating ||
                        connection.State == NetworkManagerClient::StateActivated;
        if (up && DialsUp(ToCp1252(connection.Type))) names.push_back(ToCp1252(connection.Id));
    }
    return names;
}

std::vector<std::string> DialUpService::PhonebookEntries() const {
    NetworkManagerClient& client = Client();
    if (!client.Reachable()) return {};
    QString error;
    const auto profiles = client.Profiles(&error);
    if (!profiles) {
        LogInfo("NetworkManager did not list its connections: " + ToCp1252(error));
        return {};
    }
    std::vector<std::string> names;
    for (const auto& profile : *profiles) {
        if (DialsUp(ToCp1252(profile.Type))) names.push_back(ToCp1252(profile.Id));
    }
    return names;
}

void DialUpService::Report(int state, int error, const std::string& message) const {
    // A copy: the handler may end the dial while it runs.
    if (const EventHandler handler = handler_) handler(state, error, message);
}

void DialUpService::Dial(const std::string& entry, const EventHandler& onEvent) const {
    // Ending the previous dial first drops its handler and its signal connections, so its events
    // cannot reach the new handler.
    EndDial();
    // A client activates once: a second dial starts afresh.
    if (client_ && client_->Activating()) client_.reset();
    // The handler is stored before Client is called, so even the report that no service exists
    // reaches it.
    handler_ = onEvent;
    NetworkManagerClient& client = Client();
    if (!client.Reachable()) {
        Report(StateDisconnected, ENODEV, kNoService);
        return;
    }
    QString error;
    const auto profiles = client.Profiles(&error);
    if (!profiles) {
        Report(StateDisconnected, EIO, "NetworkManager did not list its connections: " + ToCp1252(error));
        return;
    }
    // The same name first, else the same but for case, among the kinds that dial.
    const NetworkManagerClient::Profile* chosen = nullptr;
    for (const auto& profile : *profiles) {
        if (!DialsUp(ToCp1252(profile.Type))) continue;
        const std::string id = ToCp1252(profile.Id);
        if (id == entry) {
            chosen = &profile;
            break;
        }
        // Only the first case-insensitive match is kept, and a later exact match still replaces
        // it. With profiles "WORK" then "work" and entry "work", the second one is chosen.
        if (chosen == nullptr && SameTextCp1252(id, entry)) chosen = &profile;
    }
    if (chosen == nullptr) {
        Report(StateDisconnected, ENOENT, "No dial-up connection is named " + entry + ".");
        return;
    }

    // The client is the context of every connection, so the connections end with the client and
    // EndDial can remove them all by that context. Each lambda reads handler_ through Report only
    // when its event arrives.
    QObject::connect(&client, &NetworkManagerClient::StateChanged, &client,
                     [this](unsigned state, unsigned reason) {
                         Report(DialUpState(state), static_cast<int>(reason), ReasonText(reason));
                     });
    QObject::connect(
        &client, &NetworkManagerClient::Refused, &client,
        [this](const QString& name, const QString& message) {
            Report(StateDisconnected, RefusalError(name),
                   "NetworkManager refused the connection: " + ToCp1252(message.isEmpty() ? name : message));
        });
    QObject::connect(&client, &NetworkManagerClient::ServiceLost, &client,
                     [this] { Report(StateDisconnected, ENODEV, "NetworkManager left the system bus."); });
    // Activation runs on after this returns; its outcome arrives later through the three signals
    // connected above.
    client.Activate(chosen->Path);
}

void DialUpService::EndDial() const {
    // Clearing the handler alone would leave the lambdas wired; disconnecting by the client as
    // context removes all three.
    handler_ = {};
    if (client_) QObject::disconnect(client_.get(), nullptr, client_.get(), nullptr);
}

std::string GetSetInternetProfile() {
    TUserRegistry registry;
    // An empty string is returned when the key cannot be opened.
    if (!registry.OpenKey("RemoteAccess", false)) return {};
    return registry.ReadString("InternetProfile");
}

}  // namespace quelvin
