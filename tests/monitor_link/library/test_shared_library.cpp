// The built libm2dllprj.so: exactly its 72 export names leave it, in one version node; it needs no Qt;
// its own calls bind inside it; loaded by a host, it answers without a monitor.

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace {

// The nm listing must equal this set exactly, and the first test also checks that it holds 72
// names, so adding an export means adding it here and changing that count.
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

// Runs a shell command through popen and returns all it wrote to standard output, read in
// 4096-byte chunks until fread returns 0. If the pipe cannot be opened the result is empty; the
// command's exit status is not looked at.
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

// The tool paths come from build-time string macros. An empty path counts as a missing tool, and
// the test that needs it skips.
bool ToolMissing(const char* tool) {
    return std::string(tool).empty();
}

// Each line of `nm -D --defined-only` is read as address, type and name. Only the version node may
// be absolute ("A"). Every other defined symbol must be a text symbol whose name ends in
// "@@M2DLLPRJ_1", the default-version marker, and the bare names must equal kExports, so an extra
// export and a missing one both fail.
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
        // ASSERT leaves the test here, before at + 2 would be used with npos.
        ASSERT_NE(at, std::string::npos) << name << " has no version";
        EXPECT_EQ(name.substr(at + 2), "M2DLLPRJ_1") << name;
        functions.insert(name.substr(0, at));
    }
    EXPECT_EQ(functions, kExports);
}

// readelf -d must list at least one NEEDED entry, so empty output cannot pass the Qt check by
// accident. No line may mention Qt, and the soname shows in brackets.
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
        // The version suffix from '@' on is cut off, and a symbol without '@' is kept whole.
        // Header lines of the objdump output yield words that are no export name, so they pass.
        const std::string bare = symbol.substr(0, symbol.find('@'));
        EXPECT_EQ(kExports.count(bare), 0u) << line;
    }
}

class LoadedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves every undefined symbol at load, so a missing dependency fails here in
        // SetUp rather than at the first call. RTLD_LOCAL keeps the library's symbols out of the
        // global namespace.
        handle_ = ::dlopen(M2DLLPRJ_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << ::dlerror();
    }
    void TearDown() override {
        if (handle_ != nullptr) ::dlclose(handle_);
    }
    template <class F>
    F* Fn(const char* name) {
        void* symbol = ::dlsym(handle_, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<F*>(symbol);
    }

    testsupport::TempDir dir_;
    // Declared after dir_, so the temporary directory exists when this member is built from its
    // path.
    testsupport::CurrentFolder folder_{dir_.path()};  // the library's log goes there
    void* handle_ = nullptr;
};

// Port 0 closes and succeeds. 255 has no map entry and fails. 1 is mapped to a file that does not
// exist, so it fails and GetComPort stays 0. After Cleanup no link object exists, so GetBPCount
// fails and writes -1, while a second Init builds a new one.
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

    // Port 1 is mapped to a device that does not exist: nothing opens.
    const std::string map = dir_.write("portmap.txt", "1=" + dir_.file("no-such-port") + "\r\n");
    testsupport::EnvVar portMap("QUELVIN_PORT_MAP", map);
    EXPECT_EQ(getVersion(), 535);
    EXPECT_EQ(init(0, 0), 535);
    EXPECT_EQ(setComPort(0), 1);
    EXPECT_EQ(setComPort(255), 0);
    EXPECT_EQ(setComPort(1), 0);
    EXPECT_EQ(getComPort(), 0);
    portMap.Set(std::nullopt);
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

namespace {

// libftdi1 and libusb behind the real exports, as far as a machine without a cable shows them: the versions,
// a device list that is empty or cannot be read, nothing to open, and a hot-plug watch that starts and stops.
TEST_F(LoadedLibrary, TheUsbDriverWithoutACable) {
    auto init = Fn<uint16_t(uintptr_t, uint16_t)>("Init");
    auto cleanup = Fn<uint16_t()>("Cleanup");
    auto getCount = Fn<uint16_t(int32_t*)>("GetUSBDeviceCount");
    auto setUsbPort = Fn<uint16_t(int32_t)>("SetUSBPort");
    auto getComPort = Fn<int16_t()>("GetComPort");
    auto dllVersion = Fn<uint16_t(uint32_t*)>("GetUSBDLLVersion");
    auto driverVersion = Fn<uint16_t(uint32_t*)>("GetUSBDriverVersion");
    auto driverHandle = Fn<uint16_t(uint32_t*)>("GetUSBDriverHandle");
    auto debug = Fn<uint16_t(uint16_t)>("Debug");
    ASSERT_TRUE(init && cleanup && getCount && setUsbPort && getComPort && dllVersion && driverVersion &&
                driverHandle && debug);

    EXPECT_EQ(init(0, 0), 535);
    EXPECT_EQ(debug(0x0004), 1);
    uint32_t value = 0;
    EXPECT_EQ(dllVersion(&value), 1);
    EXPECT_EQ(value, LIBFTDI1_PACKED_VERSION) << "libftdi " LIBFTDI1_VERSION_TEXT;
    int32_t count = -1;
    // GetUSBDeviceCount returns 0 with count 0 when the list is empty or cannot be read, and
    // SetUSBPort(0) then fails with its log line. A machine where a list is read takes the other
    // branch, where only a non-negative count is checked.
    if (getCount(&count) == 0) {
        EXPECT_EQ(count, 0);
        EXPECT_EQ(setUsbPort(0), 0);
        EXPECT_NE(testsupport::readBytes(dir_.file("log.txt")).find("Failed to resolve index 0"),
                  std::string::npos);
    } else {
        EXPECT_GE(count, 0);
    }
    EXPECT_EQ(getComPort(), 0);
    value = 9;
    // With no cable open, the driver-version call fails and writes 0. The handle call succeeds and
    // reports 0, the closed handle.
    EXPECT_EQ(driverVersion(&value), 0);
    EXPECT_EQ(value, 0u);
    value = 9;
    EXPECT_EQ(driverHandle(&value), 1);
    EXPECT_EQ(value, 0u);
    // -1 closes the USB port and succeeds even though none was open.
    EXPECT_EQ(setUsbPort(-1), 1);
    EXPECT_EQ(cleanup(), 1) << "the hot-plug watch stops with the link object";
    // Debug answers 0 once Cleanup has removed the link object, unlike the 1 it returned after
    // Init.
    EXPECT_EQ(debug(0), 0) << "no link object after Cleanup";
}

}  // namespace
