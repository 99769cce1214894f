// The older model's download dialog on the offscreen platform with the shipped language library: the form
// loads and is localised, "Extra Info Enabled" shows the list and its 120 pixels and keeps the dialog open
// after the run until a button or Escape, and the link runs the dialog the installer set (the simulated
// monitor behind the link, in virtual time).

#include "tests/monitor/KbLinkFixture.h"
#include "tests/monitor/support/TransferBench.h"

#include "core/runtime/ResourceDLL.h"
#include "monitor/dialogs/DlgDownloadKestrelbox.h"
#include "monitor/dialogs/TransferBoxes.h"
#include "platform/MessageBoxes.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"

#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

using monitortest::TransferBench;
using quelvin::TdlgDownloadKestrelbox;

// QtAppFirst is listed first, so it is constructed before KbLinkFixture and destroyed after it.
class KbDialog : public testsupport::QtAppFirst, public monitortest::KbLinkFixture {
protected:
    void SetUp() override {
        KbLinkFixture::SetUp();
        ASSERT_TRUE(Settings.SelectConfig("Clinic"));
        Settings.SetSerialPort(kMonitorPort);
        library = quelvin::LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        // The link calls Pump while it waits in virtual time; processing events there keeps the
        // dialog responsive during the transfer.
        Pump = [] { QCoreApplication::processEvents(); };
        Readings(25);
    }
    void TearDown() override {
        // Pump is cleared before the dialog is destroyed, because a Pump that captures `this` may
        // otherwise still reach the dialog.
        Pump = {};
        dialog.reset();
        library.reset();
        KbLinkFixture::TearDown();
    }
    // Transfer texts come from the loaded library and boxes go through the program's message-box
    // path, so the localised strings are what the tests see.
    quelvin::TransferServices Services() {
        quelvin::TransferServices services = bench.Services();
        services.Text = [](int number) { return quelvin::GetResourceString(number); };
        services.Boxes = quelvin::ProgramTransferBoxes();
        return services;
    }
    template <typename T>
    T* Find(const char* name) {
        return dialog->findChild<T*>(name);
    }

    TransferBench bench{Settings};
    std::unique_ptr<quelvin::TResourceDLL> library;
    std::unique_ptr<TdlgDownloadKestrelbox> dialog;
};

TEST_F(KbDialog, TheFormLoadsAndIsLocalised) {
    ASSERT_NE(library, nullptr);
    dialog = std::make_unique<TdlgDownloadKestrelbox>(Services(), Link);
    EXPECT_EQ(dialog->objectName(), "dlgDownloadKestrelbox");
    for (const char* name : {"ProgressBar", "pnlButtons", "btAbort", "btCancel", "memoLog", "Timer"})
        EXPECT_NE(dialog->findChild<QObject*>(name), nullptr) << name;
    for (const char* name : {"memoLog", "ProgressBar"})
        EXPECT_TRUE(dialog->findChild<QObject*>(name)->property("setByCode").toBool()) << name;
    EXPECT_EQ(quelvin::ToCp1252(dialog->windowTitle()), library->GetCaption("dlgDownloadKestrelbox"));
    EXPECT_EQ(quelvin::ToCp1252(Find<QPushButton>("btAbort")->text()), library->GetCaption("btAbort"));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(KbDialog, ExtraInfoShowsTheListAndKeepsTheDialogOpenUntilAButtonOrEscape) {
    struct Case {
        const char* name;
        bool extraInfo;
        bool escape;  // close with Escape, else with Abort
    };
    const Case cases[] = {{"closes itself", false, false},
                          {"open until Abort", true, false},
                          {"open until Escape", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings.SetExtraInfoEnabled(c.extraInfo);
        dialog = std::make_unique<TdlgDownloadKestrelbox>(Services(), Link);
        bool openAfterRun = false;
        int height = 0;
        bool memoShown = false;
        std::string caption;
        QTimer watch;
        watch.setInterval(0);
        // The watch fires on every pass of the loop. While the dialog is up it records the height
        // and whether the list is shown; once the run has stopped with a nonzero result code it
        // stops, notes whether the dialog stayed open and its title, and then closes an open
        // dialog with reject or Abort.
        QObject::connect(&watch, &QTimer::timeout, dialog.get(), [&] {
            if (dialog->isVisible()) {
                height = dialog->height();
                memoShown = Find<QPlainTextEdit>("memoLog")->isVisible();
            }
            if (dialog->Running() || dialog->Logic().ResultCode() == 0) return;
            watch.stop();
            openAfterRun = dialog->isVisible();
            caption = quelvin::ToCp1252(dialog->windowTitle());
            if (!dialog->isVisible()) return;
            if (c.escape) {
                dialog->reject();
            } else {
                Find<QPushButton>("btAbort")->click();
            }
        });
        watch.start();
        // Every case ends in 1. The height is 83, or 83 + 120 = 203 with the list, the progress
        // bar's maximum is 4, and the port is released (port 0) afterwards.
        EXPECT_EQ(dialog->Execute(), 1);
        EXPECT_EQ(openAfterRun, c.extraInfo);
        EXPECT_EQ(height, c.extraInfo ? 83 + 120 : 83);
        EXPECT_EQ(memoShown, c.extraInfo);
        if (c.extraInfo) {
            EXPECT_EQ(caption, quelvin::GetResourceString(11));
            EXPECT_FALSE(Find<QPlainTextEdit>("memoLog")->toPlainText().isEmpty());
        }
        EXPECT_EQ(Find<QProgressBar>("ProgressBar")->maximum(), 4);
        EXPECT_EQ(Link.GetReadingCount(), 25);
        EXPECT_EQ(Link.CurrentPort(), 0);
    }
}

TEST_F(KbDialog, AbortDuringTheTransferClosesWithThree) {
    dialog = std::make_unique<TdlgDownloadKestrelbox>(Services(), Link);
    // Abort is clicked once progress reaches 2; the Aborted check keeps later pump calls from
    // clicking again. Execute then returns 3 and the download result stays 0.
    Pump = [this] {
        QCoreApplication::processEvents();
        if (dialog->Logic().Display().Progress() == 2 && !dialog->Logic().Aborted())
            Find<QPushButton>("btAbort")->click();
    };
    EXPECT_EQ(dialog->Execute(), 3);
    EXPECT_EQ(dialog->Logic().DownloadResult(), 0);
}

// The link object's download launcher, as start-up installs it; it goes with the dialog.
TEST_F(KbDialog, TheLinkRunsTheInstalledDownloadDialog) {
    {
        // The launcher works only while `installed` is alive; after the block it returns 0.
        auto installed = quelvin::InstallDownloadDialogKestrelbox(Link, Services());
        EXPECT_EQ(Link.ShowDownloadDialog(), 1);
        EXPECT_EQ(Link.GetReadingCount(), 25);
    }
    EXPECT_EQ(Link.ShowDownloadDialog(), 0);
}

}  // namespace
