// rescomp SOURCE OUTPUT.c [--depfile FILE] [--magic N] [--abi-version N]
// Compiles a language library source into C data. The last two options exist only to build damaged
// libraries for the loader's tests.

#include "core/fs/WholeFile.h"
#include "core/runtime/ResourceTable.h"
#include "tools/rescomp/CSourceWriter.h"
#include "tools/rescomp/ResourceSource.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

// Succeeds only when the descriptor opens, every byte is written and close succeeds; a failed
// close also fails the call.
bool WriteFile(const std::string& path, const std::string& bytes) {
    const int fd = quelvin::OpenForRewrite(path, quelvin::FileKind::Shared);
    if (fd < 0) return false;
    const bool written = quelvin::WriteAllToDescriptor(fd, bytes) == 0;
    return ::close(fd) == 0 && written;
}

std::string DepEscape(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') out.push_back('\\');
        if (c == '$') out.push_back('$');
        out.push_back(c);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: rescomp SOURCE OUTPUT.c [--depfile FILE] [--magic N] [--abi-version N]\n";
        return 2;
    }
    const std::string source = argv[1];
    const std::string output = argv[2];
    std::string depfile;
    rescomp::TableHeader header{QRT_MAGIC, QRT_ABI_VERSION};
    // Options come in pairs; a final option with no value is ignored.
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--depfile") {
            depfile = value;
        } else if (option == "--magic") {
            // strtoul with base 0 reads a "0x" prefix as hex and a leading 0 as octal; text it
            // cannot parse gives 0.
            header.Magic = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
        } else if (option == "--abi-version") {
            header.AbiVersion = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
        } else {
            std::cerr << "rescomp: unknown option " << option << "\n";
            return 2;
        }
    }
    try {
        const rescomp::CompiledResources resources = rescomp::ParseResourceFile(source);
        if (!WriteFile(output, rescomp::WriteCSource(resources, header))) {
            std::cerr << "rescomp: cannot write " << output << "\n";
            return 1;
        }
        if (!depfile.empty()) {
            // A single rule: the output depends on each input picture, listed one per continued
            // line.
            std::string deps = DepEscape(output) + ":";
            for (const auto& input : resources.Inputs) deps += " \\\n  " + DepEscape(input);
            deps += "\n";
            if (!WriteFile(depfile, deps)) {
                std::cerr << "rescomp: cannot write " << depfile << "\n";
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        // When anything throws, the output file is removed before the failure is reported.
        std::remove(output.c_str());
        return 1;
    }
    return 0;
}
