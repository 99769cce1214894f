#pragma once
// A test's own place for a run against monitor-sim, a separate process serving a simulated monitor on a
// pseudo-terminal: a fresh folder, the current one while the place lives (the library's "log.txt" goes
// there), a port map of its own in QUELVIN_PORT_MAP, and a settings file with the configuration "E2E"
// selected. StartSim serves a monitor and makes its port the "Serial Port"; on a failure what monitor-sim
// wrote is printed when the place goes. The test program defines MONITOR_SIM, the simulator's path.

#include "core/settings/ConfigFile.h"
#include "tools/simcore/MonitorSimProcess.h"

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace monitore2e {

class SimPlace {
public:
    SimPlace() {
        Settings.Open(Dir.file("quelvin.ini"));
        if (!Settings.SelectConfig("E2E")) ADD_FAILURE() << "the configuration E2E cannot be selected";
    }
    ~SimPlace() {
        if (::testing::Test::HasFailure() && Sim) std::cerr << "monitor-sim:\n" << Sim->Output();
    }
    SimPlace(const SimPlace&) = delete;
    SimPlace& operator=(const SimPlace&) = delete;

    // Serves a simulated monitor on `port` with monitor-sim's options `args`; "Serial Port" becomes `port`.
    simcore::MonitorSimProcess& StartSim(int port, std::vector<std::string> args) {
        args.insert(args.end(), {"--port", std::to_string(port), "--map", map_});
        Sim = std::make_unique<simcore::MonitorSimProcess>(MONITOR_SIM, args);
        Settings.SetSerialPort(port);
        return *Sim;
    }
    // Port n in the map names a device that does not exist.
    void MapMissingDevice(int n) {
        std::ofstream(map_, std::ios::app) << n << "=" << Dir.file("no-such-tty") << "\r\n";
    }

    testsupport::TempDir Dir;

private:
    testsupport::CurrentFolder folder_{Dir.path()};
    std::string map_ = Dir.file("portmap.txt");
    testsupport::EnvVar portMap_{"QUELVIN_PORT_MAP", map_};

public:
    quelvin::TConfigFile Settings;
    std::unique_ptr<simcore::MonitorSimProcess> Sim;
};

}  // namespace monitore2e
