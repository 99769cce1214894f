// Dial-up through NetworkManager, against a mock NetworkManager (python-dbusmock) on a private bus that each
// test starts: the phonebook and the active connections of the kinds that dial, each state change of a dial
// mapped and explained, the entry matched by name, a refused activation, NetworkManager leaving during a
// dial; and without a bus, or without NetworkManager on it, the clear failure with the reason in the log.
#include "platform/DialUpService.h"

#include "core/runtime/Log.h"

#include "support/LogMessages.h"
#include "support/MockNetworkManager.h"
#include "support/RunEvents.h"
#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using quelvin::DialUpService;
using testsupport::MockActive;
using testsupport::MockNetworkManager;
using testsupport::MockProfile;
using testsupport::MockSetup;
using testsupport::PrivateBus;

constexpr int kConnected = DialUpService::StateConnected;
constexpr int kDisconnected = DialUpService::StateDisconnected;

struct DialUpAppFirst {
    DialUpAppFirst() {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    }
};

// One reported state change: state, error, message.
using Event = std::tuple<int, int, std::string>;

class DialUpServiceTest : public ::testing::Test, private DialUpAppFirst {
protected:
    DialUpServiceTest() : log(dir.file("quellog.txt")) { quelvin::InstallProgramLog(&log); }
    ~DialUpServiceTest() override { quelvin::InstallProgramLog(nullptr); }

    std::unique_ptr<MockNetworkManager> StartMock(const MockSetup& setup) {
        return std::make_unique<MockNetworkManager>(
            std::string(SOURCE_DIR) + "/tests/support/mock_networkmanager.py", dir.path().string(), setup);
    }

    // Dials and collects the state changes until one ends the dial (a generous bound for a loaded machine).
    std::vector<Event> DialToTheEnd(const DialUpService& service, const std::string& entry) {
        std::vector<Event> events;
        const auto ended = [&] {
            return !events.empty() &&
                   (std::get<0>(events.back()) == kConnected || std::get<0>(events.back()) == kDisconnected);
        };
        service.Dial(entry, [&](int state, int error, const std::string& message) {
            events.emplace_back(state, error, message);
        });
        EXPECT_TRUE(testsupport::RunEventsUntil(ended)) << "the dial did not end";
        service.EndDial();
        return events;
    }

    std::vector<std::string> LogLines() const { return testsupport::LogMessages(dir.file("quellog.txt")); }

    testsupport::TempDir dir;
    quelvin::TLog log;
};

const std::vector<MockProfile> kProfiles = {
    {"Office LAN", "802-3-ethernet"}, {"Clinic GSM", "gsm"},      {"Waiting room", "802-11-wireless"},
    {"CDMA stick", "cdma"},           {"Clinic DSL", "pppoe"},    {"Phone", "bluetooth"},
    {"Head office", "vpn"},           {"B\xc3\xbcro GSM", "gsm"},
};

// Only the kinds that dial, in NetworkManager's order, names in Windows-1252; active ones only while up.
TEST_F(DialUpServiceTest, PhonebookAndActiveConnectionsHoldTheKindsThatDial) {
    PrivateBus bus;
    ASSERT_TRUE(bus.Started());
    MockSetup setup;
    setup.Connections = kProfiles;
    setup.Active = {
        {"Office LAN", 2}, {"Clinic DSL", 2}, {"Phone", 1}, {"Clinic GSM", 3}, {"Waiting room", 2}};
    const auto mock = StartMock(setup);
    ASSERT_TRUE(mock->Started());

    const DialUpService service;
    EXPECT_EQ((std::vector<std::string>{"Clinic GSM", "CDMA stick", "Clinic DSL", "Phone", "B\xfcro GSM"}),
              service.PhonebookEntries());
    EXPECT_EQ((std::vector<std::string>{"Clinic DSL", "Phone"}), service.ActiveConnections());
    EXPECT_TRUE(mock->Dialled().empty());
}

// Each state change as the dial-up state, NetworkManager's reason as the error and its meaning as the
// message; the states may come before NetworkManager's answer names the activation.
TEST_F(DialUpServiceTest, EachStateChangeIsReportedUntilTheDialEnds) {
    const std::string none = "No reason given.";
    const struct {
        const char* Name;
        std::vector<std::pair<unsigned, unsigned>> States;
        bool BeforeReply;
        std::vector<Event> Expected;
    } cases[] = {
        {"connects", {{1, 1}, {2, 1}}, false, {{1, 1, none}, {kConnected, 1, none}}},
        {"connects, states before the answer", {{1, 1}, {2, 1}}, true, {{1, 1, none}, {kConnected, 1, none}}},
        {"login fails",
         {{1, 1}, {3, 10}, {4, 10}},
         false,
         {{1, 1, none}, {3, 10, "Authentication failed."}, {kDisconnected, 10, "Authentication failed."}}},
        {"no secrets, before the answer",
         {{1, 0}, {4, 9}},
         true,
         {{1, 0, "Unknown reason."}, {kDisconnected, 9, "The secrets the connection needs were not given."}}},
        {"a reason of a later NetworkManager", {{4, 99}}, false, {{kDisconnected, 99, "Reason 99."}}},
    };
    for (const auto& c : cases) {
        PrivateBus bus;
        ASSERT_TRUE(bus.Started());
        MockSetup setup;
        setup.Connections = kProfiles;
        setup.Dial.States = c.States;
        setup.Dial.BeforeReply = c.BeforeReply;
        const auto mock = StartMock(setup);
        ASSERT_TRUE(mock->Started()) << c.Name;
        const DialUpService service;
        EXPECT_EQ(c.Expected, DialToTheEnd(service, "Clinic DSL")) << c.Name;
        EXPECT_EQ(std::vector<std::string>{"Clinic DSL"}, mock->Dialled()) << c.Name;
    }
}

// The entry's own name first, else the same but for case; never a profile of a kind that does not dial.
TEST_F(DialUpServiceTest, TheEntryIsFoundByItsName) {
    PrivateBus bus;
    ASSERT_TRUE(bus.Started());
    MockSetup setup;
    setup.Connections = {{"Clinic", "gsm"}, {"CLINIC", "pppoe"}, {"Office LAN", "802-3-ethernet"}};
    setup.Dial.States = {{2, 1}};
    const auto mock = StartMock(setup);
    ASSERT_TRUE(mock->Started());

    const struct {
        const char* Entry;
        std::vector<std::string> Dialled;  // all dials so far
    } cases[] = {
        {"CLINIC", {"CLINIC"}}, {"clinic", {"CLINIC", "Clinic"}}, {"Clinic", {"CLINIC", "Clinic", "Clinic"}}};
    for (const auto& c : cases) {
        const DialUpService service;
        EXPECT_EQ((std::vector<Event>{{kConnected, 1, "No reason given."}}), DialToTheEnd(service, c.Entry))
            << c.Entry;
        EXPECT_EQ(c.Dialled, mock->Dialled()) << c.Entry;
    }
    // Unknown names and other kinds fail before any activation.
    for (const char* entry : {"Nowhere", "Office LAN"}) {
        const DialUpService service;
        std::vector<Event> events;
        service.Dial(entry, [&](int s, int e, const std::string& m) { events.emplace_back(s, e, m); });
        EXPECT_EQ((std::vector<Event>{
                      {kDisconnected, ENOENT, "No dial-up connection is named " + std::string(entry) + "."}}),
                  events);
    }
    EXPECT_EQ(3u, mock->Dialled().size());
}

// NetworkManager declining the activation (here: no authorisation) ends the dial with its message.
TEST_F(DialUpServiceTest, ARefusedActivationEndsTheDial) {
    const struct {
        const char* Error;
        int Errno;
    } cases[] = {{"org.freedesktop.NetworkManager.PermissionDenied", EACCES},
                 {"org.freedesktop.NetworkManager.UnknownDevice", EIO}};
    for (const auto& c : cases) {
        PrivateBus bus;
        ASSERT_TRUE(bus.Started());
        MockSetup setup;
        setup.Connections = kProfiles;
        setup.Dial.Refuse = c.Error;
        setup.Dial.Message = "Not possible now.";
        const auto mock = StartMock(setup);
        ASSERT_TRUE(mock->Started());
        const DialUpService service;
        EXPECT_EQ((std::vector<Event>{
                      {kDisconnected, c.Errno, "NetworkManager refused the connection: Not possible now."}}),
                  DialToTheEnd(service, "Clinic GSM"))
            << c.Error;
    }
}

// NetworkManager stopping while a dial waits ends the dial.
TEST_F(DialUpServiceTest, NetworkManagerLeavingEndsTheDial) {
    PrivateBus bus;
    ASSERT_TRUE(bus.Started());
    MockSetup setup;
    setup.Connections = kProfiles;
    setup.Dial.States = {{1, 1}};
    const auto mock = StartMock(setup);
    ASSERT_TRUE(mock->Started());

    const DialUpService service;
    std::vector<Event> events;
    service.Dial("Clinic GSM", [&](int s, int e, const std::string& m) { events.emplace_back(s, e, m); });
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return !events.empty(); }));
    mock->Stop();
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return events.size() == 2; }));
    EXPECT_EQ((std::vector<Event>{{1, 1, "No reason given."},
                                  {kDisconnected, ENODEV, "NetworkManager left the system bus."}}),
              events);
}

// No bus at the address, or a bus without NetworkManager: nothing listed, a dial fails at once, and the log
// says why once.
TEST_F(DialUpServiceTest, WithoutNetworkManagerNothingIsListedAndADialFailsAtOnce) {
    PrivateBus bus;
    ASSERT_TRUE(bus.Started());
    const std::string noBus = "unix:path=" + dir.file("no-bus-here");
    const struct {
        const char* Name;
        std::string Address;
        std::string Logged;  // the beginning of the log line
    } cases[] = {
        {"no bus", noBus, "No dial-up service: the system bus cannot be reached ("},
        {"no NetworkManager", bus.Address(),
         "No dial-up service: NetworkManager is not running on the system bus."},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir.file("quellog.txt"));
        testsupport::EnvVar address("DBUS_SYSTEM_BUS_ADDRESS", c.Address);
        const DialUpService service;
        EXPECT_TRUE(service.ActiveConnections().empty()) << c.Name;
        EXPECT_TRUE(service.PhonebookEntries().empty()) << c.Name;
        std::vector<Event> events;
        service.Dial("Clinic GSM", [&](int s, int e, const std::string& m) { events.emplace_back(s, e, m); });
        EXPECT_EQ((std::vector<Event>{{kDisconnected, ENODEV, "No dial-up service exists on this system."}}),
                  events)
            << c.Name;
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(1u, lines.size()) << c.Name;
        EXPECT_EQ(0u, lines[0].rfind(c.Logged, 0)) << lines[0];
    }
}

// Whether the process runs (not ended, nor ended and waiting to be reaped).
bool Running(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const std::size_t end = stat.rfind(')');  // "pid (name) state ..."
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z' && stat[end + 2] != 'X';
}

// A test program that dies without running its destructors (a crash, a sanitizer's abort, ctest's time-out)
// leaves neither its bus nor its mock NetworkManager running. The dying program is a forked child that starts
// both, names their processes, and is killed.
TEST_F(DialUpServiceTest, TheBusAndTheMockEndWithATestProgramThatDies) {
    int named[2];
    ASSERT_EQ(0, ::pipe(named));
    const pid_t child = ::fork();
    ASSERT_LE(0, child);
    if (child == 0) {
        ::close(named[0]);
        PrivateBus bus;
        const auto mock = bus.Started() ? StartMock(MockSetup{}) : nullptr;
        const std::string line = mock && mock->Started() ? std::to_string(bus.ProcessId()) + " " +
                                                               std::to_string(mock->ProcessId()) + "\n"
                                                         : "-\n";
        if (::write(named[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(named[1]);
    std::string line;
    pollfd wait{named[0], POLLIN, 0};
    for (char c = 0; ::poll(&wait, 1, 60000) == 1 && ::read(named[0], &c, 1) == 1 && c != '\n';) line += c;
    ::close(named[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    pid_t busPid = 0;
    pid_t mockPid = 0;
    std::istringstream(line) >> busPid >> mockPid;
    ASSERT_TRUE(busPid > 0 && mockPid > 0) << "the child started no bus and mock: " << line;

    EXPECT_TRUE(testsupport::RunEventsUntil([&] { return !Running(busPid) && !Running(mockPid); }))
        << "still running: the bus " << Running(busPid) << ", the mock " << Running(mockPid);
    // Not left behind when this fails.
    for (const pid_t pid : {mockPid, busPid})
        if (Running(pid)) ::kill(pid, SIGKILL);
}

}  // namespace
