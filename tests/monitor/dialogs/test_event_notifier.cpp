// Idle notifications: while no export runs, the socket notifier on the library's event descriptor has
// ProcessEvents deliver a USB arrival (19) and removal (18) to the handler registered with the router, in
// the Qt event loop (offscreen).

#include "tests/monitor/M2LinkFixture.h"

#include "monitor/dialogs/M2EventNotifier.h"

#include "support/QtApp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

using monitortest::M2LinkFixture;
using monitortest::RoutedNote;

class EventNotifier : public M2LinkFixture {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        M2LinkFixture::SetUp();
    }
    // Runs the event loop until `notes` has `count` entries; false when 60 s pass first (a hang guard).
    static bool RunUntil(const std::vector<RoutedNote>& notes, size_t count) {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (notes.size() >= count) loop.quit();
        });
        check.start(1);
        QTimer::singleShot(60000, &loop, [&] { loop.exit(1); });
        return notes.size() >= count || loop.exec() == 0;
    }
};

TEST_F(EventNotifier, AHandlerGetsArrivalThenRemovalWhileIdle) {
    std::vector<RoutedNote> notes;
    const auto handler = Recorder(notes);
    ASSERT_EQ(Init(handler.Token(), 1025), M2_INTERFACE_VERSION);
    int32_t count = -1;
    GetUSBDeviceCount(&count);  // the first USB use starts the watch (an empty list gives 0)
    ASSERT_TRUE(Backend->Watching());

    quelvin::TM2EventNotifier notifier;
    ASSERT_TRUE(notifier.Start());
    Backend->Plug(OtherFtdi(0x01100000));
    ASSERT_TRUE(RunUntil(notes, 1));
    Backend->Unplug(0x01100000);
    ASSERT_TRUE(RunUntil(notes, 2));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].Code, static_cast<uint32_t>(mnUSBArrived));
    EXPECT_EQ(notes[1].Code, static_cast<uint32_t>(mnUSBRemoved));
    EXPECT_EQ(notes[0].Message, 1025u);

    // Stopped, nothing is delivered: the event waits for the next export's wait or ProcessEvents.
    notifier.Stop();
    Backend->Plug(OtherFtdi(0x01100000));
    QCoreApplication::processEvents();
    EXPECT_EQ(notes.size(), 2u);
    EXPECT_EQ(ProcessEvents(), 1);
    EXPECT_EQ(notes.size(), 3u);
}

}  // namespace
