#pragma once
// Dial-up networking through NetworkManager on the system bus: the phonebook is the saved connection
// profiles of the kinds that bring up a link on demand (mobile broadband, PPPoE, Bluetooth), the active
// connections are those of the same kinds, and a dial activates a profile and reports each state change of
// the activation. Without a system bus or without NetworkManager on it there are no entries and no
// connections, a dial fails at once, and the log says why. Texts are Windows-1252 bytes like the core's.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quelvin {

class NetworkManagerClient;

class DialUpService {
public:
    static constexpr int StateConnected = 8192;
    static constexpr int StateDisconnected = 8193;

    // A state change of a dial: state, error number, the service's message.
    using EventHandler = std::function<void(int state, int error, const std::string& message)>;

    // Nothing is asked of the bus before the first call.
    DialUpService();
    ~DialUpService();
    DialUpService(const DialUpService&) = delete;
    DialUpService& operator=(const DialUpService&) = delete;

    // The ids of the active connections of the kinds that dial (activating or activated).
    std::vector<std::string> ActiveConnections() const;
    // The ids of the saved profiles of the kinds that dial, in NetworkManager's order.
    std::vector<std::string> PhonebookEntries() const;
    // Activates the phonebook entry of that name (the same name, else the same but for case) and reports
    // each state change while the event loop runs, until EndDial. A dial that cannot start reports
    // StateDisconnected before it returns: no dial-up service ("No dial-up service exists on this system.",
    // error ENODEV), no such entry (ENOENT).
    void Dial(const std::string& entry, const EventHandler& onEvent) const;
    // No more state changes are reported; the connection itself is left as it is.
    void EndDial() const;

    // True for the profile types that dial: "gsm", "cdma", "pppoe", "bluetooth".
    static bool DialsUp(const std::string& type);
    // NetworkManager's state of an active connection as the dial-up state: activated is StateConnected,
    // deactivated StateDisconnected, the others (unknown 0, activating 1, deactivating 3) keep their numbers.
    static int DialUpState(unsigned state);
    // The meaning of a reason NetworkManager gives for a state change (NMActiveConnectionStateReason).
    static std::string ReasonText(unsigned reason);

private:
    NetworkManagerClient& Client() const;
    void Report(int state, int error, const std::string& message) const;

    mutable std::unique_ptr<NetworkManagerClient> client_;
    mutable EventHandler handler_;
};

// The dial-up profile the user chose: the value "InternetProfile" of the key "RemoteAccess" of the user's
// registry (platform/UserRegistry); empty when it is missing.
std::string GetSetInternetProfile();

}  // namespace quelvin
