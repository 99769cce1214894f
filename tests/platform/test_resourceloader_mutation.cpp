// Damaged copies of a real compiled language library, each loaded in a child process: none may crash, and
// none may load with texts other than the unchanged library's.
#include "platform/ResourceLoader.h"

#include "support/TableContents.h"
#include "support/TempDir.h"

#include <elf.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <random>

using namespace quelvin;
using testsupport::Contents;

namespace {

const std::string kGood = std::string(TEST_LANG_DIR) + "/lang-good/uitext.dll";

template <typename T>
T At(const std::string& file, size_t offset) {
    T value{};
    if (offset <= file.size() && sizeof(T) <= file.size() - offset)
        std::memcpy(&value, file.data() + offset, sizeof(T));
    return value;
}

// A stretch of the file that belongs to the table: a section, or one field of a relocation or symbol.
struct Span {
    size_t offset;
    size_t size;
};

// The resource table region: the read-only data the table and its texts live in, the addends that become
// the table's pointers when the library is loaded, and the symbol's value. The rest of a relocation (where
// the loader writes) is the system loader's business, not the table's, and is left alone.
std::vector<Span> TableRegion(const std::string& file) {
    std::vector<Span> region;
    const auto eh = At<Elf64_Ehdr>(file, 0);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return region;
    const auto strtab = At<Elf64_Shdr>(file, eh.e_shoff + size_t{eh.e_shstrndx} * sizeof(Elf64_Shdr));
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const auto sh = At<Elf64_Shdr>(file, eh.e_shoff + i * sizeof(Elf64_Shdr));
        const std::string name = file.c_str() + strtab.sh_offset + sh.sh_name;
        if (name == ".rodata" || name == ".data.rel.ro" || name == ".data") {
            region.push_back({sh.sh_offset, sh.sh_size});
        } else if (sh.sh_type == SHT_RELA) {
            for (size_t r = 0; r + sizeof(Elf64_Rela) <= sh.sh_size; r += sizeof(Elf64_Rela))
                region.push_back({sh.sh_offset + r + offsetof(Elf64_Rela, r_addend), 8});
        } else if (sh.sh_type == SHT_DYNSYM) {
            const auto names = At<Elf64_Shdr>(file, eh.e_shoff + size_t{sh.sh_link} * sizeof(Elf64_Shdr));
            for (size_t s = 0; s + sizeof(Elf64_Sym) <= sh.sh_size; s += sizeof(Elf64_Sym)) {
                const auto sym = At<Elf64_Sym>(file, sh.sh_offset + s);
                if (std::strcmp(file.c_str() + names.sh_offset + sym.st_name, QRT_TABLE_SYMBOL) != 0)
                    continue;
                region.push_back({sh.sh_offset + s + offsetof(Elf64_Sym, st_value), 8});
            }
        }
    }
    return region;
}

size_t RegionBytes(const std::vector<Span>& region) {
    size_t bytes = 0;
    for (const Span& span : region) bytes += span.size;
    return bytes;
}

// One damage at a byte of the region chosen evenly: mostly that byte changed, sometimes a run of up to 8
// bytes (a whole pointer or size) replaced, within its span.
void Mutate(std::string& file, const std::vector<Span>& region, std::mt19937& random) {
    size_t pick = std::uniform_int_distribution<size_t>(0, RegionBytes(region) - 1)(random);
    size_t span = 0;
    while (pick >= region[span].size) pick -= region[span++].size;
    const size_t at = region[span].offset + pick;
    const size_t end = region[span].offset + region[span].size;
    auto byte = [&random] { return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random)); };
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
        case 0:
            file[at] = static_cast<char>(file[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(random)));
            break;
        case 1:
            file[at] = static_cast<char>(file[at] + 1);
            break;
        case 2:
            file[at] = static_cast<char>(file[at] == 0 ? 0x20 : 0);
            break;
        case 3:
            file[at] = static_cast<char>(file[at] ^ (byte() | 1));
            break;
        default:
            for (size_t k = at; k < end && k < at + 8; ++k) file[k] = byte();
            break;
    }
}

enum class Outcome { Refused, Unchanged, Altered, Crashed, BadRefusal };

// Loads the library in a child process, which answers by its exit status. A refusal must be the loader's
// usual one, naming the file.
Outcome LoadInChild(const std::string& path, const std::string& expected) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60);  // a child that hangs counts as a crash; a slow one on a busy machine does not
        int status = 3;
        try {
            auto dll = LoadResourceDLL(path);
            status = Contents(dll->Table()) == expected ? 1 : 2;
        } catch (const Exception& e) {
            status = e.Message() == "Failed to load resource DLL: " + path + " error 0" ? 0 : 4;
        } catch (...) {
            status = 3;
        }
        ::_exit(status);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return Outcome::Crashed;
    if (!WIFEXITED(status)) return Outcome::Crashed;
    switch (WEXITSTATUS(status)) {
        case 0:
            return Outcome::Refused;
        case 1:
            return Outcome::Unchanged;
        case 2:
            return Outcome::Altered;
        case 4:
            return Outcome::BadRefusal;
        default:
            return Outcome::Crashed;
    }
}

}  // namespace

TEST(ResourceLoaderMutation, DamagedLibrariesAreRefusedOrUnchanged) {
    const std::string good = testsupport::readBytes(kGood);
    ASSERT_FALSE(good.empty());
    const std::vector<Span> region = TableRegion(good);
    ASSERT_GT(RegionBytes(region), 1000u);
    std::string expected;
    {
        auto dll = LoadResourceDLL(kGood);
        expected = Contents(dll->Table());
    }
    testsupport::TempDir dir;
    const std::string path = dir.file("uitext.dll");
    std::mt19937 random(20261212);
    constexpr int kMutations = 500;
    int counts[5] = {};
    std::vector<std::string> failures;
    for (int i = 0; i < kMutations; ++i) {
        std::string copy = good;
        Mutate(copy, region, random);
        dir.write("uitext.dll", copy);
        const Outcome outcome = LoadInChild(path, expected);
        ++counts[static_cast<int>(outcome)];
        if (outcome == Outcome::Altered || outcome == Outcome::Crashed || outcome == Outcome::BadRefusal) {
            size_t first = 0;
            while (first < copy.size() && copy[first] == good[first]) ++first;
            const char* what = outcome == Outcome::Altered   ? ": loaded with altered texts"
                               : outcome == Outcome::Crashed ? ": crashed"
                                                             : ": refused with another message";
            failures.push_back("mutation " + std::to_string(i) + " at offset " + std::to_string(first) +
                               what);
        }
    }
    std::cout << "mutations " << kMutations << ": refused " << counts[0] << ", loaded unchanged " << counts[1]
              << ", loaded altered " << counts[2] << ", crashed " << counts[3] << "\n";
    EXPECT_EQ(counts[static_cast<int>(Outcome::Altered)], 0);
    EXPECT_EQ(counts[static_cast<int>(Outcome::Crashed)], 0);
    EXPECT_EQ(counts[static_cast<int>(Outcome::BadRefusal)], 0);
    for (size_t i = 0; i < failures.size() && i < 20; ++i) ADD_FAILURE() << failures[i];
    // The damage reached the table: most copies must have been refused, not merely loaded unchanged.
    EXPECT_GT(counts[static_cast<int>(Outcome::Refused)], kMutations / 2);
}
