#pragma once
// A program-wide object that is never destroyed: for registries that objects with static lifetime still reach
// while the program exits, after static objects made later than them are gone. It lives in static storage,
// not on the heap, so that a library carrying it leaves nothing behind when it is unloaded.
//
// Keyed by an owner tag as well as by the type: two registries that each ask for a std::mutex must not get
// the same one. When they did, a call from one registry into the other, under its lock, waited on itself.
// Each user declares a tag of its own in its file's unnamed namespace, e.g. `struct JobRegistry;`, and asks
// for `Immortal<JobRegistry, std::mutex>()`.

#include <new>

namespace quelvin {

template <class Owner, class T>
T& Immortal() {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* object = new (storage) T();
    return *object;
}

}  // namespace quelvin
