/*
 * Merges the stored export options with a command file's export keys into one
 * EffectiveExportOptions, starting from the stored record and letting each key the command file
 * gives replace its field.
 */
#include "clinic/export/ExportOptions.h"

#include "core/commandfile/ActionFile.h"
#include "core/runtime/Log.h"

#include <cstdint>

namespace quelvin {

namespace {

void Override(bool& option, int32_t given, bool overrideAll) {
    // With Override All a switch is on only when given as 1, so a key left out or given as 2 turns
    // it off; without it, any given value but 0 turns it on, 2 included.
    if (overrideAll)
        option = given == 1;
    else if (given != TriStateNotGiven)
        option = given != 0;
}

}  // namespace

EffectiveExportOptions EffectiveOptions(const TExportOptions& stored, const TActionFile* actionFile) {
    EffectiveExportOptions o;
    // Only the low byte counts: a stored code of 0x12C gives 0x2C, a comma.
    int32_t delimiter = stored.Delimiter & 0xFF;
    o.QuoteStrings = stored.StringEnclosure != 0;
    o.QuoteNumbers = stored.NumberEnclosure != 0;
    o.AllEdited = stored.AllEdited;
    o.AwakeEdited = stored.AwakeEdited;
    o.AsleepEdited = stored.AsleepEdited;
    o.AllOmitted = stored.AllOmitted;
    o.AwakeOmitted = stored.AwakeOmitted;
    o.AsleepOmitted = stored.AsleepOmitted;
    o.Configuration = stored.AMUConfig;
    o.Statistics = stored.Statistics;
    o.Demographics = stored.Demographics;
    // No command-file key overrides the GDT summary.
    o.GDTSummary = stored.GDTSummary;
    if (actionFile != nullptr) {
        const TActionFile& a = *actionFile;
        // A command-file code of 0 counts as not given; one whose low byte is 0, such as 256,
        // passes here and falls to the Tab replacement below.
        if (a.GetExportDelimiter() != 0) delimiter = a.GetExportDelimiter() & 0xFF;
        if (a.GetExportQuoteStrings() != TriStateNotGiven) o.QuoteStrings = a.GetExportQuoteStrings() != 0;
        if (a.GetExportQuoteNumbers() != TriStateNotGiven) o.QuoteNumbers = a.GetExportQuoteNumbers() != 0;
        const bool all = a.GetOverrideAll();
        Override(o.AllEdited, a.GetExportAllEdited(), all);
        Override(o.AwakeEdited, a.GetExportAwakeEdited(), all);
        Override(o.AsleepEdited, a.GetExportAsleepEdited(), all);
        Override(o.AllOmitted, a.GetExportAllOmitted(), all);
        Override(o.AwakeOmitted, a.GetExportAwakeOmitted(), all);
        Override(o.AsleepOmitted, a.GetExportAsleepOmitted(), all);
        Override(o.Configuration, a.GetExportConfiguration(), all);
        Override(o.Statistics, a.GetExportStatistics(), all);
        Override(o.Demographics, a.GetExportDemographics(), all);
    }
    if (delimiter == 0) {
        LogInfo("Export delimiter 0 replaced by Tab");
        delimiter = '\t';
    }
    o.Delimiter = static_cast<char>(delimiter);
    return o;
}

}  // namespace quelvin
