/*
 * Stores one process-wide handler for exceptions caught by guarded slots and passes each such
 * exception to it, or else logs the message and shows it in a warning box.
 */
#include "platform/SlotGuard.h"

#include "core/runtime/Log.h"
#include "platform/MessageBoxes.h"

#include <string>

namespace quelvin {

namespace {

// A function-local static exists from its first use, whatever order the statics are initialised
// in.
std::function<void(const std::exception&)>& Handler() {
    static std::function<void(const std::exception&)> handler;
    return handler;
}

}  // namespace

void SetSlotExceptionHandler(std::function<void(const std::exception&)> handler) {
    Handler() = std::move(handler);
}

void HandleSlotException(const std::exception& error) {
    if (Handler()) {
        Handler()(error);
        return;
    }
    LogInfo(std::string("Exception: ") + error.what());
    ShowWarning("Quelvin Pro", error.what());
}

}  // namespace quelvin
