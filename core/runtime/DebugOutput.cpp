/*
 * Holds one process-wide debug sink behind a mutex. Setting the sink swaps it under the lock.
 * Output copies the sink under the lock and calls the copy outside it, so a handler that is slow
 * or replaces the sink cannot block or deadlock other threads.
 */
#include "core/runtime/DebugOutput.h"

#include <mutex>
#include <utility>

namespace quelvin {

namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

DebugOutputHandler& Sink() {
    static DebugOutputHandler sink;
    return sink;
}

}  // namespace

DebugOutputHandler SetDebugOutputHandler(DebugOutputHandler handler) {
    std::lock_guard lock(SinkMutex());
    return std::exchange(Sink(), std::move(handler));
}

void OutputDebugText(std::string_view text) noexcept {
    try {
        DebugOutputHandler sink;
        {
            std::lock_guard lock(SinkMutex());
            // The copy keeps the handler alive even if another thread replaces the sink during the
            // call.
            sink = Sink();
        }
        if (sink) sink(text);
    } catch (...) {
        // A diagnostic line must never disturb the caller.
    }
}

}  // namespace quelvin
