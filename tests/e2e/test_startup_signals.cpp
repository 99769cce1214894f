// A termination signal at any moment of start-up ends the program as one that arrives later does: the run
// ends by itself with status 0, shows no box, and the log's last line is "End of run.". The moments are
// taken early in the program: at once (the signal waits, blocked, for the program's first chance to take
// it), the instant its handler is in place and a little after, and at the start log's lines.
#include "ProgramHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using e2e::Info;
using e2e::ProgramFolder;
using e2e::ProgramResult;

namespace {

const char* const kSignalSettings =
    "[Defaults]\r\nPrevious Config=Before\r\nResource File Name=uitext.dll\r\n[Config Before]\r\nFirst "
    "time=0\r\nDevice=3\r\n";

// Whether `pid` has a handler for SIGTERM, by the kernel's mask of caught signals.
bool CatchesTerm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        std::istringstream hex(line.substr(7));
        unsigned long long mask = 0;
        hex >> std::hex >> mask;
        return (mask >> (SIGTERM - 1) & 1u) != 0;
    }
    return false;
}

// Waits (at most a minute) until the program's SIGTERM handler is in place.
bool WaitForHandler(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        if (CatchesTerm(pid)) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

struct Moment {
    const char* what;
    bool blocked = false;      // sent at once, with the program started with SIGTERM blocked
    bool handler = false;      // sent once the handler is in place ...
    int afterMs = 0;           // ... and so many milliseconds later
    const char* logLine = "";  // sent once the log holds this line
    bool commandFile = false;  // with a command file, whose action must not run
};

}  // namespace

TEST(StartUpSignals, ASignalAtAnyEarlyMomentEndsTheRunInOrder) {
    const std::vector<Moment> moments = {
        {.what = "at once", .blocked = true},
        {.what = "at once, with a command file", .blocked = true, .commandFile = true},
        {.what = "the instant the handler is in place", .handler = true},
        {.what = "2 ms later", .handler = true, .afterMs = 2},
        {.what = "10 ms later", .handler = true, .afterMs = 10},
        {.what = "30 ms later", .handler = true, .afterMs = 30},
        {.what = "100 ms later, with a command file", .handler = true, .afterMs = 100, .commandFile = true},
        {.what = "300 ms later", .handler = true, .afterMs = 300},
        {.what = "at the banner", .logLine = "********************"},
        {.what = "at the launch line, with a command file",
         .logLine = "Launched as stand-alone application.",
         .commandFile = true},
    };
    struct Started {
        std::unique_ptr<ProgramFolder> folder;
        std::unique_ptr<e2e::RunningProgram> program;
    };
    std::vector<Started> runs(moments.size());
    for (Started& run : runs) {
        run.folder = std::make_unique<ProgramFolder>();
        run.folder->WriteConfig(kSignalSettings);
    }
    // One program at a time from its start to the signal, so that no other's start-up stands in the way of
    // the moment; each then ends by itself.
    for (std::size_t i = 0; i < moments.size(); ++i) {
        const Moment& moment = moments[i];
        Started& run = runs[i];
        SCOPED_TRACE(moment.what);
        std::vector<std::string> args{"/P:Ward 3"};
        if (moment.commandFile) {
            // An action that writes its code at once (a result shows that it ran), and a window that stays:
            // the program ends only by the signal.
            std::ofstream(run.folder->File("cmd.ini"), std::ios::binary)
                << "[Action]\r\nAction=quel_download\r\nAutomatic Close=0\r\nResult File="
                << run.folder->File("res.ini") << "\r\n";
            args.push_back("/A:" + run.folder->File("cmd.ini"));
        }
        run.program = run.folder->Start(args, {}, moment.blocked);
        if (moment.handler) {
            EXPECT_TRUE(WaitForHandler(run.program->Pid()));
            if (moment.afterMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(moment.afterMs));
        }
        if (*moment.logLine) {
            EXPECT_TRUE(run.folder->WaitForLogLine(moment.logLine));
        }
        run.program->Signal(SIGTERM);
    }
    for (std::size_t i = 0; i < moments.size(); ++i) {
        const Moment& moment = moments[i];
        Started& run = runs[i];
        SCOPED_TRACE(moment.what);
        const ProgramResult result = run.folder->Finish(*run.program);
        EXPECT_TRUE(result.Exited) << "ended by signal " << result.Signal;
        EXPECT_EQ(result.ExitStatus, 0);
        EXPECT_TRUE(result.Boxes.empty());
        const std::vector<std::string> lines = Info(result.LogLines);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "End of run.");
        if (!moment.blocked) continue;
        // A signal that was there before the program could take it is taken before anything else: no
        // window is created, the profile of "/P:" is not chosen, and a command file's action never starts
        // (its result file is only emptied). Later moments may fall anywhere, so only the end is compared.
        EXPECT_EQ(run.folder->ConfigValue("Defaults", "Previous Config").value_or(""), "Before");
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("Launched as"), std::string::npos) << line;
            EXPECT_EQ(line.find("action file"), std::string::npos) << line;
        }
        if (moment.commandFile) {
            EXPECT_EQ(testsupport::readBytes(run.folder->File("res.ini")), "[Result]\r\n");
        }
    }
}

}  // namespace
