/*
 * Keeps one process-wide text source behind a mutex and answers numbered texts from it.
 * GetResourceString copies the shared pointer under the lock and calls it outside, so a concurrent
 * SetResourceTextSource leaves a running call on the old source.
 */
#include "core/ResourceStrings.h"

#include <memory>
#include <mutex>

namespace quelvin {

namespace {

std::mutex& SourceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const TResourceTextSource>& Source() {
    static std::shared_ptr<const TResourceTextSource> source;
    return source;
}

}  // namespace

void SetResourceTextSource(TResourceTextSource source) {
    // An empty function is stored as null, which GetResourceString reads as no source.
    auto next = source ? std::make_shared<const TResourceTextSource>(std::move(source)) : nullptr;
    std::lock_guard lock(SourceMutex());
    Source() = std::move(next);
}

void GetResourceString(int number, std::string& text) {
    // Cleared first, so every early return gives empty text.
    text.clear();
    if (number == 0) return;
    std::shared_ptr<const TResourceTextSource> source;
    {
        std::lock_guard lock(SourceMutex());
        source = Source();
    }
    if (!source) return;
    // A throwing source also yields empty text rather than a partial one.
    try {
        text = (*source)(number);
    } catch (...) {
        text.clear();
    }
}

std::string GetResourceString(int number) {
    std::string text;
    GetResourceString(number, text);
    return text;
}

}  // namespace quelvin
