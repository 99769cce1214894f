#pragma once
// The monitor model of a study's current test as the report's footer names it.

#include <string>

namespace quelvin {

class TQuelvinProFile;

// From the test's decoded configuration: texts 362 and 361 for the two older-model variants, 382 for the
// first generation, 383 and 384 for the second generation's subtypes 0 and 1; empty otherwise. Raises what
// reading the configuration raises.
std::string MonitorModelText(TQuelvinProFile& study);

}  // namespace quelvin
