// Every generation's download dialog closes when its run throws, with "Extra Info Enabled" too (which keeps
// the dialog open after a run that returns): nobody may be left before a dialog that never closes. The run
// throws at its first listed line, which "Log Enabled" sends to a program log that fails. The dialogs are
// real ones on the offscreen platform; the second generation talks to its simulated monitor, the other two
// find no port.

#include "tests/monitor/dialogs/DialogBench.h"

#include "core/runtime/Log.h"
#include "monitor/dialogs/DlgDownloadKestrelbox.h"
#include "monitor/dialogs/DlgDownloadM1.h"
#include "monitor/dialogs/DlgDownloadM2.h"
#include "monitor/kestrelbox/Kestrelbox.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "sysio/ports/Transport.h"

#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using quelvin::TDownloadDialog;
using quelvin::TransferServices;

// A port opener that finds no port: the first and the older generation fail at their port.
std::unique_ptr<quelvin::Transport> NoPort(int, uint32_t, std::string& error) {
    error = "no such port";
    return nullptr;
}

class DownloadDialogsThrow : public monitortest::DialogBench {
protected:
    DownloadDialogsThrow() : DialogBench("Test") {}

    void SetUp() override {
        DialogBench::SetUp();
        m1Link.Link().SetOpener(NoPort);
        kbLink.Link().SetOpener(NoPort);
        Settings.SetLogEnabled(true);
        quelvin::InstallProgramLog(&programLog);
    }
    void TearDown() override {
        quelvin::InstallProgramLog(nullptr);
        DialogBench::TearDown();
    }

    // The test's services with a program log that fails whenever a line goes to it.
    TransferServices FailingLog() {
        TransferServices services = Services();
        services.Log = []() -> quelvin::TLog* { throw std::runtime_error("the program log is gone"); };
        return services;
    }

    quelvin::TMerlo1Object m1Link;
    quelvin::TKestrelbox kbLink;
    quelvin::TLog programLog{Dir().file("quellog.txt")};
};

struct Generation {
    const char* Name;
    std::function<std::unique_ptr<TDownloadDialog>()> Make;
};

TEST_F(DownloadDialogsThrow, EachGenerationsDialogClosesWhenItsRunThrows) {
    const Generation generations[] = {
        {"first",
         [this]() -> std::unique_ptr<TDownloadDialog> {
             return std::make_unique<quelvin::TdlgDownloadM1>(FailingLog(), m1Link);
         }},
        {"second",
         [this]() -> std::unique_ptr<TDownloadDialog> {
             return std::make_unique<quelvin::TdlgDownloadM2>(FailingLog(), facade);
         }},
        {"older",
         [this]() -> std::unique_ptr<TDownloadDialog> {
             return std::make_unique<quelvin::TdlgDownloadKestrelbox>(FailingLog(), kbLink);
         }},
    };
    for (const bool extraInfo : {false, true}) {
        Settings.SetExtraInfoEnabled(extraInfo);
        for (const Generation& generation : generations) {
            SCOPED_TRACE(std::string(generation.Name) + (extraInfo ? ", Extra Info Enabled" : ""));
            const std::unique_ptr<TDownloadDialog> dialog = generation.Make();
            // Shown without a modal loop of its own, so that a dialog left open fails the test rather than
            // hanging it; the run starts from the dialog's timer and returns (or throws) within one pass.
            dialog->show();
            ASSERT_TRUE(dialog->Timer()->isActive());
            while (dialog->Timer()->isActive())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            EXPECT_FALSE(dialog->Running());
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->result(), TDownloadDialog::kFailedResult);
        }
    }
    const std::string log = testsupport::readBytes(programLog.FileName());
    size_t failures = 0;
    for (size_t at = log.find(" INFO  Transfer failed: the program log is gone"); at != std::string::npos;
         at = log.find(" INFO  Transfer failed: the program log is gone", at + 1))
        ++failures;
    EXPECT_EQ(failures, 6u) << log;
}

}  // namespace
