#pragma once
// What the transfer dialogs' logic reaches outside itself, passed in so that tests give their own: the
// settings, the command file of a command-file run, the program log, the language library's texts, the
// message boxes and the present time. The link library's pump is not here: the notification router holds it.

#include "core/text/DateTime.h"

#include <functional>
#include <string>
#include <string_view>

namespace quelvin {

class TActionFile;
class TConfigFile;
class TLog;

struct TransferBoxes {
    // A warning box; 1 OK, 2 closed otherwise.
    std::function<int(std::string_view caption, std::string_view text)> ShowWarning;
    // A Yes/No question; 6 Yes, 7 No, 2 closed otherwise.
    std::function<int(std::string_view caption, std::string_view text)> AskYesNo;
};

struct TransferServices {
    std::function<TConfigFile&()> Settings;
    // Looked up when a transfer starts; null outside a command-file run.
    std::function<TActionFile*()> CommandFile;
    // The program log; null: nothing is logged.
    std::function<TLog*()> Log;
    // Numbered text of the language library.
    std::function<std::string(int number)> Text;
    TransferBoxes Boxes;
    std::function<TDateTime()> Now;
};

// The program's own objects: ConfigFile(), ActionFile, LogFile, the language library and the system clock.
// The boxes are left empty: they are the views' to fill (a missing box answers 2).
TransferServices ProgramTransferServices();

// The boxes, answering 2 when the function is missing.
int ShowTransferWarning(const TransferServices& services, std::string_view caption, std::string_view text);
int AskTransferYesNo(const TransferServices& services, std::string_view caption, std::string_view text);

// The program log, or null when there is none.
TLog* TransferLog(const TransferServices& services);
// The port a transfer opens: the command file's "Serial Port" when `commandFile` is given and the value is
// not 0, else the setting "Serial Port".
int TransferPort(const TransferServices& services, const TActionFile* commandFile);
// A command-file transfer that raised: code 6 with "Action failed: " and the failure into a result that holds
// no code yet (a code the run wrote says more). Raises when the result cannot be written.
void WriteTransferFailure(TActionFile& commandFile, const std::string& what);

}  // namespace quelvin
