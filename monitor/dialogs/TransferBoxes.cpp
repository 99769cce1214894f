/*
 * Wraps the program's warning and yes/no boxes as the transfer logic's box callbacks, and puts
 * them into the program's transfer services.
 */
#include "monitor/dialogs/TransferBoxes.h"

#include "platform/MessageBoxes.h"

namespace quelvin {

TransferBoxes ProgramTransferBoxes() {
    TransferBoxes boxes;
    boxes.ShowWarning = [](std::string_view caption, std::string_view text) {
        return ShowWarning(caption, text);
    };
    boxes.AskYesNo = [](std::string_view caption, std::string_view text) { return AskYesNo(caption, text); };
    return boxes;
}

TransferServices DialogTransferServices() {
    TransferServices services = ProgramTransferServices();
    // Replaces whatever boxes ProgramTransferServices() set.
    services.Boxes = ProgramTransferBoxes();
    return services;
}

}  // namespace quelvin
