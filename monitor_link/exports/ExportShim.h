#pragma once
// What every export does around its body: nothing thrown gets out (a caught exception gives the failure
// result and an "INF" line); an export on the link runs only as the outermost call, only while the link
// object exists, and clears the engine's abort state on entry.

#include "monitor_link/LinkLog.h"
#include "monitor_link/TMerlo2.h"
#include "monitor_link/exports/LinkLibrary.h"

#include <exception>

namespace m2link {

inline void LogCaught(const char* name, const char* what) noexcept {
    try {
        LogInfo(FormatText("%s failed: %s", name, what));
    } catch (...) {
    }
}

// A body that needs neither the link nor the export slot (allowed while another export runs).
template <class R, class F>
R RunAnywhere(const char* name, R failure, F&& body) noexcept {
    try {
        return static_cast<R>(body());
    } catch (const std::exception& e) {
        LogCaught(name, e.what());
    } catch (...) {
        LogCaught(name, "unknown exception");
    }
    return failure;
}

// Holds the export slot for an outermost call.
class ExportSlot {
public:
    explicit ExportSlot(LinkLibrary& library) : library_(library), entered_(library.TryEnter()) {}
    ~ExportSlot() {
        if (entered_) library_.Leave();
    }
    ExportSlot(const ExportSlot&) = delete;
    ExportSlot& operator=(const ExportSlot&) = delete;
    bool Entered() const { return entered_; }

private:
    LinkLibrary& library_;
    bool entered_;
};

// A body on the link object, called as body(TMerlo2&).
template <class R, class F>
R RunOnLink(const char* name, R failure, F&& body) noexcept {
    try {
        LinkLibrary& library = LinkLibrary::Instance();
        ExportSlot slot(library);
        if (!slot.Entered()) {
            LogInfo(FormatText("%s refused: called while another call runs", name));
            return failure;
        }
        TMerlo2* link = library.Link();
        if (link == nullptr) return failure;
        link->ClearAbort();
        return static_cast<R>(body(*link));
    } catch (const std::exception& e) {
        LogCaught(name, e.what());
    } catch (...) {
        LogCaught(name, "unknown exception");
    }
    return failure;
}

inline uint16_t Result(bool ok) {
    return ok ? 1 : 0;
}

}  // namespace m2link
