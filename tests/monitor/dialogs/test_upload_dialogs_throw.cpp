// Both generations' program-study dialogs close with 2 when their programming throws: OK stays disabled after
// such a run, and a command-file run that starts by itself has nobody to press Cancel. The run throws at its
// first listed line, which "Log Enabled" sends to a program log that fails, and again when it lists its
// failure; a command file's result then says so (code 6). The dialogs are real ones on the offscreen
// platform; the second generation talks to its simulated monitor, the first finds no port.

#include "tests/monitor/dialogs/ThrowBench.h"

#include "monitor/dialogs/DlgUploadM1.h"
#include "monitor/dialogs/DlgUploadM2.h"
#include "platform/MessageBoxes.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using quelvin::TUploadDialog;

class UploadDialogsThrow : public monitortest::ThrowBench {
protected:
    void SetUp() override {
        ThrowBench::SetUp();
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& request) {
            boxes.push_back(quelvin::ToCp1252(request.Text));
            return 1;
        });
    }

    std::vector<std::string> boxes;
};

TEST_F(UploadDialogsThrow, OkayOnEachGenerationClosesTheDialogWhenTheRunThrows) {
    struct Generation {
        const char* Name;
        std::function<std::unique_ptr<TUploadDialog>()> Make;
    };
    const Generation generations[] = {
        {"first", [this] { return std::make_unique<quelvin::TdlgUpload_M1>(FailingLog(), m1Link); }},
        {"second", [this] { return std::make_unique<quelvin::TdlgUpload_M2>(FailingLog(), facade); }},
    };
    for (const Generation& generation : generations) {
        SCOPED_TRACE(generation.Name);
        const std::unique_ptr<TUploadDialog> dialog = generation.Make();
        // Shown without a modal loop of its own, so that a dialog left open fails the test rather than
        // hanging it; OK runs the whole programming before it returns.
        dialog->LoadSettings();
        dialog->show();
        dialog->findChild<QPushButton*>("btOkay")->click();
        EXPECT_FALSE(dialog->Running());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), TUploadDialog::kFailedResult);
    }
    EXPECT_EQ(LoggedFailures(), 2u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UploadDialogsThrow, ACommandFileRunThatThrowsClosesTheDialogByItself) {
    bench.UseCommandFile("Automatic Dialog=1\r\n[Data]\r\nPatient Name=SMITH JOHN\r\n");
    quelvin::TdlgUpload_M2 dialog(FailingLog(), facade);
    dialog.LoadSettings();
    dialog.show();
    ASSERT_TRUE(dialog.ActionTimer()->isActive());
    while (dialog.ActionTimer()->isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(dialog.Running());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), TUploadDialog::kFailedResult);
    EXPECT_EQ(LoggedFailures(), 1u);
    EXPECT_TRUE(boxes.empty());
    // The caller learns of it from the result file.
    const std::string result = bench.ResultText();
    EXPECT_NE(result.find("Result Code=6"), std::string::npos) << result;
    EXPECT_NE(result.find("Result Text=Action failed: the program log is gone"), std::string::npos) << result;
}

}  // namespace
