#pragma once
// A transfer logic binds a link's events to itself with named handlers that carry a `Run` pointer, so that
// when it goes it can unbind only what is still its own: a newer dialog may have bound the events meanwhile.

namespace quelvin {

// Clears `event` when it holds a `Handler` whose `Run` is `owner`; leaves any other binding alone.
template <typename Handler, typename Event, typename Owner>
void UnbindOwn(Event& event, const Owner* owner) {
    if (const Handler* handler = event.template target<Handler>();
        handler != nullptr && handler->Run == owner)
        event = nullptr;
}

}  // namespace quelvin
