// The built libm2dllprj.so: exactly its 72 export names leave it, in one version node; it needs no Qt;
// its own calls bind inside it; loaded by a host, it answers without a monitor.

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::set<std::string> kExports = {
    "GetVersion",
    "GetDLLVersion",
    "Init",
    "Cleanup",
    "Debug",
    "UserLog",
    "TestCall",
    "SetComPort",
    "GetComPort",
    "SetUSBPort",
    "GetUSBDeviceCount",
    "GetUSBDeviceInfo",
    "SetUSBDeviceMask",
    "SetUSBDescriptionMask",
    "SetUSBManufacturerMask",
    "GetUSBDLLVersion",
    "GetUSBDriverVersion",
    "GetUSBDriverHandle",
    "WakeUp",
    "GoToSleep",
    "TurnOff",
    "AutoSleep",
    "GetABPVersion",
    "GetToshVersion",
    "GetSerialNumber",
    "GetBattVoltage",
    "GetDiagnostics",
    "Upload",
    "SetClock",
    "GetClock",
    "SetTimestamp",
    "GetTimestamp",
    "SetStudyStartTime",
    "SetSchedule",
    "GetSchedule",
    "Erase",
    "StartKeyOnOff",
    "DisplayOnOff",
    "SchedulerOnOff",
    "OnOffStatus",
    "SetMaxPressure",
    "GetMaxPressure",
    "SetTargetPressure",
    "GetTargetPressure",
    "SetTargetPressureParam",
    "GetTargetPressureParam",
    "SetConfigByte",
    "GetConfigByte",
    "SetTimeDither",
    "GetTimeDither",
    "SetTimeDitherParam",
    "GetTimeDitherParam",
    "Download",
    "DumpParams",
    "DumpBP",
    "GetBPCount",
    "GetBP",
    "GetBPData",
    "GetBPEx",
    "GetBPDataEx",
    "ReadScratchpad",
    "WriteScratchpad",
    "ReadScratchpadEx",
    "WriteScratchpadEx",
    "SendCommand",
    "GetReply",
    "ToshibaCommand",
    "TestFixDate",
    "OverrideFixDate",
    "SetHostCallbacks",
    "GetEventFd",
    "ProcessEvents",
};

std::string RunTool(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 4096> buffer;
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

bool ToolMissing(const char* tool) {
    return std::string(tool).empty();
}

TEST(SharedLibrary, ExportsExactlyTheNamedFunctionsInOneVersionNode) {
    if (ToolMissing(M2_NM)) GTEST_SKIP() << "nm not found";
    EXPECT_EQ(kExports.size(), 72u);
    std::istringstream lines(RunTool(std::string(M2_NM) + " -D --defined-only '" M2DLLPRJ_PATH "'"));
    std::set<std::string> functions;
    std::string address, type, name;
    while (lines >> address >> type >> name) {
        if (type == "A") {
            EXPECT_EQ(name, "M2DLLPRJ_1") << "only the version node itself is absolute";
            continue;
        }
        EXPECT_EQ(type, "T") << name;
        const auto at = name.find("@@");
        ASSERT_NE(at, std::string::npos) << name << " has no version";
        EXPECT_EQ(name.substr(at + 2), "M2DLLPRJ_1") << name;
        functions.insert(name.substr(0, at));
    }
    EXPECT_EQ(functions, kExports);
}

TEST(SharedLibrary, NeedsNoQtAndBindsItsOwnCallsInside) {
    if (ToolMissing(M2_READELF) || ToolMissing(M2_OBJDUMP)) GTEST_SKIP() << "binutils not found";
    const std::string dynamic = RunTool(std::string(M2_READELF) + " -d '" M2DLLPRJ_PATH "'");
    ASSERT_NE(dynamic.find("(NEEDED)"), std::string::npos);
    EXPECT_EQ(dynamic.find("Qt"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("[libm2dllprj.so]"), std::string::npos) << "its soname";
    // No dynamic relocation names one of its own exports: a host function called Init or Erase cannot
    // take the place of the library's.
    std::istringstream relocations(RunTool(std::string(M2_OBJDUMP) + " -R '" M2DLLPRJ_PATH "'"));
    std::string line;
    while (std::getline(relocations, line)) {
        std::istringstream words(line);
        std::string offset, type, symbol;
        words >> offset >> type >> symbol;
        const std::string bare = symbol.substr(0, symbol.find('@'));
        EXPECT_EQ(kExports.count(bare), 0u) << line;
    }
}

class LoadedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        handle_ = ::dlopen(M2DLLPRJ_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << ::dlerror();
    }
    void TearDown() override {
        if (handle_ != nullptr) ::dlclose(handle_);
        std::filesystem::current_path(previous_);
    }
    template <class F>
    F* Fn(const char* name) {
        void* symbol = ::dlsym(handle_, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<F*>(symbol);
    }

    testsupport::TempDir dir_;
    std::filesystem::path previous_;
    void* handle_ = nullptr;
};

TEST_F(LoadedLibrary, AnswersWithoutAMonitor) {
    auto getVersion = Fn<uint16_t()>("GetVersion");
    auto init = Fn<uint16_t(uintptr_t, uint16_t)>("Init");
    auto cleanup = Fn<uint16_t()>("Cleanup");
    auto setComPort = Fn<uint16_t(uint16_t)>("SetComPort");
    auto getComPort = Fn<int16_t()>("GetComPort");
    auto getBPCount = Fn<uint16_t(int16_t*)>("GetBPCount");
    auto userLog = Fn<uint16_t(const char*)>("UserLog");
    auto getEventFd = Fn<uint16_t(int32_t*)>("GetEventFd");
    auto processEvents = Fn<uint16_t()>("ProcessEvents");
    ASSERT_TRUE(getVersion && init && cleanup && setComPort && getComPort && getBPCount && userLog &&
                getEventFd && processEvents);

    EXPECT_EQ(getVersion(), 535);
    EXPECT_EQ(init(0, 0), 535);
    EXPECT_EQ(setComPort(0), 1);
    EXPECT_EQ(setComPort(255), 0);
    EXPECT_EQ(setComPort(1), 0) << "no serial port opens in this build";
    EXPECT_EQ(getComPort(), 0);
    int32_t fd = -1;
    EXPECT_EQ(getEventFd(&fd), 1);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(processEvents(), 1);
    EXPECT_EQ(userLog("loaded"), 1);
    EXPECT_EQ(cleanup(), 1);
    int16_t count = 5;
    EXPECT_EQ(getBPCount(&count), 0);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(init(0, 0), 535);
    EXPECT_EQ(cleanup(), 1);
    EXPECT_NE(testsupport::readBytes(dir_.file("log.txt")).find(" USR loaded\r\n"), std::string::npos);
}

}  // namespace
