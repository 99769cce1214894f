#pragma once
// The library's two study-file slots and the one lock that every export takes. The objects are made on first
// use (each closed, with test 1 current) and freed when the library is unloaded, without writing.

#include "studyfile_lib/LibStudyFile.h"

#include <cstdint>
#include <mutex>

namespace quelvin::qvp {

std::mutex& LibraryMutex();

// Slot 0 is the first object; any other value the second.
QuelvinProLibFile& SlotFile(uint16_t slot);

// Where CloneStudy copies to: the object of slot (slot + 1) mod 2, computed without 16-bit wrap-around, so
// slot 65535 copies to slot 0 (the first object) and an even slot of 2 or more to the second object itself.
QuelvinProLibFile& CloneDestination(uint16_t slot);

}  // namespace quelvin::qvp
