#pragma once
// Slots catch what their handlers throw. Qt's widget code is built without exception support, so an exception
// passing through its frames (a click, a page change) skips their clean-ups; caught at the slot, it goes to
// the program's exception handler exactly as one caught in notify() would.

#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace quelvin {

// The handler every guarded slot hands its exception to (the application's, installed by it); an empty
// function removes it.
void SetSlotExceptionHandler(std::function<void(const std::exception&)> handler);
// The installed handler; without one the message is logged ("Exception: ...") and shown in a warning box.
void HandleSlotException(const std::exception& error);

// `handler` as a slot that raises nothing. It gets the signal's arguments when it takes them, else none.
template <typename F>
auto Guarded(F handler) {
    return [handler = std::move(handler)](auto&&... args) {
        try {
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        } catch (const std::exception& error) {
            HandleSlotException(error);
        } catch (...) {
            HandleSlotException(std::runtime_error("Unknown exception"));
        }
    };
}

}  // namespace quelvin
