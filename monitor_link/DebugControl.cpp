/*
 * Stores the new word before logging, so the line announcing it obeys that word. It then passes
 * the notify bit to the link object.
 */
#include "monitor_link/DebugControl.h"

#include "monitor_link/LinkLog.h"
#include "monitor_link/TMerlo2.h"

namespace m2link {

void SetDebugMode(uint16_t flags, TMerlo2* link) {
    DebugFlags.store(flags);
    LogInfo(FormatText("Debug mode set to: 0x%4.4x", static_cast<unsigned>(flags)));
    if (link != nullptr) link->SetNotifyDebug((flags & kDebugNotify) != 0);
}

void WriteUserLine(std::string_view text) {
    WriteLogLine(text, "USR");
}

}  // namespace m2link
