#pragma once
// The main window's slots catch what their handlers throw. Qt's widget code is built without exception
// support, so an exception passing through its frames (a click, a page change) skips their clean-ups; caught
// at the slot, it goes to the application's exception handler exactly as one caught in notify() would.

#include <exception>
#include <stdexcept>
#include <utility>

namespace quelvin {

// The application's exception handler (TQuelvinApplication::HandleException), or a warning box without it.
void HandleSlotException(const std::exception& error);

template <typename F>
auto Guarded(F handler) {
    return [handler = std::move(handler)](auto&&... args) {
        try {
            handler(std::forward<decltype(args)>(args)...);
        } catch (const std::exception& error) {
            HandleSlotException(error);
        } catch (...) {
            HandleSlotException(std::runtime_error("Unknown exception"));
        }
    };
}

}  // namespace quelvin
