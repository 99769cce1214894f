// The profile chooser on the offscreen platform, localised with the shipped language library, on settings
// files written here; its hooks and the message boxes answered by recorders.
#include "ui/profiles/DlgSelectConfig.h"
#include "ui/profiles/FrameSelectConfig.h"

#include "ui_DlgSelectConfig.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "platform/MessageBoxes.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"

#include "support/KeyInput.h"
#include "support/QtApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace quelvin;
using testsupport::PressKey;
using testsupport::TypeText;

// Bases are constructed in declaration order, so `QtAppFirst` exists before `::testing::Test` and
// every member widget.
class SelectConfigDialogTest : public testsupport::QtAppFirst, public ::testing::Test {
protected:
    SelectConfigDialogTest() {
        library = LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        // Every message box is recorded as "caption|text" in CP1252 and answered with `answer`.
        // The delete test shows 7 declining and 6 going ahead.
        SetMessageResponder([this](const MessageRequest& box) {
            boxes.push_back(ToCp1252(box.Caption) + "|" + ToCp1252(box.Text));
            return answer;
        });
        // These are the same three profiles the model test uses, with "Ward 3" remembered.
        dir.write("quelcfg32.ini",
                  "[Defaults]\r\nPrevious Config=Ward 3\r\n[Config Default]\r\nDevice=3\r\n"
                  "[Config Ward 3]\r\nDevice=3\r\n[Config Clinic]\r\nDevice=4\r\n");
        config.Open(dir.file("quelcfg32.ini"));
        config.SelectConfig("Ward 3");
        ProfileChooserHooks hooks;
        hooks.FirstRunSetup = [this] { setups.push_back(config.CurrentConfig()); };
        // The settings hook records the current profile. With `settingsLoop` set it spins a nested
        // loop for 30 ms, so events queued by a click are delivered inside it.
        hooks.EditSettings = [this] {
            edits.push_back(config.CurrentConfig());
            if (settingsLoop) {  // as the modal settings dialog runs its own loop
                QEventLoop loop;
                QTimer::singleShot(30, &loop, &QEventLoop::quit);
                loop.exec();
            }
        };
        // `applied` stays empty unless the dialog hands colours over, which the close-box test
        // relies on.
        hooks.ApplyGraphColors = [this](const TGraphColors& colors) { applied = colors; };
        dialog = std::make_unique<TdlgSelectConfig>(config, std::move(hooks));
    }
    // The dialog holds hooks that capture `this`, so it is destroyed first. Next the responder is
    // cleared so no later box reaches this fixture, and then the library is released.
    ~SelectConfigDialogTest() override {
        dialog.reset();
        SetMessageResponder({});
        library.reset();
    }

    QListWidget* List() { return dialog->Frame().lbConfigNames(); }
    QPushButton* Button(const char* name) { return dialog->findChild<QPushButton*>(name); }
    // Shown and active, as the user sees it, with the list filled.
    void Show() {
        dialog->LoadNames();
        dialog->show();
        dialog->activateWindow();
        testsupport::Settle();
    }
    // The in-place editor of the row, while it is open.
    QLineEdit* Editor(int row) {
        // The editor is the index widget of the row's cell; this returns null while no edit is
        // open.
        return qobject_cast<QLineEdit*>(List()->indexWidget(List()->model()->index(row, 0)));
    }
    // A zero-delay timer queues `inside` to run within `Execute`'s modal loop. The tests expect 1
    // from OK or Escape and 2 from the close box.
    int RunWith(std::function<void()> inside) {
        QTimer::singleShot(0, dialog.get(), std::move(inside));
        return dialog->Execute();
    }

    testsupport::TempDir dir;
    std::unique_ptr<TResourceDLL> library;
    TConfigFile config;
    std::unique_ptr<TdlgSelectConfig> dialog;
    std::vector<std::string> boxes;
    int answer = 6;
    std::vector<std::string> setups;
    std::vector<std::string> edits;
    bool settingsLoop = false;
    std::optional<TGraphColors> applied;
};

TEST_F(SelectConfigDialogTest, NewEditsInPlaceAndTheEditorDropsWhatBreaksTheFile) {
    Show();
    EXPECT_EQ(List()->currentItem()->text(), "Ward 3");
    Button("btNewConfig")->click();
    testsupport::Settle();
    // The new item is appended as row 3, after the three profiles.
    QLineEdit* editor = Editor(3);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    TypeText("ab");
    PressKey('[', "[");
    EXPECT_EQ(editor->text(), "ab");
    editor->insert("c]d=e");  // as a paste arrives
    EXPECT_EQ(editor->text(), "abcde");
    EXPECT_EQ(config.CurrentConfig(), "Ward 3") << "the item being made changes nothing yet";
    // Return commits the name: it becomes current and remembered, and setup runs once.
    PressKey(Qt::Key_Return);
    EXPECT_EQ(Editor(3), nullptr);
    EXPECT_EQ(List()->item(3)->text(), "abcde");
    EXPECT_EQ(config.CurrentConfig(), "abcde");
    EXPECT_EQ(config.GetPreviousConfig(), "abcde");
    EXPECT_EQ(setups, (std::vector<std::string>{"abcde"}));
}

TEST_F(SelectConfigDialogTest, AnAbandonedNewNameBecomesTheBlankProfileName) {
    Show();
    Button("btNewConfig")->click();
    testsupport::Settle();
    ASSERT_NE(Editor(3), nullptr);
    Editor(3)->setFocus();
    TypeText("x");
    // Escape abandons the edit, and the item's empty text then goes through the name rule to get
    // the blank name.
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible()) << "the editor takes the Escape";
    // Text 190 ("Default") is taken by the first profile.
    EXPECT_EQ(List()->item(3)->text(), "Default 1");
    EXPECT_EQ(config.CurrentConfig(), "Default 1");
    EXPECT_EQ(config.GetPreviousConfig(), "Default 1");
    EXPECT_EQ(setups.size(), 1u);
}

// Leaving the editor for another control ends the edit as Enter does; a rename of an existing item abandoned
// with Escape keeps its name and its profile.
TEST_F(SelectConfigDialogTest, FocusLossEndsTheEditAndEscapeKeepsAnExistingName) {
    Show();
    Button("btNewConfig")->click();
    testsupport::Settle();
    ASSERT_NE(Editor(3), nullptr);
    Editor(3)->setFocus();
    TypeText("  ");
    // Moving focus to the OK button ends the edit. "  " trims to blank, which becomes "Default 1".
    Button("btOkay")->setFocus();
    testsupport::Settle();
    EXPECT_EQ(Editor(3), nullptr);
    EXPECT_EQ(List()->item(3)->text(), "Default 1");
    EXPECT_EQ(config.CurrentConfig(), "Default 1");
    EXPECT_EQ(setups, (std::vector<std::string>{"Default 1"}));

    List()->setCurrentRow(2);
    List()->setFocus();
    // Row 2 is already current through `setCurrentRow`, so a rename started here concerns
    // "Clinic".
    List()->editItem(List()->item(2));
    testsupport::Settle();
    ASSERT_NE(Editor(2), nullptr);
    TypeText("x");
    // For an existing item, Escape restores "Clinic" and leaves that profile current and
    // remembered.
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(Editor(2), nullptr);
    EXPECT_EQ(List()->item(2)->text(), "Clinic");
    EXPECT_EQ(config.CurrentConfig(), "Clinic");
    EXPECT_EQ(config.GetPreviousConfig(), "Clinic");
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SelectConfigDialogTest, EditOpensTheSettingsAndOkHandsOverTheColours) {
    TGraphColors clinic;
    config.SelectConfig("Clinic");
    config.GetGraphColors(clinic);
    const TGraphColors factory = clinic;
    // Colour 2 is changed on Clinic so that its colours differ from the factory set. Reading them
    // back gives the form the profile stores, which is what the dialog will hand over.
    clinic[2] = 0x123456;
    config.SetGraphColors(clinic);
    config.GetGraphColors(clinic);  // as the profile holds them
    ASSERT_NE(clinic, factory);
    // Starting back on "Ward 3" makes the dialog switch to Clinic itself.
    config.SelectConfig("Ward 3");
    // Selecting row 2 makes Clinic current before Edit opens the settings. OK then returns 1 and
    // passes Clinic's colours to `ApplyGraphColors`.
    EXPECT_EQ(RunWith([this] {
                  List()->setCurrentRow(2);
                  Button("btEditConfig")->click();
                  Button("btOkay")->click();
              }),
              1);
    EXPECT_EQ(edits, (std::vector<std::string>{"Clinic"}));
    ASSERT_TRUE(applied.has_value());
    EXPECT_EQ(*applied, clinic);
}

TEST_F(SelectConfigDialogTest, EscapeIsOkAndTheCloseBoxKeepsTheLastProfile) {
    EXPECT_EQ(RunWith([this] {
                  // Escape sent to the dialog ends it like OK: the result is 1 and the colours are
                  // applied.
                  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                  QApplication::sendEvent(dialog.get(), &escape);
              }),
              1);
    EXPECT_TRUE(applied.has_value());

    applied.reset();
    EXPECT_EQ(RunWith([this] {
                  // After several selections the close box returns 2. It leaves the last selected
                  // profile current and remembered but applies no colours.
                  for (int row : {0, 2, 1, 2}) List()->setCurrentRow(row);
                  dialog->close();
              }),
              2);
    EXPECT_EQ(config.CurrentConfig(), "Clinic");
    EXPECT_EQ(config.GetPreviousConfig(), "Clinic");
    EXPECT_FALSE(applied.has_value());
}

TEST_F(SelectConfigDialogTest, DeleteAsksWithTheCurrentNameAndSelectsTheItemBefore) {
    Show();
    // The declined box still names the current profile, and the list keeps all three items.
    answer = 7;
    Button("btDeleteConfig")->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Ward 3"), std::string::npos) << boxes[0];
    EXPECT_EQ(List()->count(), 3);

    answer = 6;
    Button("btDeleteConfig")->click();
    EXPECT_EQ(List()->count(), 2);
    EXPECT_EQ(List()->currentItem()->text(), "Default");
    EXPECT_EQ(config.CurrentConfig(), "Default");
    // These two deletes empty the list, leaving no current item and no current profile.
    Button("btDeleteConfig")->click();
    Button("btDeleteConfig")->click();
    EXPECT_EQ(List()->count(), 0);
    EXPECT_EQ(List()->currentItem(), nullptr);
    EXPECT_EQ(config.CurrentConfig(), "");
}

TEST_F(SelectConfigDialogTest, ADoubleClickOpensTheSettingsWithoutStartingAnEdit) {
    Show();
    settingsLoop = true;
    const int interval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(1);  // a click's delayed edit would start within the settings' loop
    QWidget* viewport = List()->viewport();
    // The centre of row 1, "Ward 3", which is already the selected row.
    const QPoint at = List()->visualItemRect(List()->item(1)).center();  // "Ward 3", selected
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // The events come in the order a real double-click delivers them. The double-click opens the
    // settings once for "Ward 3", and no in-place editor is left open on the row.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    testsupport::Settle();
    // The interval is restored so later tests see the platform value.
    QApplication::setDoubleClickInterval(interval);
    EXPECT_EQ(edits, (std::vector<std::string>{"Ward 3"}));
    EXPECT_EQ(Editor(1), nullptr);
}

}  // namespace
