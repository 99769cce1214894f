// Once a termination signal has been handled, the login's dialogs count as cancelled without showing: the
// handling closed what was open at that moment, and a prompt shown after it would wait for ever. A program
// of its own, since the signal stays received for the rest of the process.
#include "platform/TerminationSignals.h"
#include "ui/login/UserCommands.h"

#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <csignal>

namespace {

TEST(LoginAfterSignal, DialogsCountAsCancelledWithoutShowing) {
    testsupport::EnsureQtApp();
    quelvin::TerminationSignals termination;
    ASSERT_TRUE(termination.Install());
    int handled = 0;
    QObject::connect(&termination, &quelvin::TerminationSignals::terminationRequested,
                     [&handled](int) { ++handled; });
    ASSERT_FALSE(quelvin::TerminationSignals::Received());
    ASSERT_EQ(::raise(SIGTERM), 0);
    for (int i = 0; i < 1000 && handled == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    ASSERT_EQ(handled, 1);
    EXPECT_TRUE(quelvin::TerminationSignals::Received());

    // A dialog that did come up would be closed with 2 and recorded, so the test fails instead of hanging.
    int shown = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++shown;
            modal->done(2);
        }
    });
    closer.start(5);
    const quelvin::LoginDialogs dialogs = quelvin::ProgramLoginDialogs();
    std::string name = "before";
    bool mustChange = false;
    EXPECT_EQ(dialogs.Prompt(name, mustChange, 35, 0), quelvin::LoginLevel::None);
    EXPECT_EQ(name, "before");
    EXPECT_EQ(dialogs.ChangePassword("admin"), quelvin::kPasswordChangeCancelled);
    EXPECT_EQ(shown, 0);
}

}  // namespace
