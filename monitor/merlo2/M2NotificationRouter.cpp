/*
 * Connects the link library's host callbacks to handlers held by token. The static router installs
 * two plain hooks. A notification is looked up by the window token the library passes back, and
 * the pump runs whatever SetPump installed. An M2Registration owns its token and removes it when
 * it is destroyed or reset. Both entry points are noexcept: they catch and log every exception so
 * that nothing propagates back into the library.
 */
#include "monitor/merlo2/M2NotificationRouter.h"

#include "core/runtime/Log.h"
#include "monitor_link/include/m2dllprj.h"

#include <exception>
#include <string>
#include <utility>

namespace quelvin {

namespace {

// These are plain functions the library can call. Each reaches the router through
// M2NotificationRouter(), whose constructor is what installs them.
int32_t NotifyHook(uintptr_t window, uint32_t message, uint32_t code, int32_t value) noexcept {
    return M2NotificationRouter().Notify(window, message, code, value);
}

void PumpHook() noexcept {
    M2NotificationRouter().CallPump();
}

// Rethrows the captured exception only to read its message. Non-standard exceptions get a fixed
// text.
std::string What(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

TM2NotificationRouter::TM2NotificationRouter() {
    SetHostCallbacks(&NotifyHook, &PumpHook);
}

TM2NotificationRouter::~TM2NotificationRouter() {
    SetHostCallbacks(nullptr, nullptr);
}

uintptr_t TM2NotificationRouter::Register(Handler handler) {
    while (next_ == 0 || handlers_.contains(next_)) ++next_;
    const uintptr_t token = next_++;
    handlers_.emplace(token, std::move(handler));
    return token;
}

void TM2NotificationRouter::Unregister(uintptr_t token) {
    handlers_.erase(token);
}

bool TM2NotificationRouter::IsRegistered(uintptr_t token) const {
    return handlers_.contains(token);
}

void TM2NotificationRouter::SetPump(Pump pump) {
    pump_ = std::move(pump);
}

int32_t TM2NotificationRouter::Notify(uintptr_t window, uint32_t message, uint32_t code,
                                      int32_t value) noexcept {
    try {
        const auto it = handlers_.find(window);
        if (it == handlers_.end() || !it->second) return 0;
        // A copy, so that a handler may unregister itself while it runs.
        const Handler handler = it->second;
        return handler(message, code, value);
    } catch (...) {
        const std::string what = What(std::current_exception());
        // Logging may throw too. Such an exception is swallowed, because an exception leaving this
        // noexcept function would terminate the program.
        try {
            LogInfo("Monitor notification " + std::to_string(code) + " (" + std::to_string(value) +
                    ") for window " + std::to_string(window) + " failed: " + what);
        } catch (...) {
        }
        return 0;
    }
}

void TM2NotificationRouter::CallPump() noexcept {
    try {
        if (pump_) pump_();
        // A success ends the run of failures, so the next failure is logged again.
        pumpFailing_ = false;
    } catch (...) {
        // The pump runs every few milliseconds: one line for a run of failures, not one for each.
        if (pumpFailing_) return;
        pumpFailing_ = true;
        const std::string what = What(std::current_exception());
        try {
            LogInfo("Monitor link pump failed: " + what);
        } catch (...) {
        }
    }
}

TM2NotificationRouter& M2NotificationRouter() {
    static TM2NotificationRouter router;
    return router;
}

M2Registration::M2Registration(TM2NotificationRouter::Handler handler)
    : token_(M2NotificationRouter().Register(std::move(handler))) {}

M2Registration::~M2Registration() {
    Reset();
}

// The moved-from object keeps token 0, so its destructor unregisters nothing.
M2Registration::M2Registration(M2Registration&& other) noexcept : token_(std::exchange(other.token_, 0)) {}

M2Registration& M2Registration::operator=(M2Registration&& other) noexcept {
    if (this != &other) {
        Reset();
        token_ = std::exchange(other.token_, 0);
    }
    return *this;
}

void M2Registration::Reset() {
    if (token_ != 0) M2NotificationRouter().Unregister(token_);
    token_ = 0;
}

}  // namespace quelvin
