#pragma once
// The program's end of the link library's host callbacks. Notifications go to the handler registered under
// the window token that was given to Init; the tokens are small integers, never addresses, so a stale token
// reaches no freed object. The pump calls what the program installs (the event loop in the program).

#include <cstdint>
#include <functional>
#include <map>

namespace quelvin {

class TM2NotificationRouter {
public:
    using Handler = std::function<int32_t(uint32_t message, uint32_t code, int32_t value)>;
    using Pump = std::function<void()>;

    // Installs the router's callbacks with SetHostCallbacks, once for the process.
    TM2NotificationRouter();
    // Takes the callbacks back: the library may outlive the router at exit, and closing its ports then
    // must not call into a router that is gone.
    ~TM2NotificationRouter();
    TM2NotificationRouter(const TM2NotificationRouter&) = delete;
    TM2NotificationRouter& operator=(const TM2NotificationRouter&) = delete;

    // A token for Init's window: 1 and up, never 0, not reused while its handler is registered.
    uintptr_t Register(Handler handler);
    void Unregister(uintptr_t token);
    bool IsRegistered(uintptr_t token) const;
    void SetPump(Pump pump);

    // The handler's answer; 0 for an unknown token or a handler that throws (with one log line).
    int32_t Notify(uintptr_t window, uint32_t message, uint32_t code, int32_t value) noexcept;
    // What SetPump installed; an exception from it is logged once for a run of failures.
    void CallPump() noexcept;

private:
    std::map<uintptr_t, Handler> handlers_;
    uintptr_t next_ = 1;
    Pump pump_;
    bool pumpFailing_ = false;
};

// The process's router, made (and installed) on first use.
TM2NotificationRouter& M2NotificationRouter();

// A handler registered for as long as the object lives.
class M2Registration {
public:
    M2Registration() = default;
    explicit M2Registration(TM2NotificationRouter::Handler handler);
    ~M2Registration();
    M2Registration(M2Registration&& other) noexcept;
    M2Registration& operator=(M2Registration&& other) noexcept;
    M2Registration(const M2Registration&) = delete;
    M2Registration& operator=(const M2Registration&) = delete;

    // The window token for Init; 0 when nothing is registered.
    uintptr_t Token() const { return token_; }
    void Reset();

private:
    uintptr_t token_ = 0;
};

}  // namespace quelvin
