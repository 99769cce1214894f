#pragma once
// The part of the link library's notification handling that both transfer dialogs share: the abort request
// that the next notification answers, and the codes both treat alike (USB cable removed and arrived, the
// traffic stream for the program log, and the line for any code a dialog does not know).

#include "monitor/TransferDisplay.h"

#include <cstdint>

namespace quelvin {

// The message number the library's notifications carry (1025), which hosts compare against.
inline constexpr uint16_t kM2NotifyMessage = 1025;

class TransferNotices {
public:
    explicit TransferNotices(TransferDisplay& display) : display_(display) {}

    // The Abort or Cancel button: the next notification, whichever it is, answers the abort.
    void RequestAbort() { abortRequested_ = true; }
    void ClearAbort() { abortRequested_ = false; }
    bool AbortRequested() const { return abortRequested_; }

    // The start of every transfer: the abort request cleared, then `Init` (token, 1025); when it answers, the
    // caption gets text 8 and the list "Init M2DLL: %x" with the version. Returns Init's result (0: failed).
    uint16_t StartLink(uintptr_t token);
    // A button's line ("Abort button pressed", ...) to the program log, whatever "Log Enabled" says.
    void LogButton(const char* line) const;

    // The first step of every notification: with an abort requested, `libraryLine` (when not empty) goes to
    // the link library's log, the list gets "User abort.", the request is cleared and the answer is 65535;
    // otherwise the answer is 0.
    int32_t AbortAnswer(const char* libraryLine = nullptr);

    // Codes 18 (answer 65535, the library's log and the list are told), 19, 97-99 (the traffic to the
    // program log: 98 the bytes the monitor receives "M2RCV", 99 those it transmits "M2XMT") and, for any
    // other code, the list line "message: wParam = %d  lParam = %d". Returns the answer: `answer` unless
    // the code changes it.
    int32_t HandleShared(uint32_t code, int32_t value, int32_t answer);

private:
    TransferDisplay& display_;
    bool abortRequested_ = false;
};

}  // namespace quelvin
