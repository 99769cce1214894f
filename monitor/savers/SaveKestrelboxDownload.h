#pragma once
// Appends the older model's download (the link object's header and readings) to a study file as a new test,
// in one commit.

#include "monitor/savers/SaverSteps.h"

#include <string>

namespace quelvin {

class TKestrelbox;

// Opens `fileName` on `study` (its failures reach the caller with the file untouched), then writes the new
// test inside one batch: an exception leaves the file byte-identical. A download without readings stores a
// count of 0 and no begin or end date.
void SaveKestrelboxDownload(TQuelvinProFile& study, const std::string& fileName, const TKestrelbox& link,
                            const BeforeReadings& beforeReadings = {});

}  // namespace quelvin
