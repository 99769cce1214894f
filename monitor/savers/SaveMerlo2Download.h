#pragma once
// Appending a second-generation download (the monitor's configuration record and its readings) to a study
// file as a new test.

#include "core/studyfile/QuelvinProFile.h"
#include "monitor/savers/SaverSteps.h"
#include "monitor_link/include/m2dllprj.h"

#include <functional>
#include <span>
#include <string>

namespace quelvin {

// What the save reads outside the download: the program passes its settings' "Prompt for study date" and
// "Device", the wall clock and the date-and-time dialog; tests pass stubs.
struct Merlo2SaveInputs {
    bool PromptForStudyDate = false;
    int Device = 0;
    std::function<TDateTime()> Now;
    // (caption, date) → whether the operator confirmed; the date is replaced only then.
    std::function<bool(const std::string& caption, TDateTime& date)> PromptDate;
    quelvin::BeforeReadings BeforeReadings;
};

// Opens `fileName` (its failures, a CRC error among them, reach the caller and nothing is written), asks for
// the study date when the inputs say so, then writes the new test in one commit: the "Merlo2Config" record,
// the subtype for "Device" 4, the readings with their comments, the count, begin and end, "Format 2" and the
// file CRC. Readings past the end of `readings` are not saved, whatever the record's count says.
void SaveMerlo2Download(TQuelvinProFile& study, const std::string& fileName, const TM2UploadRecord& record,
                        std::span<const TM2DllBPRec> readings, const Merlo2SaveInputs& inputs);

// The parts of the save with no file, for the tests and the benchmark.
namespace merlo2save {
// A timestamp as a date and time: 0 unless its valid byte is 1 and it forms a real date and time.
TDateTime TimestampValue(const TM2DateTime& stamp);
// The 109-byte record of the download with study date `studyDate`, checksum left to the study object.
TMerlo2ConfigRec BuildConfig(const TM2UploadRecord& record, TDateTime studyDate);
}  // namespace merlo2save

}  // namespace quelvin
