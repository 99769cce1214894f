// The diagnostics dialog on the offscreen platform: it reads both switches from section "Defaults" each time
// it shows, OK writes both there in one commit, Cancel and Escape write nothing.
#include "ui/settings/DlgAppSettings.h"

#include "core/ini/IniDocument.h"
#include "core/ini/IniFile.h"
#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "platform/Localizer.h"
#include "platform/ResourceLoader.h"

#include "support/QtApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <memory>
#include <string>

namespace {

using quelvin::TdlgAppSettings;

// Three passes of the event loop let posted show, layout and focus events arrive before the test
// reads any widget.
void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class AppSettingsTest : public testsupport::QtAppFirst, public ::testing::Test {
protected:
    AppSettingsTest() {
        library = quelvin::LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        // "Log Enabled" is 1 in Defaults and 0 in the profile, so a checked box proves that the
        // dialog reads Defaults. "Extra Info Enabled" exists only in Defaults.
        dir.write(
            "quelcfg32.ini",
            "[Defaults]\r\nLog Enabled=1\r\nExtra Info Enabled=0\r\n[Config Clinic]\r\nLog Enabled=0\r\n");
        // The dialog works on the shared settings object, so the test opens its own file there and
        // selects the profile before any dialog is built.
        quelvin::ConfigFile().Open(dir.file("quelcfg32.ini"));
        quelvin::ConfigFile().SelectConfig("Clinic");
    }
    ~AppSettingsTest() override {
        // The help system may point at a local object of one test, and that object is gone by now.
        quelvin::HelpSystem = nullptr;
        // Reopening on another file means later tests do not read or write this test's file
        // through the shared settings.
        quelvin::ConfigFile().Open(dir.file("other.ini"));
    }

    std::string Bytes() const { return testsupport::readBytes(dir.file("quelcfg32.ini")); }
    // Counts the commits of the settings document. The difference across OK shows how many writes
    // the dialog made.
    uint64_t Commits() { return quelvin::ConfigFile().the_file().Document().DocumentCounters().Commits; }
    static QCheckBox* Box(QWidget* dialog, const char* name) { return dialog->findChild<QCheckBox*>(name); }

    testsupport::TempDir dir;
    std::unique_ptr<quelvin::TResourceDLL> library;
};

TEST_F(AppSettingsTest, OkWritesBothSwitchesInDefaultsInOneCommit) {
    TdlgAppSettings dialog(quelvin::ConfigFile());
    dialog.show();
    Settle();
    EXPECT_EQ(dialog.windowTitle(), quelvin::GetLineQ(*library, "dlgAppSettings", 0));
    EXPECT_EQ(Box(&dialog, "cbLogEnabled")->text(), quelvin::GetLineQ(*library, "cbLogEnabled", 0));
    EXPECT_TRUE(Box(&dialog, "cbLogEnabled")->isChecked()) << "read from Defaults, not from the profile";
    EXPECT_FALSE(Box(&dialog, "cbExtraInfoEnabled")->isChecked());

    Box(&dialog, "cbLogEnabled")->click();
    Box(&dialog, "cbExtraInfoEnabled")->click();
    // Taken after the clicks, so that only the writes made by OK are counted.
    const uint64_t commits = Commits();
    dialog.findChild<QPushButton*>("btOkay")->click();
    // The dialog's own results are 1 for OK and 2 for Cancel or Escape.
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(Commits(), commits + 1);
    quelvin::TIniFile file(dir.file("quelcfg32.ini"));
    EXPECT_FALSE(file.ReadBool("Defaults", "Log Enabled", true));
    EXPECT_TRUE(file.ReadBool("Defaults", "Extra Info Enabled", false));
    EXPECT_FALSE(file.ReadBool("Config Clinic", "Log Enabled", true)) << "the profile's copy is left alone";
    EXPECT_FALSE(file.ValueExists("Config Clinic", "Extra Info Enabled"));
}

TEST_F(AppSettingsTest, CancelAndEscapeWriteNothingAndShowingReadsAgain) {
    // The raw bytes are taken before showing, so any write, even of unchanged values, would show
    // up.
    const std::string before = Bytes();
    TdlgAppSettings dialog(quelvin::ConfigFile());
    dialog.show();
    Settle();
    Box(&dialog, "cbLogEnabled")->click();
    dialog.findChild<QPushButton*>("btCancel")->click();
    EXPECT_EQ(dialog.result(), 2);

    // Shown again after Cancel, the box must drop the unsaved click and read the stored value
    // again.
    dialog.show();
    // Made the active window so that the Escape key is handled as it would be in a focused dialog.
    QApplication::setActiveWindow(&dialog);
    Settle();
    EXPECT_TRUE(Box(&dialog, "cbLogEnabled")->isChecked()) << "showing again reads the stored switch";
    Box(&dialog, "cbExtraInfoEnabled")->click();
    Box(&dialog, "cbExtraInfoEnabled")->setFocus();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape is sent to the focused box, not to the dialog, so the dialog must act on it as the
    // key event passes up.
    QApplication::sendEvent(Box(&dialog, "cbExtraInfoEnabled"), &escape);
    Settle();
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Bytes(), before);
}

// The program's entry: the help topic is set before the dialog shows, Escape gives 2.
TEST_F(AppSettingsTest, ShowAppSettingsSetsItsHelpTopic) {
    std::vector<std::string> opened;
    // The callback records each topic that is opened instead of showing help.
    quelvin::THelpSystem help("help.chm",
                              [&](const std::string&, const std::string& topic) { opened.push_back(topic); });
    quelvin::HelpSystem = &help;
    std::string topicWhileShown;
    // ShowAppSettings blocks in its modal loop, so a zero-delay timer acts from inside that loop.
    // It reads the topic while the dialog shows, presses Help and closes the dialog.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TdlgAppSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        topicWhileShown = help.Topic();
        dialog->findChild<QPushButton*>("btHelp")->click();
        dialog->reject();
    });
    EXPECT_EQ(quelvin::ShowAppSettings(), 2);
    EXPECT_EQ(topicWhileShown, "Topics\\7._Configuring_Quelvin_Pro_v3\\9._Using_diagnostics.htm");
    // Help opened exactly once, with the topic that was set while the dialog showed.
    EXPECT_EQ(opened, std::vector<std::string>{topicWhileShown});
}

}  // namespace
