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

// Why the dates of a download were inferred, for a command file's result text.
inline constexpr const char* DatesInferredText =
    "reading dates inferred: the monitor reported no study start";

// What the save reads outside the download: the program passes its settings' "Prompt for study date" and
// "Device", the wall clock and the date-and-time dialog; tests pass stubs.
struct Merlo2SaveInputs {
    bool PromptForStudyDate = false;
    int Device = 0;
    std::function<TDateTime()> Now;
    // (caption, date) → whether the operator confirmed; the date is replaced only then.
    std::function<bool(const std::string& caption, TDateTime& date)> PromptDate;
    quelvin::BeforeReadings BeforeReadings;
    // Told after a save whose reading dates were inferred (no usable study start, no prompt), with a line
    // for the log that names the readings' first and last date and what they were counted back from. Told
    // after the commit: what it raises is logged and does not reach the caller (the test is saved).
    std::function<void(const std::string& logLine)> DatesInferred;
};

// Opens `fileName` (its failures, a CRC error among them, reach the caller and nothing is written), asks for
// the study date when the inputs say so, then writes the new test in one commit: the "Merlo2Config" record,
// the subtype for "Device" 4, the readings with their comments, the count, begin and end, "Format 2" and the
// file CRC. Readings past the end of `readings` are not saved, whatever the record's count says.
//
// Every reading keeps the time of day the monitor recorded. Its day: from the study date (the later of
// timestamps 0 and 4, or the operator's answer) onward; a first reading earlier in the day than the study
// start (timestamp 0) is on the next day. Without a usable timestamp 0 and without the prompt the days are
// inferred (DaysBackFrom): the latest that keep the readings in order with the last one not after the
// download, by the monitor's clock when the record carries one less than a day from the present time, else
// by the present time; the study date is then the first reading's day, and `DatesInferred` is told.
void SaveMerlo2Download(TQuelvinProFile& study, const std::string& fileName, const TM2UploadRecord& record,
                        std::span<const TM2DllBPRec> readings, const Merlo2SaveInputs& inputs);

// The parts of the save with no file, for the tests and the benchmark.
namespace merlo2save {
// A timestamp as a date and time: 0 unless its valid byte is 1 and it forms a real date and time.
TDateTime TimestampValue(const TM2DateTime& stamp);
// The moment the inferred days count back from: the record's clock (read during the download) when it
// forms a date and time at most a day from `present`, else `present`. `byMonitorClock` says which.
TDateTime DownloadMoment(const TM2UploadRecord& record, TDateTime present, bool& byMonitorClock);
// The 109-byte record of the download with study date `studyDate`, checksum left to the study object.
TMerlo2ConfigRec BuildConfig(const TM2UploadRecord& record, TDateTime studyDate);
}  // namespace merlo2save

}  // namespace quelvin
