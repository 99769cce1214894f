// Exports of setup and debugging, the library-wide parameters, the date correction and the host's
// callbacks and events.

#include "monitor_link/DebugControl.h"
#include "monitor_link/LinkSettings.h"
#include "monitor_link/exports/ExportShim.h"

using namespace m2link;

namespace {

// Both version exports return this same value.
constexpr uint16_t kVersion = M2_INTERFACE_VERSION;
constexpr const char* kCableDescription = "ABPM USB Cable";

}  // namespace

extern "C" {

uint16_t GetVersion(void) noexcept {
    // Needs neither the link nor the export slot, so it works at any time.
    return kVersion;
}

uint16_t GetDLLVersion(uint16_t* version) noexcept {
    if (version == nullptr) return 0;
    *version = kVersion;
    return 1;
}

// Guards itself like RunOnLink but calls MakeLink, so unlike Link() it recreates the object after
// Cleanup. It does not clear the abort state. On success it returns the interface version rather
// than 1.
uint16_t Init(uintptr_t window, uint16_t message) noexcept {
    try {
        LinkLibrary& library = LinkLibrary::Instance();
        ExportSlot slot(library);
        if (!slot.Entered()) {
            LogInfo("Init refused: called while another call runs");
            return 0;
        }
        TMerlo2* link = library.MakeLink();
        // Setting the window and message on each Init keeps them pointing at the latest caller's
        // values.
        link->SetHostWindow(window, message);
        // Each Init resets the USB description mask to the cable description, replacing any mask
        // set earlier.
        link->SetUsbDescriptionMask(kCableDescription);
        LogInfo(FormatText("Init(%llu, %u) = %d", static_cast<unsigned long long>(window),
                           static_cast<unsigned>(message), kVersion));
        return kVersion;
    } catch (const std::exception& e) {
        LogCaught("Init", e.what());
    } catch (...) {
        LogCaught("Init", "unknown exception");
    }
    return 0;
}

uint16_t Cleanup(void) noexcept {
    try {
        LinkLibrary& library = LinkLibrary::Instance();
        ExportSlot slot(library);
        if (!slot.Entered()) {
            LogInfo("Cleanup refused: called while another call runs");
            return 0;
        }
        // Returns 0 when there was no link object to free, including a second Cleanup in a row.
        return Result(library.FreeLink());
    } catch (...) {
        // The catch-all also takes std::exception, logged without its message.
        LogCaught("Cleanup", "unknown exception");
    }
    return 0;
}

// Allowed inside notify and pump: it changes flags only.
uint16_t Debug(uint16_t flags) noexcept {
    return RunAnywhere<uint16_t>("Debug", 0, [&] {
        // Link() may create the link object here when this is the first use after load.
        TMerlo2* link = LinkLibrary::Instance().Link();
        if (link == nullptr) return 0;
        SetDebugMode(flags, link);
        return 1;
    });
}

uint16_t UserLog(const char* text) noexcept {
    if (text == nullptr) return 0;
    return RunAnywhere<uint16_t>("UserLog", 0, [&] {
        WriteUserLine(text);
        return 1;
    });
}

// A library shows no window: the values go to the log.
uint16_t TestCall(uint8_t a, uint16_t b) noexcept {
    // The sum wraps at 16 bits; for example, a = 255 and b = 65535 give 65790 - 65536 = 254. It is
    // also the value returned if the body throws.
    const auto sum = static_cast<uint16_t>(a + b);
    return RunAnywhere<uint16_t>("TestCall", sum, [&] {
        WriteUserLine(FormatText("a: %d  b: %d", a, b));
        return sum;
    });
}

// ---- Library-wide parameters ----

uint16_t SetTargetPressureParam(uint16_t pressure) noexcept {
    // These parameters are atomics outside the link and the export slot, so they can be set at any
    // time, even with no link object.
    TargetPressureParam.store(pressure);
    return 1;
}

uint16_t GetTargetPressureParam(uint16_t* pressure) noexcept {
    if (pressure == nullptr) return 0;
    *pressure = TargetPressureParam.load();
    return 1;
}

uint16_t SetTimeDitherParam(uint8_t on) noexcept {
    TimeDitherParam.store(on);
    return 1;
}

uint16_t GetTimeDitherParam(uint8_t* on) noexcept {
    if (on == nullptr) return 0;
    *on = TimeDitherParam.load();
    return 1;
}

// ---- Date correction ----

uint16_t TestFixDate(uint16_t* month, uint16_t* day, uint16_t* year) noexcept {
    if (month == nullptr || day == nullptr || year == nullptr) return 0;
    return RunOnLink<uint16_t>("TestFixDate", 0, [&](TMerlo2& link) {
        // Working on locals means the caller's three values are written back only after FixDate
        // returns.
        uint16_t y = *year;
        uint16_t m = *month;
        uint16_t d = *day;
        const uint16_t code = link.FixDate(y, m, d);
        *year = y;
        *month = m;
        *day = d;
        // FixDate's own code is returned unchanged, not mapped to 0/1.
        return code;
    });
}

uint16_t OverrideFixDate(uint16_t value) noexcept {
    return RunOnLink<uint16_t>("OverrideFixDate", 0,
                               [&](TMerlo2& link) { return Result(link.OverrideFixDate(value)); });
}

// ---- Host callbacks and events ----

uint16_t SetHostCallbacks(TM2NotifyCallback notify, TM2PumpCallback pump) noexcept {
    // Runs through RunAnywhere but takes the slot itself, so it needs no link object and still
    // cannot run inside another export.
    return RunAnywhere<uint16_t>("SetHostCallbacks", 0, [&] {
        LinkLibrary& library = LinkLibrary::Instance();
        ExportSlot slot(library);
        if (!slot.Entered()) {
            LogInfo("SetHostCallbacks refused: called while another call runs");
            return 0;
        }
        library.Host().Set(notify, pump);
        return 1;
    });
}

uint16_t GetEventFd(int32_t* fd) noexcept {
    if (fd == nullptr) return 0;
    return RunOnLink<uint16_t>("GetEventFd", 0, [&](TMerlo2&) {
        *fd = LinkLibrary::Instance().Events().Fd();
        // A negative descriptor counts as failure, but it is still written out.
        return Result(*fd >= 0);
    });
}

// Inside a running export it does nothing: that export's wait loop delivers the events. Otherwise it runs
// as an outermost call, so a notification it delivers may call only what notify may call inside any export.
uint16_t ProcessEvents(void) noexcept {
    // Busy is true while any export holds the slot, including when this is called from inside
    // notify or pump.
    const bool inside =
        RunAnywhere<bool>("ProcessEvents", false, [] { return LinkLibrary::Instance().Busy(); });
    if (inside) return 1;
    return RunOnLink<uint16_t>("ProcessEvents", 0, [](TMerlo2& link) {
        // The idle flag is set only while the pending events run and is cleared right after them.
        link.SetProcessingIdleEvents(true);
        LinkLibrary::Instance().Events().RunPending(link);
        link.SetProcessingIdleEvents(false);
        return 1;
    });
}

}  // extern "C"
