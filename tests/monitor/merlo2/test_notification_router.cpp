// The notification router between the link library's C callbacks and the program's handlers: tokens for
// Init's window, unknown tokens, handlers that throw, and the pump, through the exports in-process.

#include "tests/monitor/M2LinkFixture.h"

#include "core/runtime/Log.h"

#include <stdexcept>

namespace {

using monitortest::M2LinkFixture;
using monitortest::RoutedNote;
using quelvin::M2NotificationRouter;
using quelvin::M2Registration;

class Router : public M2LinkFixture {
protected:
    // Opens the program log in the fixture's directory and installs it, so each test can read back
    // exactly the lines the router writes.
    void SetUp() override {
        M2LinkFixture::SetUp();
        log_ = std::make_unique<quelvin::TLog>(Dir().file("quellog.txt"));
        quelvin::InstallProgramLog(log_.get());
    }
    // Uninstalls the log before the base teardown; log_ is destroyed with the fixture, so the
    // router must not keep a pointer to it past this point.
    void TearDown() override {
        quelvin::InstallProgramLog(nullptr);
        M2LinkFixture::TearDown();
    }
    // Reads the whole log file as bytes, with its \r\n line ends, which the tests below match and
    // count.
    std::string ProgramLog() const { return testsupport::readBytes(Dir().file("quellog.txt")); }
    // A wake-up through the monitor on port 1: it sends mnWakeAttempt (7) and mnWakeupDetected (6).
    bool Wake() {
        if (SetComPort(1) != 1) return false;
        int16_t count = 0;
        const bool woke = WakeUp(&count) == 1;
        // Port 0 is set back whether or not the wake-up worked, so the next wake-up or test starts
        // with no port selected.
        SetComPort(0);
        return woke;
    }

private:
    std::unique_ptr<quelvin::TLog> log_;
};

TEST_F(Router, NotificationsReachTheHandlerOfTheirToken) {
    std::vector<RoutedNote> first, second;
    const auto a = Recorder(first);
    const auto b = Recorder(second);
    // Each registration gets its own nonzero token, and the library only ever sees these numbers.
    EXPECT_NE(a.Token(), 0u);
    EXPECT_NE(a.Token(), b.Token());
    EXPECT_LT(b.Token(), 1000u) << "small integers, not addresses";

    // Init hands the library b's token and message 1025; every notification then carries both, so
    // only b's recorder should see the wake-up.
    ASSERT_EQ(Init(b.Token(), 1025), M2_INTERFACE_VERSION);
    ASSERT_TRUE(Wake());
    EXPECT_TRUE(first.empty());
    ASSERT_FALSE(second.empty());
    // The first note is the first wake attempt: message 1025 as given to Init, code mnWakeAttempt,
    // value 1.
    EXPECT_EQ(second.front().Message, 1025u);
    EXPECT_EQ(second.front().Code, static_cast<uint32_t>(mnWakeAttempt));
    EXPECT_EQ(second.front().Value, 1);
    EXPECT_GT(Pumps, 0) << "the installed pump runs while the library waits";
}

TEST_F(Router, TheHandlersAnswerReachesTheLibrary) {
    std::vector<RoutedNote> notes;
    // This recorder answers M2_ABORT_ANSWER to every notification, and the router passes that back
    // as the callback's return value.
    const auto aborting = Recorder(notes, M2_ABORT_ANSWER);
    ASSERT_EQ(Init(aborting.Token(), 1025), M2_INTERFACE_VERSION);
    EXPECT_FALSE(Wake()) << "the abort answer to the first attempt ends the wake-up";
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front().Code, static_cast<uint32_t>(mnWakeAttempt));
}

TEST_F(Router, AnUnknownOrUnregisteredTokenAnswersZero) {
    auto& router = M2NotificationRouter();
    // No registration has this token, so Notify calls nothing and answers 0.
    EXPECT_EQ(router.Notify(999999, 1025, mnWakeAttempt, 1), 0);
    std::vector<RoutedNote> notes;
    auto gone = Recorder(notes, M2_ABORT_ANSWER);
    const uintptr_t token = gone.Token();
    // Reset drops the registration and leaves its token stale, so the recorder's abort answer can
    // no longer reach the library.
    gone.Reset();
    EXPECT_FALSE(router.IsRegistered(token));
    // Init still accepts the stale token; each notification then finds no handler and is answered
    // 0.
    ASSERT_EQ(Init(token, 1025), M2_INTERFACE_VERSION);
    EXPECT_TRUE(Wake()) << "nobody answers abort under a stale token";
    EXPECT_TRUE(notes.empty());
}

TEST_F(Router, AThrowingHandlerAnswersZeroAndLeavesOneLogLine) {
    int calls = 0;
    // Throws only for mnWakeAttempt and answers 0 otherwise, so the wake-up can continue.
    const M2Registration throwing([&](uint32_t, uint32_t code, int32_t) -> int32_t {
        ++calls;
        if (code == mnWakeAttempt) throw std::runtime_error("handler broke");
        return 0;
    });
    ASSERT_EQ(Init(throwing.Token(), 1025), M2_INTERFACE_VERSION);
    // Called directly: the exception stays inside Notify, which answers 0 and writes a single INFO
    // line with code, value and the exception's text.
    EXPECT_EQ(M2NotificationRouter().Notify(throwing.Token(), 1025, mnWakeAttempt, 1), 0);
    const std::string log = ProgramLog();
    EXPECT_NE(log.find("INFO  Monitor notification 7 (1) for window "), std::string::npos) << log;
    EXPECT_NE(log.find(" failed: handler broke\r\n"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

    EXPECT_TRUE(Wake()) << "the wake-up goes on";
    // More than one call shows the handler stayed registered after it threw.
    EXPECT_GT(calls, 1);
}

TEST_F(Router, AHandlerMayUnregisterItselfWhileItRuns) {
    M2Registration self;
    int calls = 0;
    // Assigned after construction so the lambda, which captures self by reference, resets the very
    // registration that holds it while the router is still inside the call.
    self = M2Registration([&](uint32_t, uint32_t, int32_t) -> int32_t {
        ++calls;
        self.Reset();
        return 0;
    });
    ASSERT_EQ(Init(self.Token(), 1025), M2_INTERFACE_VERSION);
    ASSERT_TRUE(Wake());
    // Only the first notification reaches the handler; the rest of the wake-up finds the token
    // unregistered.
    EXPECT_EQ(calls, 1);
}

TEST_F(Router, ThePumpCallsWhatTheProgramInstalled) {
    auto& router = M2NotificationRouter();
    // An empty function clears the installed pump.
    router.SetPump({});
    ASSERT_TRUE(Wake()) << "no pump installed is fine";
    int pumps = 0;
    // From its third call on the pump throws; the router logs the first failure and keeps calling
    // it, so the count passes 3 while the log holds one line.
    router.SetPump([&] {
        if (++pumps >= 3) throw std::runtime_error("pump broke");
    });
    ASSERT_TRUE(Wake());
    EXPECT_GT(pumps, 3) << "a throwing pump is called again, logged once";
    const std::string log = ProgramLog();
    EXPECT_NE(log.find("Monitor link pump failed: pump broke"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

}  // namespace
