// The main window's captions with the shipped language library, shown on the offscreen platform: each toolbar
// button's caption under its picture, whole, with the library's hint; every disabled button in a picture of
// its own that greys all of it; menu items that name the dialogs they open, each with a mnemonic of its own.
#include "MainWindowFixture.h"

#include "platform/Localizer.h"

#include "support/WholeLabels.h"

#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

#include <cstdlib>
#include <set>
#include <string>

namespace {

using namespace quelvin;
using mainwintest::MainWindowTest;

QImage Picture(const QIcon& icon, QIcon::Mode mode) {
    return icon.pixmap(QSize(32, 32), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether the disabled picture is grey all over and changes every stroke of the picture (every opaque pixel
// darker than a light grey), so that no part of it still looks live; `why` names the first pixel that is not.
bool GreysEveryStroke(const QImage& normal, const QImage& disabled, std::string& why) {
    if (normal.size() != disabled.size()) {
        why = "the pictures differ in size";
        return false;
    }
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x) {
            const QRgb before = normal.pixel(x, y);
            const QRgb after = disabled.pixel(x, y);
            const std::string at = " at " + std::to_string(x) + "," + std::to_string(y);
            if (qAlpha(after) > 0 &&
                (std::abs(qRed(after) - qGreen(after)) > 8 || std::abs(qGreen(after) - qBlue(after)) > 8)) {
                why = "a coloured pixel" + at;
                return false;
            }
            if (qAlpha(before) > 128 && qGray(before) < 200 && before == after) {
                why = "a stroke left as it was" + at;
                return false;
            }
        }
    return true;
}

class CaptionsTest : public MainWindowTest {
protected:
    CaptionsTest() {
        window->resize(1280, 1024);
        window->show();
        QApplication::processEvents();
    }
    QToolButton* Button(QAction* action) const {
        return qobject_cast<QToolButton*>(window->Form().SpeedBar1->widgetForAction(action));
    }
};

TEST_F(CaptionsTest, CaptionsStandWholeUnderThePicturesWithTheLibrarysHints) {
    int shown = 0;
    for (QAction* action : window->Form().SpeedBar1->actions()) {
        if (!action->isVisible()) continue;
        const std::string name = action->objectName().toStdString();
        SCOPED_TRACE(name);
        QToolButton* button = Button(action);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_EQ(action->text(), GetLineQ(*library, name, 0));
        EXPECT_FALSE(action->text().isEmpty());
        EXPECT_EQ(action->toolTip(), GetLineQ(*library, name, 1));
        EXPECT_FALSE(action->icon().isNull());
        // The caption and the picture both fit: the button is as large as it needs, at least 66 x 62.
        EXPECT_GE(button->width(), std::max(66, button->sizeHint().width()));
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(action->text()));
        EXPECT_EQ(button->height(), 62);
        EXPECT_LE(button->sizeHint().height(), 62);
        ++shown;
    }
    EXPECT_EQ(shown, 9);
    if (const char* keep = std::getenv("QUELVIN_TOOLBAR_PNG"))
        window->Form().SpeedBar1->grab().toImage().save(QString::fromLocal8Bit(keep));
}

// Without a study the four report buttons are disabled, and with the older monitor model Program Study: each
// shows a picture that greys all of its own.
TEST_F(CaptionsTest, EveryDisabledButtonShowsAGreyedPicture) {
    ConfigFile().SetDevice(1);
    window->MonitorCommands().UpdateMonitorButtons();
    window->EnableStudyCommands(false);
    int disabled = 0;
    for (QAction* action : window->Form().SpeedBar1->actions()) {
        if (!action->isVisible() || action->isEnabled()) continue;
        SCOPED_TRACE(action->objectName().toStdString());
        std::string why;
        EXPECT_TRUE(GreysEveryStroke(Picture(action->icon(), QIcon::Normal),
                                     Picture(action->icon(), QIcon::Disabled), why))
            << why;
        ++disabled;
    }
    EXPECT_EQ(disabled, 5);
}

// Settings > "Configuration Profiles..." opens the profile chooser and "Diagnostics..." the diagnostics
// settings: each caption is its dialog's caption with the dots of a command that opens a dialog.
TEST_F(CaptionsTest, SettingsItemsNameTheDialogsTheyOpen) {
    const auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
    EXPECT_EQ(plain(window->Form().miConfigPreferences->text()),
              GetLineQ(*library, "dlgSelectConfig", 0) + "...");
    EXPECT_EQ(plain(window->Form().miAppSettings->text()), GetLineQ(*library, "dlgAppSettings", 0) + "...");
}

// Every page of the window, shown at a clinic's screen size with the library's captions: each label is wide
// and tall enough for its text and clear of the edits beside it.
TEST_F(CaptionsTest, EveryPagesLabelsStandWhole) {
    window->ShowStartPicture(false);
    for (QTabWidget* pages : {window->Form().PageControl, window->Form().pageGraphControls}) {
        for (int page = 0; page < pages->count(); ++page) {
            if (!pages->isTabVisible(page)) continue;
            pages->setCurrentIndex(page);
            QApplication::processEvents();
            SCOPED_TRACE(pages->widget(page)->objectName().toStdString());
            for (const std::string& cut : testsupport::CutLabels(*window)) ADD_FAILURE() << cut;
        }
    }
}

// Alt and a letter reach one item: within each menu the items' mnemonics differ.
TEST_F(CaptionsTest, EachMenuItemHasAMnemonicOfItsOwn) {
    for (QMenu* menu : window->Form().MainMenu->findChildren<QMenu*>()) {
        std::set<QChar> letters;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            const QString text = action->text();
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            if (at < 0 || at + 1 >= text.size()) continue;
            EXPECT_TRUE(letters.insert(text.at(at + 1).toLower()).second)
                << menu->objectName().toStdString() << ": " << text.toStdString();
        }
    }
}

}  // namespace
