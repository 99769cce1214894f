#include "ui/actions/CommandFileStart.h"

#include "clinic/users/PasswordFile.h"
#include "core/commandfile/ActionFile.h"
#include "core/fs/ProgramFolder.h"
#include "core/ini/IniFile.h"
#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "platform/ResourceLoader.h"
#include "sysio/ports/PortMap.h"
#include "ui/CommandLine.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace quelvin {

namespace {

std::string gName;
std::string gFailure;
std::string gMissing;

// The command file "/A:" names, when it is to run.
std::string CommandFileOf(const std::vector<std::string>& params, bool automation) {
    if (automation) return {};
    const std::string name = ParamValue(params, "/A:");
    std::error_code ec;
    if (name.empty() || !std::filesystem::is_regular_file(name, ec)) return {};
    return name;
}

// What "/A:" names when no file stands there (a folder, nothing): the run cannot be what its caller asked.
std::string MissingCommandFileOf(const std::vector<std::string>& params, bool automation) {
    if (automation) return {};
    const std::string name = ParamValue(params, "/A:");
    std::error_code ec;
    if (name.empty() || std::filesystem::is_regular_file(name, ec)) return {};
    return name;
}

// Every file the program holds, by the names it will use: a result file naming one would replace it whole.
void ProtectProgramFiles(TActionFile& file, const std::vector<std::string>& params) {
    const std::string settings = GetExeDir() + ConfigFileName;
    file.ProtectFile(settings);
    file.ProtectFile(PasswordFileName());
    file.ProtectFile(LogFile != nullptr ? LogFile->FileName()
                                        : std::filesystem::absolute("quellog.txt").string());
    std::string library = ParamValue(params, "/R:");
    if (library.empty()) {
        // Read straight from the file: the settings are not opened before the creation steps.
        std::error_code ec;
        if (std::filesystem::is_regular_file(settings, ec))
            library = TIniFile(settings).ReadString("Defaults", "Resource File Name", "");
    }
    if (library.empty()) library = "uitext.dll";
    file.ProtectFile(ResolveResourceLibrary(library));
    file.ProtectFile(PortMap::DefaultFile());
    file.ProtectFile(ParamValue(params, "/F:"));
}

}  // namespace

void PrepareCommandFile(const std::vector<std::string>& params, bool automation) {
    gName = CommandFileOf(params, automation);
    gMissing = MissingCommandFileOf(params, automation);
    gFailure.clear();
    if (gName.empty()) return;
    try {
        ActionFile = std::make_unique<TActionFile>(gName);
    } catch (const std::exception& error) {
        gFailure = error.what();
        return;
    }
    ProtectProgramFiles(*ActionFile, params);
    try {
        ActionFile->ClearResult();
    } catch (const std::exception& error) {
        LogInfo(std::string("Result file not written: ") + error.what());
    }
}

void AnswerAsSecondInstance(const std::vector<std::string>& params, bool automation) {
    const std::string name = CommandFileOf(params, automation);
    if (name.empty()) return;
    try {
        TActionFile file(name);
        ProtectProgramFiles(file, params);
        file.SetResultCode(arRefusedAction);
        file.SetResultText(AnotherInstanceText);
    } catch (const std::exception&) {
        // A second instance writes nothing else, not even a log line.
    }
}

const std::string& CommandFileName() {
    return gName;
}

const std::string& MissingCommandFile() {
    return gMissing;
}

bool CommandFileMissing(const std::vector<std::string>& params, bool automation) {
    return !MissingCommandFileOf(params, automation).empty();
}

std::string CommandFileMissingLine(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    return std::string(CommandFileNotFoundText) + (ec ? name : full.string());
}

const std::string& CommandFileFailure() {
    return gFailure;
}

void ResetCommandFileStart() {
    gName.clear();
    gFailure.clear();
    gMissing.clear();
    ActionFile.reset();
}

}  // namespace quelvin
