#pragma once
// What the second-generation saver reads outside the download, from the program's settings, the wall clock
// and the study-date dialog; tests of the command-file download save through it as the program does.

#include "monitor/savers/SaveMerlo2Download.h"

namespace quelvin {

// `beforeReadings` goes into the save's one commit. In a command-file run (ActionFile) the study date is
// never asked: the setting "Prompt for study date" counts as off.
Merlo2SaveInputs ProgramMerlo2SaveInputs(BeforeReadings beforeReadings = {});

}  // namespace quelvin
