/*
 * Builds the program's own services and the helpers the transfer dialogs call through them. Each
 * helper falls back when a service function is missing: the boxes answer 2 and the log gives null.
 */
#include "monitor/TransferServices.h"

#include "core/commandfile/ActionFile.h"
#include "core/commandfile/ActionKinds.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/text/DateTime.h"

namespace quelvin {

TransferServices ProgramTransferServices() {
    TransferServices s;
    // Each lambda reaches its object when called, not when built, so ActionFile and LogFile are
    // read anew on every call.
    s.Settings = []() -> TConfigFile& { return ConfigFile(); };
    s.CommandFile = [] { return ActionFile.get(); };
    s.Log = [] { return LogFile; };
    s.Text = [](int number) { return GetResourceString(number); };
    s.Now = [] { return Now(); };
    return s;
}

int ShowTransferWarning(const TransferServices& services, std::string_view caption, std::string_view text) {
    // 2 is the "closed otherwise" answer, so a missing box reads as one the user closed.
    return services.Boxes.ShowWarning ? services.Boxes.ShowWarning(caption, text) : 2;
}

int AskTransferYesNo(const TransferServices& services, std::string_view caption, std::string_view text) {
    return services.Boxes.AskYesNo ? services.Boxes.AskYesNo(caption, text) : 2;
}

TLog* TransferLog(const TransferServices& services) {
    return services.Log ? services.Log() : nullptr;
}

int TransferPort(const TransferServices& services, const TActionFile* commandFile) {
    // A null command file and a command-file port of 0 both fall back to the setting. Settings
    // must then be set: calling an empty std::function raises std::bad_function_call.
    const int port = commandFile != nullptr ? commandFile->GetSerialPort() : 0;
    return port != 0 ? port : services.Settings().GetSerialPort();
}

void WriteTransferFailure(TActionFile& commandFile, const std::string& what) {
    // A code the run already wrote is left as it stands.
    if (commandFile.ResultCodeWritten()) return;
    // The text is written before the code.
    commandFile.SetResultText(ActionFailedText + what);
    commandFile.SetResultCode(arActionFailed);
}

}  // namespace quelvin
