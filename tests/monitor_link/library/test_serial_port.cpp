// SetComPort over a real pseudo-terminal, with the simulated monitor behind it (PtyLink): through the port
// map with the library's own opener. The port class's own tests are in tests/sysio/ports/.

#include "tests/monitor_link/LinkBench.h"

#include "support/RecordingHost.h"
#include "support/Scoped.h"

#include "monitor_link/exports/LinkLibrary.h"
#include "tools/simcore/PtyLink.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

using namespace linktest;

// ---- SetComPort through the port map ----

class SetComPortOverPty : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        map_ = Dir().file("portmap.txt");
        portMap_.emplace("QUELVIN_PORT_MAP", map_);
        testsupport::gHost = &host_;
        Cleanup();
        ASSERT_EQ(SetHostCallbacks(&testsupport::NotifyHook, nullptr), 1);
        ASSERT_EQ(Init(1, 1025), 535);
        ASSERT_EQ(Debug(0x0004), 1);
    }
    void TearDown() override {
        Cleanup();
        m2link::LinkLibrary::Instance().UseClock(nullptr);
        SetHostCallbacks(nullptr, nullptr);
        testsupport::gHost = nullptr;
        portMap_.reset();
        LinkTest::TearDown();
    }
    size_t LogCount(const std::string& text) const {
        const std::string log = LogText();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }

    std::string map_;
    std::optional<testsupport::EnvVar> portMap_;
    testsupport::CallbackHost host_;
};

TEST_F(SetComPortOverPty, TheMappedPtyOpensAndTheLineChangesReachTheMonitorInOrder) {
    quelvin::PortMap(map_).Set({7, Dir().file("unplugged"), {}});
    EXPECT_EQ(SetComPort(7), 0);
    EXPECT_NE(LogText().find("Serial port 7 not opened: Cannot open " + Dir().file("unplugged")),
              std::string::npos);
    simcore::PtyLink link(std::make_unique<m2sim::M2Device>());
    link.Start(7, map_);  // replaces the entry: the map is read again at the next open
    ASSERT_EQ(SetComPort(7), 1);
    EXPECT_EQ(GetComPort(), 7);
    EXPECT_NE(LogText().find(" INF SetComPort(7) = 1\r\n"), std::string::npos);

    int16_t count = -1;
    ASSERT_EQ(WakeUp(&count), 1);
    EXPECT_EQ(count, 0);

    const auto events = link.LineEvents();
    std::vector<std::pair<simcore::ControlLine, bool>> seen;
    for (const auto& e : events) seen.emplace_back(e.Line, e.On);
    std::vector<std::pair<simcore::ControlLine, bool>> expected = {{simcore::ControlLine::DTR, false},
                                                                   {simcore::ControlLine::RTS, true}};
    for (int i = 0; i < 5; ++i) {
        expected.emplace_back(simcore::ControlLine::Break, true);
        expected.emplace_back(simcore::ControlLine::Break, false);
    }
    EXPECT_EQ(seen, expected);
    for (size_t i = 1; i < events.size(); ++i) EXPECT_GE(events[i].Time, events[i - 1].Time);
    EXPECT_EQ(link.BreakPulseWidths().size(), 5u);
    // A pseudo-terminal has no modem lines: one information line for the whole open, no failure.
    EXPECT_EQ(LogCount("modem lines not available"), 1u);
    link.WithDevice<m2sim::M2Device>([](m2sim::M2Device& d) {
        EXPECT_FALSE(d.State().Dtr);
        EXPECT_TRUE(d.State().Rts);
        EXPECT_FALSE(d.State().Asleep);
    });

    EXPECT_EQ(SetComPort(0), 1);
    link.Stop();
    EXPECT_FALSE(quelvin::PortMap(map_).Find(7).has_value()) << "the harness removed its entry";
}

TEST_F(SetComPortOverPty, AHungUpLineEndsAWaitingCommandAtOnce) {
    simcore::PtyLink link(std::make_unique<m2sim::M2Device>());
    link.Start(3, map_);  // the monitor sleeps: nothing will answer
    // Virtual time only moves in the engine's sleeps, never while it waits on the port: only the hang-up
    // can end this wait.
    simcore::VirtualClock clock;
    Cleanup();
    m2link::LinkLibrary::Instance().UseClock(&clock);
    ASSERT_EQ(Init(1, 1025), 535);
    ASSERT_EQ(SetComPort(3), 1);
    std::thread hangup([&] {
        std::this_thread::sleep_for(100ms);
        link.CloseMaster();
    });
    uint32_t reply = 7;
    EXPECT_EQ(ToshibaCommand(0x21, 0, 0, 5, &reply), 0);
    hangup.join();
    EXPECT_LT(clock.Now(), 5s);
}

}  // namespace
