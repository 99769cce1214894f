#pragma once
// What a handler registered with the notification router saw, for the second generation's tests in-process
// and end to end.

#include "monitor/merlo2/M2NotificationRouter.h"

#include <cstdint>
#include <vector>

namespace monitortest {

struct RoutedNote {
    uint32_t Message = 0;
    uint32_t Code = 0;
    int32_t Value = 0;
};

// A handler that records what reaches it into `notes` and answers `answer`; its token for Init.
inline quelvin::M2Registration NoteRecorder(std::vector<RoutedNote>& notes, int32_t answer = 0) {
    return quelvin::M2Registration([&notes, answer](uint32_t message, uint32_t code, int32_t value) {
        notes.push_back({message, code, value});
        return answer;
    });
}

}  // namespace monitortest
