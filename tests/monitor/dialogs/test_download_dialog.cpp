// The download dialog on the offscreen platform with the shipped language library, the simulated monitor
// behind the link library's seams and the message-box seam: its form, its size, and how it closes when the
// run ends, after Escape or Abort during the run, and not when the window is closed during the run.

#include "tests/monitor/dialogs/DialogBench.h"

#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "monitor/dialogs/DlgDownloadM2.h"
#include "monitor/dialogs/TransferBoxes.h"
#include "monitor/merlo2/Merlo2Object.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"

#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

using quelvin::TdlgDownloadM2;

// Snapshot taken when a message box appears. Text is converted to code page 1252 so it compares
// with resource strings, and the other fields keep their defaults when no dialog exists.
struct ShownBox {
    std::string Text;
    bool DialogVisible = false;
    int DialogHeight = 0;
    bool ListVisible = false;
};

class DownloadDialog : public monitortest::DialogBench {
protected:
    DownloadDialog() : DialogBench("Test") {}
    void SetUp() override {
        DialogBench::SetUp();
        // Three hundred readings give the run enough time to reach reading five before it ends.
        Device.State().Readings = m2sim::GenerateReadings(300);
        dialog = std::make_unique<TdlgDownloadM2>(Services(), facade);
        // Every box is recorded and answered with 1 at once, so no box ever waits for a user.
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& request) {
            // The dialog can be null while the fixture is being torn down; in that case only the
            // text is recorded.
            if (dialog)
                boxes.push_back({quelvin::ToCp1252(request.Text), dialog->isVisible(), dialog->height(),
                                 List()->isVisible()});
            else
                boxes.push_back({quelvin::ToCp1252(request.Text)});
            return 1;
        });
    }
    void TearDown() override {
        dialog.reset();
        DialogBench::TearDown();
    }

    std::string Text(int number) const { return quelvin::GetResourceString(number); }
    QPlainTextEdit* List() const { return dialog->findChild<QPlainTextEdit*>("memoLog"); }
    // The logic's display lines are searched rather than the widget, so this works even while the
    // list is hidden.
    bool Listed(const std::string& line) const {
        const auto& lines = dialog->Logic().Display().Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Runs `action` once from the pump, after the fifth reading came, and records whether the dialog was
    // still up at every later pump call.
    void AtReadingFive(std::function<void()> action) {
        // The pump calls duringRun repeatedly. The `done` flag runs `action` only once, and every
        // later call ANDs the dialog's visibility into visibleAfter, so a single hidden moment
        // leaves it false.
        duringRun = [this, action = std::move(action), done = false]() mutable {
            if (done) {
                visibleAfter = visibleAfter && dialog->isVisible();
                return;
            }
            // Nothing happens until the display lists "Reading 5 of 300", which places the action
            // in the middle of the transfer.
            if (!Listed("Reading 5 of 300")) return;
            done = true;
            action();
        };
    }

    std::unique_ptr<TdlgDownloadM2> dialog;
    std::vector<ShownBox> boxes;
    bool visibleAfter = true;
};

TEST_F(DownloadDialog, TheFormHasItsComponentsAndCaptions) {
    EXPECT_EQ(dialog->objectName(), "dlgDownloadM2");
    for (const char* name : {"ProgressBar", "pnlButtons", "btAbort", "btCancel", "memoLog", "Timer"})
        EXPECT_NE(dialog->findChild<QObject*>(name), nullptr) << name;
    EXPECT_TRUE(dialog->findChild<QProgressBar*>("ProgressBar")->property("setByCode").toBool());
    EXPECT_TRUE(List()->property("setByCode").toBool());
    EXPECT_TRUE(List()->isReadOnly());
    // Every component whose resource list the library has shows a caption.
    EXPECT_EQ(quelvin::ToCp1252(dialog->windowTitle()), library->GetCaption("dlgDownloadM2"));
    // Only components for which the library has lines are checked, and each such button must show
    // exactly its library caption.
    for (QObject* component : quelvin::OwnedComponents(dialog.get())) {
        const std::string name = quelvin::ResourceNameOf(component->objectName().toStdString());
        if (library->GetLines(name).empty()) continue;
        if (auto* button = qobject_cast<QPushButton*>(component)) {
            EXPECT_FALSE(button->text().isEmpty()) << name;
            EXPECT_EQ(quelvin::ToCp1252(button->text()), library->GetCaption(name));
        }
    }
    EXPECT_FALSE(library->GetCaption("btAbort").empty());
    EXPECT_FALSE(library->GetCaption("btCancel").empty());
    // The title bar has no close button, so the window cannot be closed from there.
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(DownloadDialog, ItClosesWithTheResultWhenTheRunEnds) {
    // With no readings the run fails: Execute returns 2 after exactly one warning, resource 9,
    // which also becomes the title. After that only Cancel is left visible.
    Device.State().Readings.clear();
    EXPECT_EQ(dialog->Execute(), 2);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, Text(9));
    EXPECT_TRUE(boxes[0].DialogVisible) << "the warning comes while the dialog is up";
    EXPECT_FALSE(boxes[0].ListVisible);
    EXPECT_EQ(quelvin::ToCp1252(dialog->windowTitle()), Text(9));
    EXPECT_FALSE(dialog->findChild<QProgressBar*>("ProgressBar")->isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->findChild<QPushButton*>("btCancel")->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->findChild<QPushButton*>("btAbort")->isVisibleTo(dialog.get()));

    // Shown again, the same instance runs again.
    Device.State().Readings = m2sim::GenerateReadings(12);
    // A second run on the same instance succeeds with the new 12 readings and raises no further
    // box.
    EXPECT_EQ(dialog->Execute(), 1);
    EXPECT_EQ(dialog->GetReadings().size(), 12u);
    EXPECT_EQ(boxes.size(), 1u);
}

// The dialog is already built by the base SetUp, so the setting only takes effect because it is
// read when the dialog runs.
class DownloadDialogExtraInfo : public DownloadDialog {
protected:
    void SetUp() override {
        DownloadDialog::SetUp();
        Settings.SetExtraInfoEnabled(true);
    }
};

TEST_F(DownloadDialog, WithoutExtraInfoTheListIsHidden) {
    Device.State().Readings.clear();
    EXPECT_EQ(dialog->Execute(), 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].ListVisible);
    // Without the list the dialog is 41 + 25 = 66 pixels high; with extra info it is 120 pixels
    // higher, 186.
    EXPECT_EQ(boxes[0].DialogHeight, 41 + 25);
}

TEST_F(DownloadDialogExtraInfo, TheListShowsAndTheDialogGrowsBy120) {
    Device.State().Readings.clear();
    EXPECT_EQ(dialog->Execute(), 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].ListVisible);
    EXPECT_EQ(boxes[0].DialogHeight, 41 + 25 + 120);
    const QStringList lines = List()->toPlainText().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    // The list begins with the link library's init line and ends with the same warning text the
    // box showed.
    EXPECT_EQ(lines.front(), "Init M2DLL: 217");
    EXPECT_EQ(quelvin::ToCp1252(lines.back()), Text(9));
}

TEST_F(DownloadDialog, EscapeAbortOrCancelDuringTheRunClosesWhenTheRunReturns) {
    const struct {
        const char* name;
        std::function<void(TdlgDownloadM2&)> press;
    } cases[] = {
        {"Escape",
         [](TdlgDownloadM2& d) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&d, &escape);
         }},
        {"Abort", [](TdlgDownloadM2& d) { d.findChild<QPushButton*>("btAbort")->click(); }},
        // Hidden during the run, but its action is the same.
        {"Cancel", [](TdlgDownloadM2& d) { d.findChild<QPushButton*>("btCancel")->click(); }},
    };
    for (const auto& c : cases) {
        // Fixture state is shared across cases, so the recorded boxes and the visibility flag are
        // reset for each one.
        SCOPED_TRACE(c.name);
        boxes.clear();
        visibleAfter = true;
        bool visibleRightAfter = false;
        AtReadingFive([&] {
            c.press(*dialog);
            // Pressing does not close the dialog at once; it stays up until the run returns 2,
            // having listed "User abort.", shown box 216 and kept no readings.
            visibleRightAfter = dialog->isVisible();
        });
        EXPECT_EQ(dialog->Execute(), 2);
        EXPECT_TRUE(visibleRightAfter);
        EXPECT_TRUE(visibleAfter) << "the dialog stayed up until the run returned";
        EXPECT_TRUE(Listed("User abort."));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, Text(216));
        EXPECT_TRUE(boxes[0].DialogVisible);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(dialog->GetReadings().empty());
    }
}

TEST_F(DownloadDialog, ClosingTheWindowDuringTheRunIsIgnored) {
    bool closed = true;
    // close() refuses during the run and returns false, so the transfer finishes with all 300
    // readings and result 1.
    AtReadingFive([&] { closed = dialog->close(); });
    EXPECT_EQ(dialog->Execute(), 1);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(visibleAfter);
    EXPECT_FALSE(Listed("User abort."));
    EXPECT_EQ(dialog->GetReadings().size(), 300u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DownloadDialog, EscapeBeforeTheRunStartsCancelsIt) {
    dialog->show();  // the run waits for its timer, which needs the event loop
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 2);
    // Pending events, including the run's start timer, get their chance here, so an empty Opened
    // shows the download never began.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Opened.empty()) << "the download never started";
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(bench.ProgramLog().find(" INFO  Cancel button pressed\r\n"), std::string::npos);
}

// A result file that cannot be written ends the run with an exception: logged, and the dialog still closes.
TEST_F(DownloadDialog, ARunThatThrowsStillCloses) {
    // The program log is written to a file in the test folder and uninstalled before the checks,
    // so the file can then be read back.
    quelvin::TLog programLog(Dir().file("quellog.txt"));
    quelvin::InstallProgramLog(&programLog);
    // The result folder does not exist, so writing the result throws after the readings are in.
    // The dialog still closes with 1 and logs "Transfer failed: ".
    bench.UseCommandFile("", Dir().file("no-such-folder/result.ini"));
    const int result = dialog->Execute();
    quelvin::InstallProgramLog(nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->GetReadings().size(), 300u);
    const std::string log = testsupport::readBytes(programLog.FileName());
    EXPECT_NE(log.find(" INFO  Transfer failed: "), std::string::npos) << log;
    EXPECT_TRUE(boxes.empty());
}

// The facade's download launcher, as start-up installs it; it goes with the dialog.
TEST_F(DownloadDialog, TheFacadeRunsTheInstalledDialog) {
    // The fixture's own dialog is dropped so that only the installed one is connected to the
    // facade.
    dialog.reset();
    Device.State().Readings = m2sim::GenerateReadings(20);
    // The first eight bytes of page 0 hold the patient name the facade reports.
    for (size_t i = 0; i < 8; ++i) Device.State().Pages[0][i] = static_cast<uint8_t>("SMITH, A"[i]);
    {
        auto installed = quelvin::InstallDownloadDialog(facade, Services());
        EXPECT_EQ(facade.ShowDownloadDialog(), 1);
        EXPECT_EQ(installed->GetReadings().size(), 20u);
        EXPECT_EQ(facade.GetPatientName().substr(0, 8), "SMITH, A");
        EXPECT_EQ(facade.GetPatientName(), installed->GetPatientName());
        EXPECT_EQ(facade.GetPatientID(), installed->GetPatientID());
    }
    // Once the installed dialog goes out of scope, the launcher returns 0 and the patient name is
    // empty.
    EXPECT_EQ(facade.ShowDownloadDialog(), 0);
    EXPECT_EQ(facade.GetPatientName(), "");
}

}  // namespace
