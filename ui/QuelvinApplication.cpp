#include "ui/QuelvinApplication.h"

#include "core/runtime/Log.h"
#include "platform/MessageBoxes.h"
#include "platform/SlotGuard.h"

#include <clocale>
#include <stdexcept>

namespace quelvin {

TQuelvinApplication::TQuelvinApplication(int& argc, char** argv) : QApplication(argc, argv) {
    std::setlocale(LC_NUMERIC, "C");
    // What the windows' slots catch comes here, as what notify() catches does.
    SetSlotExceptionHandler([this](const std::exception& error) { HandleException(error); });
}

TQuelvinApplication::~TQuelvinApplication() {
    SetSlotExceptionHandler({});
}

bool TQuelvinApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        HandleException(error);
    } catch (...) {
        HandleException(std::runtime_error("Unknown exception"));
    }
    return false;
}

void TQuelvinApplication::HandleException(const std::exception& error) {
    // A box pumps events; an exception thrown while one is up is logged only, never stacked into boxes.
    if (handling_) {
        LogInfo(std::string("Exception: ") + error.what());
        return;
    }
    handling_ = true;
    try {
        if (handler_)
            handler_(error);
        else
            ShowWarning("Quelvin Pro", error.what());
    } catch (...) {
        LogInfo(std::string("Exception: ") + error.what());
    }
    handling_ = false;
}

}  // namespace quelvin
