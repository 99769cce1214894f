/*
 * Finds a language library by name, loads it with dlopen, fetches its resource table by symbol and
 * checks the table against the library's loaded segments. A checked table is wrapped in a
 * TResourceDLL whose deleter closes the library; each failure here logs its reason and throws
 * through Fail.
 */
#include "platform/ResourceLoader.h"

#include "core/fs/ProgramFolder.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceTableCheck.h"
#include "platform/LoadedSegments.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace quelvin {
namespace {

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

[[noreturn]] void Fail(const std::string& fileName, int code, const std::string& reason) {
    LogInfo("Resource DLL " + fileName + ": " + reason);
    throw Exception("Failed to load resource DLL: " + fileName + " error " + std::to_string(code));
}

}  // namespace

std::string ResolveResourceLibrary(const std::string& fileName) {
    if (fileName.find('/') != std::string::npos) return fileName;
    // GetExeDir ends with "/", or is "" when the program's path cannot be read.
    const std::string exeDir = GetExeDir();
    // For "lang.so" with the program folder "/opt/q/", this tries "/opt/q/lang.so" and then
    // "./lang.so". When neither exists, the program-folder path is returned so that the error
    // names it.
    const std::string inProgram = (exeDir.empty() ? std::string("./") : exeDir) + fileName;
    if (IsFile(inProgram)) return inProgram;
    const std::string inCurrent = "./" + fileName;
    if (IsFile(inCurrent)) return inCurrent;
    return inProgram;
}

std::unique_ptr<TResourceDLL> LoadResourceDLL(const std::string& fileName) {
    const std::string path = ResolveResourceLibrary(fileName);
    if (!IsFile(path)) Fail(fileName, 2, "file not found: " + path);
    // RTLD_NOW resolves every symbol at load time, so unresolved ones fail here rather than later;
    // RTLD_LOCAL keeps the library's symbols out of lookups for libraries loaded after it.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        Fail(fileName, 0, why != nullptr ? why : "cannot be loaded");
    }
    const auto* table = static_cast<const QrtTable*>(::dlsym(handle, QRT_TABLE_SYMBOL));
    std::string reason;
    if (table == nullptr) {
        reason = "no resource table: " QRT_TABLE_SYMBOL " is missing";
    } else if (!CheckResourceTable(table, LoadedSegments(handle), reason)) {
        reason = path + ": " + reason;
    }
    // A refused library's handle is closed before the throw.
    if (!reason.empty()) {
        ::dlclose(handle);
        Fail(fileName, 0, reason);
    }
    return std::make_unique<TResourceDLL>(table, [handle] { ::dlclose(handle); });
}

}  // namespace quelvin
