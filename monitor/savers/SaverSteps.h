#pragma once
// What every download saver shares: the optional writes of the caller that go into the new test, one batch
// from choosing the new test to the file CRC, and the test's begin and end times.

#include "core/studyfile/QuelvinProFile.h"

#include <cstdint>
#include <functional>

namespace quelvin {

// Runs inside the save's batch right after the new test was chosen (the command-file download writes its
// physicians and lists there), so that the whole download is one commit.
using BeforeReadings = std::function<void(TQuelvinProFile& study)>;

// One save as one commit: chooses the new test, runs `beforeReadings` (when set) and `writeTest`, then writes
// the file CRC, all inside one batch. An exception from any of them leaves the file as it was. The study must
// be open.
void AppendTest(TQuelvinProFile& study, const BeforeReadings& beforeReadings,
                const std::function<void()>& writeTest);

// The time of a stored reading (0 when it makes no date and time), with its own two-digit year.
TDateTime StoredReadingTime(TQuelvinProFile& study, int32_t n);

// A downloaded reading's status: 2 when the monitor marks it unusable (a bad CRC, a pressure of 0), else 1
// when it carries a code, else 0.
uint8_t DownloadStatus(bool unusable, uint8_t code);

// The comment of stored reading n := the comment column of its reading text (the language library's, now).
void CommentFromReadingText(TQuelvinProFile& study, int32_t n);

// Begin := reading 1's time, end := reading `count`'s; nothing for a count of 0.
void WriteTestTimes(TQuelvinProFile& study, int32_t count);

}  // namespace quelvin
