// The download dialog on the offscreen platform with the shipped language library, the simulated monitor
// behind the link library's seams and the message-box seam: its form, its size, and how it closes when the
// run ends, after Escape or Abort during the run, and not when the window is closed during the run.

#include "tests/monitor/support/SimulatedLink.h"
#include "tests/monitor/support/TransferBench.h"

#include "core/runtime/ResourceDLL.h"
#include "monitor/Merlo2Object.h"
#include "monitor/dialogs/TransferBoxes.h"
#include "monitor/dialogs/dlgDownloadM2.h"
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

using monitortest::SimulatedLink;
using monitortest::TransferBench;
using quelvin::TdlgDownloadM2;

struct ShownBox {
    std::string Text;
    bool DialogVisible = false;
    int DialogHeight = 0;
    bool ListVisible = false;
};

class DownloadDialog : public ::testing::Test, public testsupport::QtAppFirst {
protected:
    explicit DownloadDialog(const std::string& settings = "Serial Port=3")
        : bench(settings), facade(bench.Settings()) {}

    void SetUp() override {
        library = quelvin::LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        link.Device.State().Readings = m2sim::GenerateReadings(300);
        quelvin::TransferServices services = bench.Services();
        services.Text = [](int number) { return quelvin::GetResourceString(number); };
        services.Boxes = quelvin::ProgramTransferBoxes();
        dialog = std::make_unique<TdlgDownloadM2>(services, facade);
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& request) {
            boxes.push_back({quelvin::ToCp1252(request.Text), dialog->isVisible(), dialog->height(),
                             List()->isVisible()});
            return 1;
        });
        quelvin::M2NotificationRouter().SetPump([this] {
            QCoreApplication::processEvents();
            if (duringRun) duringRun();
        });
    }
    void TearDown() override {
        quelvin::M2NotificationRouter().SetPump({});
        quelvin::SetMessageResponder({});
        dialog.reset();
        library.reset();
    }

    std::string Text(int number) const { return quelvin::GetResourceString(number); }
    QPlainTextEdit* List() const { return dialog->findChild<QPlainTextEdit*>("memoLog"); }
    bool Listed(const std::string& line) const {
        const auto& lines = dialog->Logic().Display().Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Runs `action` once from the pump, after the fifth reading came, and records whether the dialog was
    // still up at every later pump call.
    void AtReadingFive(std::function<void()> action) {
        duringRun = [this, action = std::move(action), done = false]() mutable {
            if (done) {
                visibleAfter = visibleAfter && dialog->isVisible();
                return;
            }
            if (!Listed("Reading 5 of 300")) return;
            done = true;
            action();
        };
    }

    SimulatedLink link;
    TransferBench bench;
    quelvin::TMerlo2Object facade;
    std::unique_ptr<quelvin::TResourceDLL> library;
    std::unique_ptr<TdlgDownloadM2> dialog;
    std::vector<ShownBox> boxes;
    std::function<void()> duringRun;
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
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(DownloadDialog, ItClosesWithTheResultWhenTheRunEnds) {
    link.Device.State().Readings.clear();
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
    link.Device.State().Readings = m2sim::GenerateReadings(12);
    EXPECT_EQ(dialog->Execute(), 1);
    EXPECT_EQ(dialog->GetReadings().size(), 12u);
    EXPECT_EQ(boxes.size(), 1u);
}

class DownloadDialogExtraInfo : public DownloadDialog {
protected:
    DownloadDialogExtraInfo() : DownloadDialog("Serial Port=3\nExtra Info Enabled=1") {}
};

TEST_F(DownloadDialog, WithoutExtraInfoTheListIsHidden) {
    link.Device.State().Readings.clear();
    EXPECT_EQ(dialog->Execute(), 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].ListVisible);
    EXPECT_EQ(boxes[0].DialogHeight, 41 + 25);
}

TEST_F(DownloadDialogExtraInfo, TheListShowsAndTheDialogGrowsBy120) {
    link.Device.State().Readings.clear();
    EXPECT_EQ(dialog->Execute(), 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].ListVisible);
    EXPECT_EQ(boxes[0].DialogHeight, 41 + 25 + 120);
    const QStringList lines = List()->toPlainText().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), "Init M2DLL: 217");
    EXPECT_EQ(quelvin::ToCp1252(lines.back()), Text(9));
}

TEST_F(DownloadDialog, EscapeOrAbortDuringTheRunClosesWhenTheRunReturns) {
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        visibleAfter = true;
        bool visibleRightAfter = false;
        AtReadingFive([&] {
            c.press(*dialog);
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
    QCoreApplication::processEvents();
    EXPECT_TRUE(link.Opened.empty()) << "the download never started";
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(bench.ProgramLog().find(" INFO  Cancel button pressed\r\n"), std::string::npos);
}

// The facade's download launcher, as start-up installs it.
TEST(DownloadLauncher, TheFacadeRunsTheInstalledDialog) {
    testsupport::EnsureQtApp();
    SimulatedLink link;
    TransferBench bench("Serial Port=3");
    quelvin::TMerlo2Object facade(bench.Settings());
    link.Device.State().Readings = m2sim::GenerateReadings(20);
    for (size_t i = 0; i < 8; ++i) link.Device.State().Pages[0][i] = static_cast<uint8_t>("SMITH, A"[i]);
    quelvin::M2NotificationRouter().SetPump([] { QCoreApplication::processEvents(); });
    {
        auto dialog = quelvin::InstallDownloadDialog(facade, bench.Services());
        EXPECT_EQ(facade.ShowDownloadDialog(), 1);
        EXPECT_EQ(dialog->GetReadings().size(), 20u);
        EXPECT_EQ(facade.GetPatientName().substr(0, 8), "SMITH, A");
        EXPECT_EQ(facade.GetPatientName(), dialog->GetPatientName());
        EXPECT_EQ(facade.GetPatientID(), dialog->GetPatientID());
    }
    EXPECT_EQ(facade.ShowDownloadDialog(), 0) << "the launcher went with the dialog";
    EXPECT_EQ(facade.GetPatientName(), "");
}

}  // namespace
