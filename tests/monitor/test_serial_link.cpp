// The serial link both older links share: the receive step against a full queue, the one wait, ports and
// the traffic events.
#include "monitor/SerialLink.h"

#include "sysio/ports/Transport.h"
#include "tools/simcore/VirtualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace quelvin;
using namespace std::chrono_literals;

namespace {

// A port that receives what the test pushes into it and notes every wait.
class PushedPort final : public Transport {
public:
    PushedPort(simcore::VirtualClock& clock, std::vector<std::chrono::nanoseconds>& waits)
        : clock_(clock), waits_(waits) {}
    bool Write(std::span<const uint8_t> bytes) override {
        written.insert(written.end(), bytes.begin(), bytes.end());
        return true;
    }
    std::vector<uint8_t> TakeReceived() override {
        if (onTake) onTake();
        return std::exchange(waiting, {});
    }
    void WaitReadable(std::chrono::nanoseconds timeout) override {
        waits_.push_back(timeout);
        if (waiting.empty()) clock_.AdvanceTo(clock_.Now() + timeout);
    }
    bool SetBreak(bool) override { return true; }
    bool SetDTR(bool on) override {
        dtr = on;
        return true;
    }
    bool SetRTS(bool on) override {
        rts = on;
        return true;
    }
    bool IsOpen() const override { return true; }
    bool IsGone() const override { return false; }

    std::vector<uint8_t> waiting;
    std::vector<uint8_t> written;
    std::function<void()> onTake;  // runs as the link takes the bytes
    bool dtr = false;
    bool rts = false;

private:
    simcore::VirtualClock& clock_;
    std::vector<std::chrono::nanoseconds>& waits_;
};

// A paced line: the bytes of one reply cross it one every 10 bit times at 9600 baud from `start`. Each is
// handed over when it has crossed or, through an adapter that sends packets (`packet` above zero), at the end
// of the packet period it crossed in. A wait ends at the next handing-over or its time-out, whichever is
// first.
class PacedPort final : public Transport {
public:
    PacedPort(simcore::VirtualClock& clock, std::chrono::nanoseconds start, size_t count,
              std::chrono::nanoseconds packet)
        : clock_(clock) {
        for (size_t i = 0; i < count; ++i) {
            auto at =
                start + std::chrono::nanoseconds(static_cast<int64_t>(i + 1) * 10 * 1'000'000'000 / 9600);
            if (packet > std::chrono::nanoseconds::zero())
                at = (at + packet - std::chrono::nanoseconds(1)) / packet * packet;
            due_.push_back({at, static_cast<uint8_t>(i)});
        }
    }
    bool Write(std::span<const uint8_t>) override { return true; }
    std::vector<uint8_t> TakeReceived() override {
        std::vector<uint8_t> taken;
        while (next_ < due_.size() && due_[next_].first <= clock_.Now())
            taken.push_back(due_[next_++].second);
        return taken;
    }
    void WaitReadable(std::chrono::nanoseconds timeout) override {
        const auto end = clock_.Now() + timeout;
        clock_.AdvanceTo(next_ < due_.size() ? std::min(end, due_[next_].first) : end);
    }
    bool SetBreak(bool) override { return true; }
    bool SetDTR(bool) override { return true; }
    bool SetRTS(bool) override { return true; }
    bool IsOpen() const override { return true; }
    bool IsGone() const override { return false; }
    std::chrono::nanoseconds LastDue() const { return due_.back().first; }

private:
    simcore::VirtualClock& clock_;
    std::vector<std::pair<std::chrono::nanoseconds, uint8_t>> due_;
    size_t next_ = 0;
};

// A reply of known length on a paced line: told how many bytes are missing, the wait sleeps while they are on
// the line instead of waking for each one, and still ends at the very moment the last byte is handed over,
// also when an adapter holds bytes back for its packets.
TEST(SerialLinkPaced, AReplyOfKnownLengthIsAwaitedInFewPassesAndNotOneMomentLater) {
    constexpr size_t kReply = 40;
    struct Case {
        const char* name;
        bool told;
        std::chrono::nanoseconds packet;
        int maxPasses;  // 0: at least a pass per byte
    };
    const Case cases[] = {
        {"missing not told", false, 0ms, 0},
        {"missing told", true, 0ms, 12},
        {"missing told, an adapter's 16 ms packets", true, 16ms, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simcore::VirtualClock clock;
        TSerialLink link{9600};
        link.SetClock(&clock);
        int passes = 0;
        link.SetPump([&] { ++passes; });
        PacedPort* port = nullptr;
        link.SetOpener([&](int, uint32_t, std::string&) -> std::unique_ptr<Transport> {
            auto p = std::make_unique<PacedPort>(clock, clock.Now() + 5ms, kReply, c.packet);
            port = p.get();
            return p;
        });
        ASSERT_TRUE(link.SetPort(1));
        const auto done = [&] { return link.Queue().Count() >= kReply; };
        const auto missing = [&] { return kReply - std::min(kReply, link.Queue().Count()); };
        ASSERT_TRUE(c.told ? link.Wait(2s, done, missing) : link.Wait(2s, done));
        EXPECT_EQ(clock.Now(), port->LastDue());
        if (c.maxPasses > 0)
            EXPECT_LE(passes, c.maxPasses)
                << "a pass per 10 ms of line at most, and a few for the last bytes";
        else
            EXPECT_GE(passes, static_cast<int>(kReply)) << "a pass per byte";
    }
}

class SerialLink : public ::testing::Test {
protected:
    void SetUp() override {
        link.SetClock(&clock);
        link.SetPump([this] { ++pumps; });
        link.SetOpener([this](int n, uint32_t baud, std::string& error) -> std::unique_ptr<Transport> {
            opened.push_back(n);
            EXPECT_EQ(baud, 9600u);
            if (n != 1) {
                error = "missing";
                return nullptr;
            }
            auto p = std::make_unique<PushedPort>(clock, waits);
            port = p.get();
            return p;
        });
    }
    simcore::VirtualClock clock;
    TSerialLink link{9600};
    PushedPort* port = nullptr;
    std::vector<int> opened;
    std::vector<std::chrono::nanoseconds> waits;
    int pumps = 0;
};

}  // namespace

TEST_F(SerialLink, NoByteIsLostToAFullQueue) {
    ASSERT_TRUE(link.SetPort(1));
    std::vector<std::string> events;
    link.OnRawInput = [&](std::span<const uint8_t> bytes) {
        events.emplace_back(bytes.begin(), bytes.end());
    };
    for (int i = 0; i < 3000; ++i) port->waiting.push_back(static_cast<uint8_t>(i % 251));
    link.DataReceived();
    EXPECT_EQ(link.Queue().Count(), 2048u);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].size(), 2048u) << "the event sees what was queued";
    std::string first;
    link.Queue().PopAll(first);
    link.DataReceived();
    std::string rest;
    link.Queue().PopAll(rest);
    ASSERT_EQ(first.size() + rest.size(), 3000u);
    const std::string all = first + rest;
    for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(static_cast<uint8_t>(all[i]), i % 251) << i;
}

TEST_F(SerialLink, TheWaitPumpsAndLooksAtThePortAtLeastEvery10ms) {
    ASSERT_TRUE(link.SetPort(1));
    const auto start = clock.Now();
    EXPECT_FALSE(link.Wait(2s, [] { return false; }));
    EXPECT_EQ(clock.Now() - start, 2s);
    EXPECT_GE(pumps, 200);
    ASSERT_FALSE(waits.empty());
    EXPECT_LE(*std::max_element(waits.begin(), waits.end()), 10ms);

    // Without a port it sleeps in the same steps.
    link.SetPort(0);
    pumps = 0;
    link.Pause(300ms);
    EXPECT_GE(pumps, 30);
}

TEST_F(SerialLink, TheWaitEndsEarlyOnItsFlagAndOnItsBytes) {
    ASSERT_TRUE(link.SetPort(1));
    bool stop = false;
    int passes = 0;
    const auto start = clock.Now();
    EXPECT_TRUE(link.Wait(2s, [&] {
        if (++passes == 5) stop = true;
        return stop;
    }));
    EXPECT_LT(clock.Now() - start, 50ms);

    port->waiting = {'O', 'K'};
    EXPECT_TRUE(link.Wait(2s, [&] { return link.Queue().Count() >= 2; }));
}

TEST_F(SerialLink, PortsLinesAndSending) {
    std::string error;
    EXPECT_FALSE(link.SetPort(4, &error));
    EXPECT_EQ(error, "missing");
    EXPECT_EQ(link.CurrentPort(), 0);
    EXPECT_TRUE(link.SetPort(0));
    ASSERT_TRUE(link.SetPort(1));
    EXPECT_EQ(link.CurrentPort(), 1);
    link.SetDTR(true);
    link.SetRTS(true);
    EXPECT_TRUE(port->dtr && port->rts);
    std::string seen;
    link.OnRawOutput = [&](std::span<const uint8_t> bytes) {
        seen.assign(bytes.begin(), bytes.end());
        throw std::runtime_error("swallowed");
    };
    const std::string command = "RD";
    link.Send(std::span(reinterpret_cast<const uint8_t*>(command.data()), command.size()));
    EXPECT_EQ(std::string(port->written.begin(), port->written.end()), "RD");
    EXPECT_EQ(seen, "RD");
    EXPECT_TRUE(link.SetPort(0));
    EXPECT_EQ(link.CurrentPort(), 0);
    EXPECT_EQ(opened, (std::vector<int>{4, 1}));
}

TEST_F(SerialLink, DiscardDropsWhatThePortAndTheQueueHold) {
    ASSERT_TRUE(link.SetPort(1));
    port->waiting = {1, 2, 3};
    link.DataReceived();
    port->waiting = {4, 5};
    link.Discard();
    EXPECT_EQ(link.Queue().Count(), 0u);
    link.DataReceived();
    EXPECT_EQ(link.Queue().Count(), 0u);
}

TEST_F(SerialLink, BytesArrivingWhileTheCommandIsOnTheWireAreDroppedNeverTheAnswer) {
    ASSERT_TRUE(link.SetPort(1));
    std::string seen;
    link.OnRawInput = [&](std::span<const uint8_t> bytes) { seen.append(bytes.begin(), bytes.end()); };
    link.DiscardUntil(clock.Now() + link.WireTime(8));
    port->waiting = {0x55};
    link.DataReceived();
    EXPECT_EQ(link.Queue().Count(), 0u);
    EXPECT_EQ(seen, "\x55") << "the traffic log still sees a dropped byte";

    // Bytes taken once the window has closed (the thread held up between reading the clock and taking them)
    // may be the answer: they are kept.
    port->waiting = {'O', 'K'};
    port->onTake = [this] { clock.AdvanceTo(clock.Now() + link.WireTime(8)); };
    link.DataReceived();
    EXPECT_EQ(link.Queue().Count(), 2u);
    EXPECT_EQ(seen, "\x55OK");
}
