/*
 * Answers the link library's notifications in the way both transfer dialogs share, writing lines
 * to the display and the program log. StartLink starts a transfer. AbortAnswer turns a pending
 * abort request into the abort answer once. HandleShared answers the codes both dialogs treat
 * alike and lists any other code.
 */
#include "monitor/TransferNotices.h"

#include "core/runtime/Log.h"
#include "core/text/Format.h"
#include "monitor_link/include/m2dllprj.h"

namespace quelvin {

uint16_t TransferNotices::StartLink(uintptr_t token) {
    // Cleared before Init, so an abort left over from an earlier transfer cannot answer the new
    // one's first notification.
    ClearAbort();
    const uint16_t version = Init(token, kM2NotifyMessage);
    // On failure, the caption and the list stay as they were.
    if (version == 0) return 0;
    display_.SetCaption(display_.Text(8));
    display_.AddLogLine(Format("Init M2DLL: %x", {version}));
    return version;
}

void TransferNotices::LogButton(const char* line) const {
    // Goes to the log even with "Log Enabled" off, unlike AddLogLine.
    if (TLog* log = TransferLog(display_.Services())) log->WriteLine(line, "INFO ");
}

int32_t TransferNotices::AbortAnswer(const char* libraryLine) {
    if (!abortRequested_) return 0;
    if (libraryLine != nullptr && *libraryLine != '\0') UserLog(libraryLine);
    display_.AddLogLine("User abort.");
    // Cleared here, so only one notification gets the abort answer; the next one answers 0 again.
    abortRequested_ = false;
    return M2_ABORT_ANSWER;
}

int32_t TransferNotices::HandleShared(uint32_t code, int32_t value, int32_t answer) {
    const auto traffic = [this](int32_t v, std::string_view name) {
        if (TLog* log = TransferLog(display_.Services())) log->LogTraffic(v, name);
    };
    switch (code) {
        // The cable's removal answers abort whatever `answer` holds.
        case mnUSBRemoved:
            UserLog("USB disconnected. Aborting...");
            display_.AddLogLine("USB disconnected");
            return M2_ABORT_ANSWER;
        case mnUSBArrived:
            display_.AddLogLine("USB connected");
            return answer;
        case mnStreamLength:
            // The stream length is logged with an empty name.
            traffic(value, {});
            return answer;
        case mnBytesSent:
            traffic(value, "M2RCV");
            return answer;
        case mnBytesReceived:
            traffic(value, "M2XMT");
            return answer;
        default:
            // A code not listed above is shown with its value and passed on with `answer`
            // unchanged.
            display_.AddLogLine(
                Format("message: wParam = %d  lParam = %d", {static_cast<int32_t>(code), value}));
            return answer;
    }
}

}  // namespace quelvin
