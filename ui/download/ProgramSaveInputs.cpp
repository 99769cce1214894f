/*
 * Builds the second-generation saver's inputs from the program's state: the study-date prompt
 * setting, the configured device code, the wall clock, the date dialog and, in a command-file run,
 * the result text. The lambdas read nothing when they are built, so the clock, the dialog and the
 * action file act only when the saver calls them.
 */
#include "ui/download/ProgramSaveInputs.h"

#include "core/commandfile/ActionFile.h"
#include "core/commandfile/ActionKinds.h"
#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/text/DateTime.h"
#include "core/text/Format.h"
#include "monitor/MonitorFamily.h"
#include "monitor/dialogs/DlgGetTimeDate.h"

#include <utility>

namespace quelvin {

Merlo2SaveInputs ProgramMerlo2SaveInputs(BeforeReadings beforeReadings) {
    Merlo2SaveInputs inputs;
    // A command-file run has nobody to confirm the date: its download is saved as with the prompt off.
    inputs.PromptForStudyDate = ConfigFile().GetPromptForStudyDate() && !ActionFile;
    inputs.Device = ConfiguredDevice(ConfigFile()).Code;
    inputs.Now = [] { return Now(); };
    inputs.PromptDate = [](const std::string& caption, TDateTime& date) {
        // A dialog result of 1 counts as a confirmed date; any other result is a refusal.
        return DlgGetTimeDate().Execute(caption, date) == 1;
    };
    inputs.BeforeReadings = std::move(beforeReadings);
    inputs.DatesInferred = [](const std::string& logLine) {
        LogInfo(logLine);
        // In a command-file run, the result text names both the successful download and the
        // inferred dates; outside one, only the log line is written.
        if (ActionFile) ActionFile->SetResultText(Format("%s (%s)", {DownloadOKText, DatesInferredText}));
    };
    return inputs;
}

}  // namespace quelvin
