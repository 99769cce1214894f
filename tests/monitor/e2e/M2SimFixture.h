#pragma once
// End to end for the monitor logic: the built libm2dllprj.so (the test program links it, so every export
// is the library's) and monitor-sim, a separate process serving the simulated monitor on a pseudo-terminal
// entered in a port map of the test's own, in a place of the test's own (SimPlace.h), with the notification
// router's callbacks installed and the library initialised without a window.
//
// For the download and upload tests as well: StartSim (port, args) serves a monitor ("--readings 300",
// "--transcript <file>", ...); Recorder gives a router token for Init; Settings is a real TConfigFile.

#include "tests/monitor/e2e/SimPlace.h"
#include "tests/monitor/support/RoutedNote.h"

#include "m2dllprj.h"
#include "monitor/merlo2/M2NotificationRouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace monitore2e {

using monitortest::RoutedNote;

class M2SimFixture : public ::testing::Test, public SimPlace {
protected:
    void SetUp() override {
        quelvin::M2NotificationRouter();  // its callbacks are the library's host from here on
        ASSERT_EQ(Init(0, 0), M2_INTERFACE_VERSION);
    }
    void TearDown() override {
        Cleanup();
        Debug(0);
        if (HasFailure()) std::cerr << "log.txt:\n" << LibraryLog();
    }

    // A handler that records what reaches it through the router and answers `answer`.
    static quelvin::M2Registration Recorder(std::vector<RoutedNote>& notes, int32_t answer = 0) {
        return monitortest::NoteRecorder(notes, answer);
    }
    std::string LibraryLog() const { return testsupport::readBytes(Dir.file("log.txt")); }
};

}  // namespace monitore2e
