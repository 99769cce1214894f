#pragma once
// The options an export runs with: the stored export options of the settings, overridden by a command
// file's export keys where it gives them.

#include "core/settings/ConfigRecords.h"

namespace quelvin {

class TActionFile;

struct EffectiveExportOptions {
    char Delimiter = '\t';
    bool QuoteStrings = false;
    bool QuoteNumbers = false;
    // The reading sections, in the order they are written.
    bool AllEdited = true;
    bool AwakeEdited = false;
    bool AsleepEdited = false;
    bool AllOmitted = true;
    bool AwakeOmitted = false;
    bool AsleepOmitted = false;
    bool Configuration = false;
    bool Statistics = false;
    bool Demographics = false;
    bool GDTSummary = true;
};

// The delimiter is the lowest 8 bits of the stored code, or of the command file's when it gives one (not
// 0); a delimiter of 0 would put NUL bytes between cells and becomes Tab (with one log line). Quote
// switches: the command file's when it gives them (not TriStateNotGiven). Section switches: with "Override
// All" exactly those the command file sets to 1; otherwise the command file's value wherever it gives one.
EffectiveExportOptions EffectiveOptions(const TExportOptions& stored, const TActionFile* actionFile);

}  // namespace quelvin
