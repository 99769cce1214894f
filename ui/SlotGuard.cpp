/*
 * Sends an exception caught in a slot to TQuelvinApplication's handler when that is the running
 * application, and shows a warning box otherwise.
 */
#include "ui/SlotGuard.h"

#include "platform/MessageBoxes.h"
#include "ui/QuelvinApplication.h"

namespace quelvin {

void HandleSlotException(const std::exception& error) {
    // qobject_cast gives null when there is no application or when it is another type, such as a
    // plain QApplication.
    if (auto* app = qobject_cast<TQuelvinApplication*>(QCoreApplication::instance()))
        app->HandleException(error);
    else
        ShowWarning("Quelvin Pro", error.what());
}

}  // namespace quelvin
