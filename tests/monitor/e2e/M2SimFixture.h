#pragma once
// End to end for the monitor logic: the built libm2dllprj.so (the test program links it, so every export
// is the library's) and monitor-sim, a separate process serving the simulated monitor on a pseudo-terminal
// entered in a port map of the test's own (QUELVIN_PORT_MAP). Each test runs in a fresh current folder
// (the library's "log.txt" goes there), with the notification router's callbacks installed, the library
// initialised without a window, and a settings file of its own whose "Serial Port" is the simulator's.
//
// For the download and upload tests as well: StartSim (args) serves a monitor ("--readings 300",
// "--transcript <file>", ...); Recorder gives a router token for Init; Settings is a real TConfigFile.

#include "core/settings/ConfigFile.h"
#include "m2dllprj.h"
#include "monitor/merlo2/M2NotificationRouter.h"
#include "tools/simcore/MonitorSimProcess.h"

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace monitore2e {

struct RoutedNote {
    uint32_t Message = 0;
    uint32_t Code = 0;
    int32_t Value = 0;
};

class M2SimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.emplace(Dir.path());
        map_ = Dir.file("portmap.txt");
        portMap_.emplace("QUELVIN_PORT_MAP", map_);
        quelvin::M2NotificationRouter();  // its callbacks are the library's host from here on
        ASSERT_EQ(Init(0, 0), M2_INTERFACE_VERSION);
        Settings.Open(Dir.file("quelvin.ini"));
        ASSERT_TRUE(Settings.SelectConfig("E2E"));
    }
    void TearDown() override {
        Cleanup();
        Debug(0);
        if (HasFailure() && Sim) std::cerr << "monitor-sim:\n" << Sim->Output();
        if (HasFailure()) std::cerr << "log.txt:\n" << LibraryLog();
        Sim.reset();
        portMap_.reset();
        folder_.reset();
    }

    // Serves a simulated monitor on `port` with monitor-sim's options `args`; "Serial Port" becomes `port`.
    simcore::MonitorSimProcess& StartSim(int port, std::vector<std::string> args) {
        args.insert(args.end(), {"--port", std::to_string(port), "--map", map_});
        Sim = std::make_unique<simcore::MonitorSimProcess>(MONITOR_SIM, args);
        Settings.SetSerialPort(port);
        return *Sim;
    }
    // A handler that records what reaches it through the router and answers `answer`.
    static quelvin::M2Registration Recorder(std::vector<RoutedNote>& notes, int32_t answer = 0) {
        return quelvin::M2Registration([&notes, answer](uint32_t message, uint32_t code, int32_t value) {
            notes.push_back({message, code, value});
            return answer;
        });
    }
    // Port n in the map names a device that does not exist.
    void MapMissingDevice(int n) {
        std::ofstream(map_, std::ios::app) << n << "=" << Dir.file("no-such-tty") << "\r\n";
    }
    std::string LibraryLog() const { return testsupport::readBytes(Dir.file("log.txt")); }

    testsupport::TempDir Dir;
    quelvin::TConfigFile Settings;
    std::unique_ptr<simcore::MonitorSimProcess> Sim;

private:
    std::optional<testsupport::CurrentFolder> folder_;
    std::optional<testsupport::EnvVar> portMap_;
    std::string map_;
};

}  // namespace monitore2e
