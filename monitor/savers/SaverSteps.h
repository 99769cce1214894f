#pragma once
// What the three download savers share: the optional hook run inside the save's batch, and the test's begin
// and end times from its first and last stored readings.

#include "core/studyfile/QuelvinProFile.h"

#include <cstdint>
#include <functional>

namespace quelvin {

// Runs inside the save's one batch right after `SelectNewTest` (the command-file download writes its patient
// and note keys through it), so the whole download is one commit.
using TSaverHook = std::function<void(TQuelvinProFile& study)>;

// Begin := reading 1's time, end := reading `count`'s, as stored; nothing for a count of 0.
void WriteTestTimes(TQuelvinProFile& study, int32_t count);

}  // namespace quelvin
