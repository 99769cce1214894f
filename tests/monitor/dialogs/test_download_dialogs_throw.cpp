// Every generation's download dialog closes when its run throws, with "Extra Info Enabled" too (which keeps
// the dialog open after a run that returns): nobody may be left before a dialog that never closes. The run
// throws at its first listed line, which "Log Enabled" sends to a program log that fails. The dialogs are
// real ones on the offscreen platform; the second generation talks to its simulated monitor, the other two
// find no port. A command-file run's result file says the failure.

#include "tests/monitor/dialogs/ThrowBench.h"

#include "core/commandfile/ActionFile.h"
#include "monitor/dialogs/DlgDownloadKestrelbox.h"
#include "monitor/dialogs/DlgDownloadM1.h"
#include "monitor/dialogs/DlgDownloadM2.h"
#include "monitor/kestrelbox/Kestrelbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using quelvin::TDownloadDialog;

struct Generation {
    const char* Name;
    std::function<std::unique_ptr<TDownloadDialog>()> Make;
};

class DownloadDialogsThrow : public monitortest::ThrowBench {
protected:
    void SetUp() override {
        ThrowBench::SetUp();
        kbLink.Link().SetOpener(NoPort);
    }

    std::vector<Generation> Generations() {
        return {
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
    }

    // Shown without a modal loop of its own, so that a dialog left open fails the test rather than hanging
    // it; the run starts from the dialog's timer and returns (or throws) within one pass.
    static void ShowUntilTheRunEnds(TDownloadDialog& dialog) {
        dialog.show();
        ASSERT_TRUE(dialog.Timer()->isActive());
        while (dialog.Timer()->isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    quelvin::TKestrelbox kbLink;
};

TEST_F(DownloadDialogsThrow, EachGenerationsDialogClosesWhenItsRunThrows) {
    for (const bool extraInfo : {false, true}) {
        Settings.SetExtraInfoEnabled(extraInfo);
        for (const Generation& generation : Generations()) {
            SCOPED_TRACE(std::string(generation.Name) + (extraInfo ? ", Extra Info Enabled" : ""));
            const std::unique_ptr<TDownloadDialog> dialog = generation.Make();
            ShowUntilTheRunEnds(*dialog);
            EXPECT_FALSE(dialog->Running());
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->result(), TDownloadDialog::kFailedResult);
        }
    }
    EXPECT_EQ(LoggedFailures(), 6u) << testsupport::readBytes(programLog.FileName());
}

TEST_F(DownloadDialogsThrow, ACommandFileRunThatThrowsWritesCodeSixWithTheFailure) {
    // A result the run wrote before it threw says more than the failure, and stays.
    struct Case {
        const char* Name;
        bool RunWroteItsOwn;
    };
    for (const Generation& generation : Generations()) {
        for (const Case c : {Case{"no result yet", false}, Case{"a result of the run's own", true}}) {
            SCOPED_TRACE(std::string(generation.Name) + ", " + c.Name);
            std::filesystem::remove(bench.ResultFile());
            bench.UseCommandFile("Action=Download\r\n");
            if (c.RunWroteItsOwn) {
                quelvin::TActionFile& commandFile = *Services().CommandFile();
                commandFile.SetResultCode(2);
                commandFile.SetResultText("Cannot open comport");
            }
            const std::unique_ptr<TDownloadDialog> dialog = generation.Make();
            ShowUntilTheRunEnds(*dialog);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->result(), TDownloadDialog::kFailedResult);
            const std::string result = bench.ResultText();
            if (c.RunWroteItsOwn) {
                EXPECT_NE(result.find("Result Code=2"), std::string::npos) << result;
                EXPECT_NE(result.find("Result Text=Cannot open comport"), std::string::npos) << result;
            } else {
                EXPECT_NE(result.find("Result Code=6"), std::string::npos) << result;
                EXPECT_NE(result.find("Result Text=Action failed: the program log is gone"),
                          std::string::npos)
                    << result;
            }
        }
    }
}

}  // namespace
