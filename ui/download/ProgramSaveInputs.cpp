#include "ui/download/ProgramSaveInputs.h"

#include "core/settings/ConfigFile.h"
#include "core/text/DateTime.h"
#include "monitor/dialogs/DlgGetTimeDate.h"

#include <utility>

namespace quelvin {

Merlo2SaveInputs ProgramMerlo2SaveInputs(BeforeReadings beforeReadings) {
    Merlo2SaveInputs inputs;
    inputs.PromptForStudyDate = ConfigFile().GetPromptForStudyDate();
    inputs.Device = ConfigFile().GetDevice();
    inputs.Now = [] { return Now(); };
    inputs.PromptDate = [](const std::string& caption, TDateTime& date) {
        return DlgGetTimeDate().Execute(caption, date) == 1;
    };
    inputs.BeforeReadings = std::move(beforeReadings);
    return inputs;
}

}  // namespace quelvin
