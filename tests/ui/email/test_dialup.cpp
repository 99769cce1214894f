// The dial-up steps of the e-mail against a mock NetworkManager on a private bus
// (support/MockNetworkManager.h): which profile is dialled (the stored one, else the first phonebook entry),
// none without entries, no dial when the profile is already active, a dial that fails with its reason, and no
// state within the wait, on a clock of the test's own. Every step's log line is checked whole.
#include "ui/email/DialUp.h"

#include "core/runtime/Log.h"
#include "platform/UserRegistry.h"

#include "support/LogMessages.h"
#include "support/MockNetworkManager.h"
#include "support/QtApp.h"
#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::MockNetworkManager;
using testsupport::MockSetup;
using testsupport::PrivateBus;

const std::string kConnecting = "RAS async event - state: 1 error: 1  msg: No reason given.";
const std::string kConnected = "RAS async event - state: 8192 error: 1  msg: No reason given.";

class DialUpTest : public testsupport::QtAppFirst, public ::testing::Test {
protected:
    DialUpTest() : config("XDG_CONFIG_HOME", ConfigFolder()), log(dir.file("quellog.txt")) {
        quelvin::InstallProgramLog(&log);
    }
    ~DialUpTest() override {
        // The user's registry file stays the same for the whole process (Qt keeps the first configuration
        // folder): no profile is left for the tests after this one.
        StoreProfile("");
        quelvin::InstallProgramLog(nullptr);
    }

    std::string ConfigFolder() const {
        std::filesystem::create_directories(dir.file("config"));
        return dir.file("config");
    }
    // The profile in the user's registry; none for an empty name.
    static void StoreProfile(const std::string& name) {
        quelvin::TUserRegistry registry;
        ASSERT_TRUE(registry.OpenKey("RemoteAccess", true));
        if (name.empty()) {
            registry.DeleteValue("InternetProfile");
        } else {
            registry.WriteString("InternetProfile", name);
        }
    }
    std::unique_ptr<MockNetworkManager> StartMock(const MockSetup& setup) const {
        return std::make_unique<MockNetworkManager>(NETWORKMANAGER_MOCK, dir.path().string(), setup);
    }
    std::vector<std::string> LogLines() const { return testsupport::LogMessages(dir.file("quellog.txt")); }
    void ClearLog() const { std::filesystem::remove(dir.file("quellog.txt")); }

    testsupport::TempDir dir;
    testsupport::EnvVar config;
    quelvin::TLog log;
};

// Which profile, and whether it is dialled at all; the mock's dial connects.
TEST_F(DialUpTest, TheProfileToDialAndWhetherToDial) {
    const std::vector<testsupport::MockProfile> phonebook = {
        {"Office LAN", "802-3-ethernet"}, {"Clinic GSM", "gsm"}, {"Clinic DSL", "pppoe"}};
    const struct {
        const char* Name;
        std::string Stored;
        std::vector<testsupport::MockProfile> Connections;
        std::vector<testsupport::MockActive> Active;
        bool Result;
        std::vector<std::string> Log;
        std::vector<std::string> Dialled;
    } cases[] = {
        {"the stored profile",
         "Clinic DSL",
         phonebook,
         {{"Clinic GSM", 2}},
         true,
         {"Attempting dial-up.", "Default service found: Clinic DSL", "Dialing Clinic DSL", kConnecting,
          kConnected},
         {"Clinic DSL"}},
        {"the first entry without a stored profile",
         "",
         phonebook,
         {{"Office LAN", 2}},
         true,
         {"Attempting dial-up.", "Entry found: Clinic GSM", "Dialing Clinic GSM", kConnecting, kConnected},
         {"Clinic GSM"}},
        {"no entries",
         "",
         {{"Office LAN", "802-3-ethernet"}, {"Waiting room", "802-11-wireless"}, {"Head office", "vpn"}},
         {},
         false,
         {"Attempting dial-up.", "No dial-up services."},
         {}},
        {"the stored profile already active, named in other case",
         "CLINIC DSL",
         phonebook,
         {{"Clinic DSL", 2}},
         true,
         {"Attempting dial-up.", "Default service found: CLINIC DSL", "Already dialed in."},
         {}},
        {"the first entry already active",
         "",
         phonebook,
         {{"Clinic GSM", 2}},
         true,
         {"Attempting dial-up.", "Entry found: Clinic GSM", "Already dialed in."},
         {}},
    };
    for (const auto& c : cases) {
        PrivateBus bus;
        ASSERT_TRUE(bus.Started());
        MockSetup setup;
        setup.Connections = c.Connections;
        setup.Active = c.Active;
        setup.Dial.States = {{1, 1}, {2, 1}};
        const auto mock = StartMock(setup);
        ASSERT_TRUE(mock->Started()) << c.Name;
        StoreProfile(c.Stored);
        ClearLog();
        EXPECT_EQ(c.Result, quelvin::DialUp(quelvin::DialUpService())) << c.Name;
        EXPECT_EQ(c.Log, LogLines()) << c.Name;
        EXPECT_EQ(c.Dialled, mock->Dialled()) << c.Name;
    }
}

TEST_F(DialUpTest, ADialThatFailsLogsItsReason) {
    PrivateBus bus;
    ASSERT_TRUE(bus.Started());
    MockSetup setup;
    setup.Connections = {{"Clinic GSM", "gsm"}};
    setup.Dial.States = {{1, 1}, {3, 10}, {4, 10}};
    const auto mock = StartMock(setup);
    ASSERT_TRUE(mock->Started());
    StoreProfile("");
    EXPECT_FALSE(quelvin::DialUp(quelvin::DialUpService()));
    EXPECT_EQ((std::vector<std::string>{
                  "Attempting dial-up.", "Entry found: Clinic GSM", "Dialing Clinic GSM", kConnecting,
                  "RAS async event - state: 3 error: 10  msg: Authentication failed.",
                  "RAS async event - state: 8193 error: 10  msg: Authentication failed."}),
              LogLines());
}

// The first connected or disconnected state decides, and the dial is over: states that NetworkManager
// reports with it (here all before its answer, so they come in one go) are neither logged nor counted.
TEST_F(DialUpTest, ALinkThatDropsRightAfterConnectingWasDialledIn) {
    PrivateBus bus;
    ASSERT_TRUE(bus.Started());
    MockSetup setup;
    setup.Connections = {{"Clinic GSM", "gsm"}};
    setup.Dial.States = {{1, 1}, {2, 1}, {3, 4}, {4, 4}};
    setup.Dial.BeforeReply = true;
    const auto mock = StartMock(setup);
    ASSERT_TRUE(mock->Started());
    StoreProfile("");
    EXPECT_TRUE(quelvin::DialUp(quelvin::DialUpService()));
    EXPECT_EQ((std::vector<std::string>{"Attempting dial-up.", "Entry found: Clinic GSM",
                                        "Dialing Clinic GSM", kConnecting, kConnected}),
              LogLines());
}

// The dial stays in "activating": the wait ends when the clock reaches three minutes from the dial, not a
// millisecond before. The test's clock reads the dial's start, then a millisecond short of three minutes
// until the wait has looked at it once after the dial's first state was logged, then three minutes, then an
// hour after the start.
TEST_F(DialUpTest, NoEndWithinThreeMinutesIsATimeout) {
    PrivateBus bus;
    ASSERT_TRUE(bus.Started());
    MockSetup setup;
    setup.Connections = {{"Clinic GSM", "gsm"}};
    setup.Dial.States = {{1, 1}};
    const auto mock = StartMock(setup);
    ASSERT_TRUE(mock->Started());
    StoreProfile("");

    const auto start = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
    const auto shortOfLimit = start + std::chrono::minutes(3) - std::chrono::milliseconds(1);
    const auto limit = start + std::chrono::minutes(3);
    std::vector<std::chrono::steady_clock::time_point> reads;
    bool shortReadAfterConnecting = false;
    const quelvin::DialUpClock clock = [&] {
        if (reads.empty()) {
            reads.push_back(start);
        } else if (!shortReadAfterConnecting) {
            const std::vector<std::string> lines = LogLines();
            shortReadAfterConnecting = std::find(lines.begin(), lines.end(), kConnecting) != lines.end();
            reads.push_back(shortOfLimit);
        } else {
            reads.push_back(reads.back() < limit ? limit : start + std::chrono::hours(1));
        }
        return reads.back();
    };
    EXPECT_FALSE(quelvin::DialUp(quelvin::DialUpService(), clock));
    EXPECT_EQ((std::vector<std::string>{"Attempting dial-up.", "Entry found: Clinic GSM",
                                        "Dialing Clinic GSM", kConnecting, "Timeout."}),
              LogLines());
    EXPECT_EQ(std::vector<std::string>{"Clinic GSM"}, mock->Dialled());
    // The wait went on at a millisecond short and ended at the first reading of three minutes.
    EXPECT_EQ(180000, std::chrono::duration_cast<std::chrono::milliseconds>(reads.back() - start).count())
        << "milliseconds on the clock when the wait ended";
}

}  // namespace
