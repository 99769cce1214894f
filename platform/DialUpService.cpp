#include "platform/DialUpService.h"

#include "platform/UserRegistry.h"

#include <cerrno>

namespace quelvin {

void DialUpService::Dial(const std::string& /*entry*/, const EventHandler& onEvent) const {
    if (onEvent) onEvent(StateDisconnected, ENODEV, "No dial-up service exists on this system.");
}

std::string GetSetInternetProfile() {
    TUserRegistry registry;
    if (!registry.OpenKey("RemoteAccess", false)) return {};
    return registry.ReadString("InternetProfile");
}

}  // namespace quelvin
