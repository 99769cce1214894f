/*
 * Holds the two slot objects and the library lock as function-local statics, so each is built on
 * its first call; SlotFile gives the first object for slot 0 and the second object for every other
 * value.
 */
#include "studyfile_lib/QvpSlots.h"

namespace quelvin::qvp {

namespace {

struct Slots {
    QuelvinProLibFile first;
    QuelvinProLibFile second;
};

Slots& TheSlots() {
    static Slots slots;
    return slots;
}

}  // namespace

std::mutex& LibraryMutex() {
    static std::mutex mutex;
    return mutex;
}

QuelvinProLibFile& SlotFile(uint16_t slot) {
    return slot == 0 ? TheSlots().first : TheSlots().second;
}

QuelvinProLibFile& CloneDestination(uint16_t slot) {
    const int destination = (static_cast<int>(slot) + 1) % 2;
    return SlotFile(static_cast<uint16_t>(destination));
}

}  // namespace quelvin::qvp
