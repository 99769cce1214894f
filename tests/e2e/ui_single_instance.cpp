// Across two processes: this test holds the first instance's lock and server, the real program started
// as a second instance sends "raise" and ends without a log.
#include "ProgramHarness.h"

#include "platform/SingleInstance.h"

#include "support/QtApp.h"
#include "support/Scoped.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using e2e::ProgramFolder;

TEST(SingleInstanceAcrossProcesses, TheFirstReceivesRaise) {
    ProgramFolder folder;
    folder.WriteConfig("");
    testsupport::EnvVar runtime("XDG_RUNTIME_DIR", folder.RuntimeDir());
    testsupport::EnsureQtApp();

    quelvin::SingleInstance first(QStringLiteral("QuelvinPro"));
    ASSERT_EQ(quelvin::SingleInstance::Role::First, first.Claim());
    int raised = 0;
    QObject::connect(&first, &quelvin::SingleInstance::raiseRequested, [&] { ++raised; });

    auto second = folder.Start({});
    int status = 0;
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    while (clock.elapsed() < 20000 && !(ended && raised > 0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!ended) ended = second->TryReap(status);
    }
    EXPECT_EQ(1, raised);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::filesystem::exists(folder.LogPath()));
}
