#include "ui/download/ProgramSaveInputs.h"

#include "core/commandfile/ActionFile.h"
#include "core/settings/ConfigFile.h"
#include "core/text/DateTime.h"
#include "monitor/dialogs/DlgGetTimeDate.h"

#include <utility>

namespace quelvin {

Merlo2SaveInputs ProgramMerlo2SaveInputs(BeforeReadings beforeReadings) {
    Merlo2SaveInputs inputs;
    // A command-file run has nobody to confirm the date: its download is saved as with the prompt off.
    inputs.PromptForStudyDate = ConfigFile().GetPromptForStudyDate() && !ActionFile;
    inputs.Device = ConfigFile().GetDevice();
    inputs.Now = [] { return Now(); };
    inputs.PromptDate = [](const std::string& caption, TDateTime& date) {
        return DlgGetTimeDate().Execute(caption, date) == 1;
    };
    inputs.BeforeReadings = std::move(beforeReadings);
    return inputs;
}

}  // namespace quelvin
