#pragma once
// The bench of the transfer dialogs' runs that throw: "Log Enabled" sends the run's first listed line to a
// program log that fails (`FailingLog`), so the run throws there and again when it lists its failure. The
// first generation finds no port; the second talks to its simulated monitor (the dialog bench's `facade`).

#include "tests/monitor/dialogs/DialogBench.h"

#include "core/runtime/Log.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "sysio/ports/Transport.h"

#include "support/TempDir.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace monitortest {

class ThrowBench : public DialogBench {
protected:
    ThrowBench() : DialogBench("Test") {}

    // A port opener that finds no port: the generations with a port of their own fail at it.
    static std::unique_ptr<quelvin::Transport> NoPort(int, uint32_t, std::string& error) {
        error = "no such port";
        return nullptr;
    }

    void SetUp() override {
        DialogBench::SetUp();
        m1Link.Link().SetOpener(NoPort);
        Settings.SetLogEnabled(true);
        quelvin::InstallProgramLog(&programLog);
    }
    void TearDown() override {
        quelvin::InstallProgramLog(nullptr);
        DialogBench::TearDown();
    }

    // The test's services with a program log that fails whenever a line goes to it.
    quelvin::TransferServices FailingLog() {
        quelvin::TransferServices services = Services();
        services.Log = []() -> quelvin::TLog* { throw std::runtime_error("the program log is gone"); };
        return services;
    }

    // How often the dialogs logged a run that threw.
    size_t LoggedFailures() const {
        const std::string log = testsupport::readBytes(programLog.FileName());
        const std::string line = " INFO  Transfer failed: the program log is gone";
        size_t count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
        return count;
    }

    quelvin::TMerlo1Object m1Link;
    quelvin::TLog programLog{Dir().file("quellog.txt")};
};

}  // namespace monitortest
