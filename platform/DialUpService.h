#pragma once
// Dial-up networking. Linux offers programs no dial-up service to drive, so this stand-in has no phonebook
// entries and no active connections, and a dial fails at once with the disconnected state. It never starts a
// network connection and never claims that one exists.

#include <functional>
#include <string>
#include <vector>

namespace quelvin {

class DialUpService {
public:
    static constexpr int StateConnected = 8192;
    static constexpr int StateDisconnected = 8193;

    // A state change of a dial: state, error number, the service's message.
    using EventHandler = std::function<void(int state, int error, const std::string& message)>;

    std::vector<std::string> ActiveConnections() const { return {}; }
    std::vector<std::string> PhonebookEntries() const { return {}; }
    // Reports StateDisconnected with "No dial-up service exists on this system." before it returns.
    void Dial(const std::string& entry, const EventHandler& onEvent) const;
};

// The dial-up profile the user chose: the value "InternetProfile" of the key "RemoteAccess" of the user's
// registry (platform/UserRegistry); empty when it is missing.
std::string GetSetInternetProfile();

}  // namespace quelvin
