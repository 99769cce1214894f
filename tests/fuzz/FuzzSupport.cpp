#include "FuzzSupport.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/runtime/ResourceDLL.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace fuzzsupport {

namespace {

std::string MakeScratch() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (std::getenv("TMPDIR") == nullptr && fs::is_directory("/dev/shm", ec)) base = "/dev/shm";
    std::string templ = (base / "quelvin-fuzz-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) Fail("cannot make the scratch folder");
    return templ;
}

// Never destroyed, so that the exit handler that removes the folder still has its name.
const std::string& Scratch() {
    static const std::string* folder = [] {
        const auto* made = new std::string(MakeScratch());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Scratch(), ec);
        });
        return made;
    }();
    return *folder;
}

}  // namespace

const std::string& ScratchFolder() {
    return Scratch();
}

std::string WriteScratch(std::string_view name, const uint8_t* data, std::size_t size) {
    const std::string path = ScratchFolder() + "/" + std::string(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) Fail("cannot write the scratch file");
    return path;
}

std::string FreshScratch(std::string_view name) {
    const std::string path = ScratchFolder() + "/" + std::string(name);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return path;
}

void InstallFuzzEnvironment() {
    static const bool installed = [] {
        quelvin::SetBuiltInKeys({"abcde", "wxyz", "abcdefghijklm01"});
        quelvin::SetResourceTextSource([](int number) -> std::string {
            static const std::map<int, std::string> formats = {
                {153, "mm/dd/yyyy"}, {178, ".qvp"}, {225, "yyyymmdd_hhnn_"}};
            const auto it = formats.find(number);
            return it != formats.end() ? it->second : "T" + std::to_string(number);
        });
        return true;
    }();
    (void)installed;
}

void Fail(const char* message) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzzsupport
