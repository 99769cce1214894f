// The shared message boxes, as real windows on the offscreen platform and through the test seam.
#include "platform/MessageBoxes.h"
#include "platform/ResourceLoader.h"

#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

#include <functional>

using namespace quelvin;

namespace {

// Runs `act` on the box once it is shown modally.
void WhenShown(std::function<void(TdlgYesNo*)> act) {
    // The box-showing calls block in a modal loop, so a parentless timer polls every 5 ms and must
    // be armed before that call. On finding a TdlgYesNo it stops, schedules its own deletion and
    // runs act once. If no such box appears, it keeps polling.
    auto* timer = new QTimer();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* box = qobject_cast<TdlgYesNo*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(box);
        }
    });
    timer->start();
}

// SetUp counts after-message hook calls. TearDown clears the hook and the responder, since both
// may capture this fixture or test locals that go away.
struct Boxes : ::testing::Test {
    void SetUp() override {
        testsupport::EnsureQtApp();
        hooks = 0;
        SetAfterMessageHook([this] { ++hooks; });
    }
    void TearDown() override {
        SetAfterMessageHook({});
        SetMessageResponder({});
    }
    int hooks = 0;
};

}  // namespace

TEST_F(Boxes, AskYesNoAnswersSixSevenAndTwo) {
    auto dll = LoadResourceDLL(std::string(TEST_LANG_DIR) + "/lang-good/uitext.dll");
    QStringList seen;
    WhenShown([&](TdlgYesNo* box) {
        for (auto* b : box->Buttons()) seen << b->text();
        box->Buttons()[0]->click();
    });
    // The first button gives 6, the second 7, and both Escape and closing the window give 2. Four
    // boxes give four hook calls.
    EXPECT_EQ(AskYesNo("Title", "Sure?"), 6);
    EXPECT_EQ(seen, (QStringList{"Yes", "No"}));
    WhenShown([](TdlgYesNo* box) { box->Buttons()[1]->click(); });
    EXPECT_EQ(AskYesNo("Title", "Sure?"), 7);
    WhenShown([](TdlgYesNo* box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
    });
    EXPECT_EQ(AskYesNo("Title", "Sure?"), 2);
    WhenShown([](TdlgYesNo* box) { box->close(); });
    EXPECT_EQ(AskYesNo("Title", "Sure?"), 2);
    EXPECT_EQ(hooks, 4);
}

TEST_F(Boxes, TextShownAsWrittenAndBlankTitle) {
    auto dll = LoadResourceDLL(std::string(TEST_LANG_DIR) + "/lang-good/uitext.dll");
    const std::string text = GetResourceString(5);  // "Percent 100% <b>bold</b>"
    for (int kind = 0; kind < 2; ++kind) {
        QString shown;
        QString title;
        QStringList buttons;
        WhenShown([&](TdlgYesNo* box) {
            shown = box->MessageText();
            title = box->windowTitle();
            for (auto* b : box->Buttons()) buttons << b->text();
            box->Buttons()[0]->click();
        });
        // A warning and an information box behave alike: text containing '%' and tags is shown as
        // written, a blank title becomes a single space, there is one OK button, and the result is
        // 1.
        const int result = kind == 0 ? ShowWarning("", text) : ShowInformation("", text);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(shown, "Percent 100% <b>bold</b>");
        EXPECT_EQ(title, " ");
        EXPECT_EQ(buttons, QStringList{"OK"});
    }
    EXPECT_EQ(hooks, 2);
}

TEST_F(Boxes, WithoutALibraryButtonsAreEmptyAndEscapeGivesTwo) {
    // Requires that no library is loaded; the handles in earlier tests are released at their scope
    // ends. Without one, the button has empty text and reject gives 2.
    ASSERT_EQ(ResourceObject, nullptr);
    QStringList buttons;
    WhenShown([&](TdlgYesNo* box) {
        for (auto* b : box->Buttons()) buttons << b->text();
        box->reject();
    });
    EXPECT_EQ(ShowInformation("x", "y"), 2);
    EXPECT_EQ(buttons, QStringList{""});
}

TEST_F(Boxes, ResponderAnswersWithoutAWindowAndTheHookStillRuns) {
    MessageRequest got;
    SetMessageResponder([&](const MessageRequest& r) {
        got = r;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        return 7;
    });
    // With a responder set, no window opens, yet the hook still runs once. The caption is blanked
    // to " ", the text arrives as the UTF-8 QString below, and both buttons are empty because no
    // library is loaded.
    EXPECT_EQ(AskYesNo("", "50% \xe9t\xe9"), 7);
    EXPECT_EQ(got.Kind, MessageKind::Confirmation);
    EXPECT_EQ(got.Caption, " ");
    EXPECT_EQ(got.Text, QString::fromUtf8("50% \xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(got.Buttons, (QStringList{"", ""}));
    EXPECT_EQ(hooks, 1);
}
