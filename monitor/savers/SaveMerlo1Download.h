#pragma once
// Appends the first-generation monitor's download (the link object's memory image, as merged by
// `FirstReading`/`NextReading`) to a study file as a new test, in one commit.

#include "monitor/savers/SaverSteps.h"

#include <string>

namespace quelvin {

class TMerlo1Object;

// Opens `fileName` on `study` (its failures, ECRCError among them, reach the caller with the file untouched),
// then writes the new test inside one batch: an exception leaves the file byte-identical.
void SaveMerlo1Download(TQuelvinProFile& study, const std::string& fileName, TMerlo1Object& link,
                        const BeforeReadings& beforeReadings = {});

}  // namespace quelvin
