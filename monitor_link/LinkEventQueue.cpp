/*
 * Pairs a mutex-guarded queue of callbacks with a Linux eventfd counter. Post appends and
 * increments the counter, so a poll on Fd wakes. RunPending resets the counter and then runs the
 * callbacks one at a time on the caller's thread.
 */
#include "monitor_link/LinkEventQueue.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace m2link {

// Nonblocking, so Drain's read returns at once when the counter is already 0. If eventfd fails,
// fd_ is -1 and events still queue but nothing wakes a poll.
LinkEventQueue::LinkEventQueue() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

LinkEventQueue::~LinkEventQueue() {
    if (fd_ >= 0) ::close(fd_);
}

void LinkEventQueue::Post(LinkEvent event) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(event));
    }
    // Several posts add up in the counter, and one read in Drain clears them all.
    if (fd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
    }
}

void LinkEventQueue::Drain() {
    if (fd_ < 0) return;
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof count);
}

bool LinkEventQueue::RunPending(TMerlo2& link) {
    // The descriptor is reset first: an event posted while these run makes it readable again.
    Drain();
    bool any = false;
    for (;;) {
        LinkEvent event;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (events_.empty()) break;
            // Each event is taken out under the lock but run without it, so an event may Post
            // further events without deadlock.
            event = std::move(events_.front());
            events_.pop_front();
        }
        any = true;
        try {
            event(link);
        } catch (...) {
            // An abort answered here stays as the engine's abort state.
        }
    }
    return any;
}

void LinkEventQueue::Discard() {
    Drain();
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

bool LinkEventQueue::Empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.empty();
}

}  // namespace m2link
