/*
 * Tests loading language libraries through LoadResourceDLL, which makes the global ResourceObject
 * point at the returned object while it lives and clears it once that object is released. Refused
 * files throw an Exception whose message names the path and an error code, while the detailed
 * reason goes to the log behind LogFile. The LoadedSegments test opens the library directly with
 * dlopen to check that the readable ranges cover the resource table. Further tests cover how a
 * bare file name is resolved and, using nm, that a library exports only the table symbol.
 */
#include "platform/LoadedSegments.h"
#include "platform/ResourceLoader.h"

#include "core/runtime/Log.h"
#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <filesystem>

using namespace quelvin;

namespace {

const std::string kGood = std::string(TEST_LANG_DIR) + "/lang-good/uitext.dll";

// The returned object is discarded at once, so a successful load is released before "loaded" is
// returned.
std::string LoadError(const std::string& name) {
    try {
        LoadResourceDLL(name);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "loaded";
}

}  // namespace

TEST(ResourceLoader, LoadsTheTestLibraryAndUnloadsIt) {
    {
        auto dll = LoadResourceDLL(kGood);
        EXPECT_EQ(ResourceObject, dll.get());
        EXPECT_EQ(GetResourceString(2), "3.4.2");
        EXPECT_EQ(dll->GetLines("rgMode"), (std::vector<std::string>{"Mode", "Fast", "Slow"}));
        EXPECT_FALSE(dll->BitmapBytes("sbtExit").empty());
        EXPECT_FALSE(dll->IconBytes("QUELVIN").empty());
    }
    EXPECT_EQ(ResourceObject, nullptr);
}

TEST(ResourceLoader, RefusalsNameTheFileAndTheError) {
    testsupport::TempDir dir;
    // LogFile points at a local log and is reset to nullptr before the log goes out of scope and
    // before its file is read back.
    TLog log(dir.file("log.txt"));
    LogFile = &log;
    const std::string magic = std::string(TEST_LANG_DIR) + "/lang-badmagic/uitext.dll";
    const std::string abi = std::string(TEST_LANG_DIR) + "/lang-badabi/uitext.dll";
    const std::string notLibrary = dir.write("uitext.dll", "not an ELF file");
    // The expectations here show error 0 for a file that exists but is refused, and error 2 for
    // one that does not exist.
    EXPECT_EQ(LoadError(magic), "Failed to load resource DLL: " + magic + " error 0");
    EXPECT_EQ(LoadError(abi), "Failed to load resource DLL: " + abi + " error 0");
    EXPECT_EQ(LoadError(dir.file("none.dll")),
              "Failed to load resource DLL: " + dir.file("none.dll") + " error 2");
    EXPECT_EQ(LoadError(notLibrary), "Failed to load resource DLL: " + notLibrary + " error 0");
    LogFile = nullptr;
    const std::string logged = testsupport::readBytes(dir.file("log.txt"));
    EXPECT_NE(logged.find("wrong magic"), std::string::npos);
    EXPECT_NE(logged.find("version 99"), std::string::npos);
    EXPECT_NE(logged.find("file not found"), std::string::npos);
    EXPECT_EQ(ResourceObject, nullptr);
}

TEST(ResourceLoader, AlteredTextIsRefusedNamingTheFile) {
    // The fault this guards against: a library whose bytes changed on disk loaded with the changed text.
    testsupport::TempDir dir;
    std::string bytes = testsupport::readBytes(kGood);
    // The version text must occur exactly once, so the single byte changed, its last '2' becoming
    // '3', is known to be in the text "3.4.2".
    const size_t at = bytes.find("3.4.2");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find("3.4.2", at + 1), std::string::npos);
    bytes[at + 4] = '3';
    const std::string damaged = dir.write("uitext.dll", bytes);
    TLog log(dir.file("log.txt"));
    LogFile = &log;
    EXPECT_EQ(LoadError(damaged), "Failed to load resource DLL: " + damaged + " error 0");
    LogFile = nullptr;
    const std::string logged = testsupport::readBytes(dir.file("log.txt"));
    EXPECT_NE(logged.find(damaged + ": checksum does not match"), std::string::npos) << logged;
    EXPECT_EQ(ResourceObject, nullptr);
}

TEST(LoadedSegments, CoverTheTableAndNothingOfOtherObjects) {
    // The library is opened directly, bypassing the loader, so LoadedSegments and
    // CheckResourceTable are tested on a raw handle.
    void* handle = ::dlopen(kGood.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    const auto* table = static_cast<const QrtTable*>(::dlsym(handle, QRT_TABLE_SYMBOL));
    const std::vector<ReadableRange> ranges = LoadedSegments(handle);
    EXPECT_FALSE(ranges.empty());
    EXPECT_TRUE(IsReadable(ranges, table, sizeof(QrtTable)));
    EXPECT_TRUE(IsReadable(ranges, table->strings, table->string_count * sizeof(QrtString)));
    EXPECT_FALSE(IsReadable(ranges, &kGood, 1));  // this program's own memory is not the library's
    std::string reason;
    EXPECT_TRUE(CheckResourceTable(table, ranges, reason)) << reason;
    ::dlclose(handle);
    // A null handle yields no ranges.
    EXPECT_TRUE(LoadedSegments(nullptr).empty());
}

TEST(ResourceLoader, BareNameIsLookedForBesideTheProgramThenInTheCurrentFolder) {
    // The test program's folder has no uitext.dll, so the current folder's is taken.
    {
        const testsupport::CurrentFolder folder(std::string(TEST_LANG_DIR) + "/lang-good");
        EXPECT_EQ(ResolveResourceLibrary("uitext.dll"), "./uitext.dll");
        EXPECT_NO_THROW(LoadResourceDLL("uitext.dll"));
    }
    // A name found neither beside the program nor in the current folder still resolves to a path
    // containing '/'. dlopen therefore does not search the system paths, and the load reports
    // error 2.
    EXPECT_NE(ResolveResourceLibrary("libc.so.6").find('/'), std::string::npos);  // never the system path
    EXPECT_EQ(LoadError("libc.so.6"), "Failed to load resource DLL: libc.so.6 error 2");
}

TEST(ResourceLoader, LibraryExportsOnlyTheTable) {
    for (const std::string& lib : {kGood, std::string(SHIPPED_LANG_DIR) + "/uitext.dll"}) {
        FILE* pipe = ::popen(("nm -D --defined-only '" + lib + "' 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        std::array<char, 256> buf{};
        while (std::fgets(buf.data(), buf.size(), pipe) != nullptr) out += buf.data();
        ASSERT_EQ(::pclose(pipe), 0) << out;
        EXPECT_NE(out.find(" D quelvin_resource_table\n"), std::string::npos) << out;
        // The output must be a single line, making the table the only defined dynamic symbol. The
        // 2>&1 sends any nm error into the failure message.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}
