#pragma once
// Events that reach the link from other threads (a USB cable arriving or leaving): another thread only
// posts them here and the event descriptor becomes readable; they run on the host's thread, in the
// engine's wait loop while an export waits, or through ProcessEvents while none runs.

#include <deque>
#include <functional>
#include <mutex>

namespace m2link {

class TMerlo2;

class LinkEventQueue {
public:
    using LinkEvent = std::function<void(TMerlo2& link)>;

    LinkEventQueue();
    ~LinkEventQueue();
    LinkEventQueue(const LinkEventQueue&) = delete;
    LinkEventQueue& operator=(const LinkEventQueue&) = delete;

    // From any thread.
    void Post(LinkEvent event);
    // On the host's thread: runs the events waiting now, one at a time, each seeing the link as it is;
    // an exception from one (an abort answered to its notification) is kept out. False when none waited.
    bool RunPending(TMerlo2& link);
    // Drops what waits (the link object is gone).
    void Discard();
    bool Empty() const;

    // Readable while events wait; -1 when the descriptor could not be made.
    int Fd() const { return fd_; }

private:
    void Drain();

    int fd_ = -1;
    mutable std::mutex mutex_;
    std::deque<LinkEvent> events_;
};

}  // namespace m2link
