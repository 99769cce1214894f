// Extracting monitor frames from received chunks, alone and inside the engine's receive path.

#include "LinkBench.h"

#include "monitor_link/FrameParser.h"
#include "monitor_link/WireFrame.h"

namespace {

using namespace linktest;
using m2link::FrameResult;

// Feeds the bytes one at a time, as the receive path does, and collects the results.
struct Fed {
    std::vector<Bytes> Payloads;
    int Bad = 0;
};
// Each byte is appended to buffer, and after it ParseFrame runs until it reports Incomplete, since
// one byte can finish a frame with another already waiting. Good payloads are kept and every other
// result counts as bad. The buffer outlives the call, so two Feeds join a split frame.
Fed Feed(Bytes& buffer, const Bytes& bytes) {
    Fed fed;
    Bytes payload;
    for (uint8_t b : bytes) {
        buffer.push_back(b);
        for (;;) {
            const FrameResult r = m2link::ParseFrame(buffer, payload);
            if (r == FrameResult::Incomplete) break;
            if (r == FrameResult::Good)
                fed.Payloads.push_back(payload);
            else
                ++fed.Bad;
        }
    }
    return fed;
}

const Bytes kReading = B({0x78, 0x50, 0x5D, 0x48, 0x9F, 0x05, 0x00, 0x07});

// Each cut from 0 to the full size splits the frame over two feeds. Exactly one payload must
// appear, and the buffer must end empty with no bytes left over.
TEST(FrameParser, AssemblesAFrameSplitAtEveryOffset) {
    const Bytes frame = m2link::EncodeMonitorFrame(kReading);
    for (size_t cut = 0; cut <= frame.size(); ++cut) {
        Bytes buffer;
        Fed first = Feed(buffer, Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut)));
        Fed second = Feed(buffer, Bytes(frame.begin() + static_cast<std::ptrdiff_t>(cut), frame.end()));
        first.Payloads.insert(first.Payloads.end(), second.Payloads.begin(), second.Payloads.end());
        ASSERT_EQ(first.Payloads.size(), 1u) << "cut at " << cut;
        EXPECT_EQ(first.Payloads[0], kReading);
        EXPECT_TRUE(buffer.empty());
    }
}

TEST(FrameParser, TakesFramesInOrderSkipsNoiseAndReadsShortLengths) {
    Bytes chunk = B({0x00, 0x11, 0x3A, 0xFF});  // noise, a host-frame start among it
    const Bytes count = m2link::EncodeMonitorFrame(B({0x2C, 0x01}));
    const Bytes ok = m2link::EncodeMonitorFrame(B({'K'}));
    chunk.insert(chunk.end(), count.begin(), count.end());
    chunk.insert(chunk.end(), ok.begin(), ok.end());
    const Bytes len3 = B({0x3E, 0x03, 0x4B, 0x74});  // LEN below 4 still carries one byte
    chunk.insert(chunk.end(), len3.begin(), len3.end());
    Bytes buffer;
    const Fed fed = Feed(buffer, chunk);
    // The leading noise is dropped without counting as a bad frame, so the three payloads come out
    // in order.
    ASSERT_EQ(fed.Payloads.size(), 3u);
    EXPECT_EQ(fed.Payloads[0], B({0x2C, 0x01}));
    EXPECT_EQ(fed.Payloads[1], B({'K'}));
    EXPECT_EQ(fed.Payloads[2], B({'K'}));
    EXPECT_EQ(fed.Bad, 0);
}

// Bytes cycle from 0 to 0x3D and never reach 0x3E, the frame start, so the buffer never holds any
// of them. A start with length 0xFF followed by 252 zeros stays incomplete with all 254 bytes
// kept.
TEST(FrameParser, NoiseWithoutAFrameStartNeverPilesUp) {
    Bytes buffer;
    Bytes payload;
    size_t largest = 0;
    for (int i = 0; i < 10000; ++i) {
        buffer.push_back(static_cast<uint8_t>(i % 0x3E));
        EXPECT_EQ(m2link::ParseFrame(buffer, payload), FrameResult::Incomplete);
        largest = std::max(largest, buffer.size());
    }
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(largest, 0u) << "noise goes as it is scanned";
    // A frame start with the longest length holds at most one frame's bytes.
    buffer = B({0x3E, 0xFF});
    for (int i = 0; i < 252; ++i) buffer.push_back(0);
    EXPECT_EQ(m2link::ParseFrame(buffer, payload), FrameResult::Incomplete);
    EXPECT_EQ(buffer.size(), 254u);
}

TEST(FrameParser, ScansOnInsideAFrameThatFailsItsChecksum) {
    // A broken frame whose length byte swallows a good frame behind it: the good one is still found.
    Bytes chunk = B({0x3E, 0x0A, 0x01, 0x02});
    const Bytes ok = m2link::EncodeMonitorFrame(B({'K'}));
    chunk.insert(chunk.end(), ok.begin(), ok.end());
    chunk.push_back(0x00);
    chunk.push_back(0x00);  // ends the broken frame's 10 bytes with a wrong sum
    Bytes buffer;
    const Fed fed = Feed(buffer, chunk);
    // The broken frame counts once, and the scan resumes inside it, so the K frame in its span is
    // still found.
    EXPECT_EQ(fed.Bad, 1);
    ASSERT_EQ(fed.Payloads.size(), 1u);
    EXPECT_EQ(fed.Payloads[0], B({'K'}));
}

class ReceivePath : public LinkTest {};

// Two bad frames in a row raise one mnBadChecksum. The good K between the runs is reported and
// stored as last status, and the last bad frame starts a new run.
TEST_F(ReceivePath, ABadFrameCostsNoGoodFrameBehindItAndReportsOncePerRun) {
    auto& bench = Bench();
    m2link::SetDebugMode(m2link::kDebugNotify, &bench.Link);
    Bytes bad = m2link::EncodeMonitorFrame(B({'O'}));
    bad.back() ^= 0x01;
    const Bytes good = m2link::EncodeMonitorFrame(B({'K'}));
    Bytes chunk = bad;
    chunk.insert(chunk.end(), bad.begin(), bad.end());
    chunk.insert(chunk.end(), good.begin(), good.end());
    chunk.insert(chunk.end(), bad.begin(), bad.end());
    bench.Link.SerialDataReceived(chunk);
    EXPECT_EQ(bench.Host.Codes(), (std::vector<uint32_t>{mnBadChecksum, mnStatusChar, mnBadChecksum}));
    EXPECT_EQ(bench.Link.GetLastStatus(), 'K');
}

// Both replies are stored whole. The two-byte reply raises mnShortReply valued 300, which is
// 0x012C read low byte first. The three-byte reply raises mnLongReply with its length. Neither is
// a status, so the last status stays ' '.
TEST_F(ReceivePath, StatusAndRepliesReachTheirFields) {
    auto& bench = Bench();
    m2link::SetDebugMode(m2link::kDebugNotify, &bench.Link);
    const Bytes a = m2link::EncodeMonitorFrame(B({0x2C, 0x01}));
    const Bytes b = m2link::EncodeMonitorFrame(B({1, 2, 3}));
    bench.Link.SerialDataReceived(a);
    EXPECT_EQ(bench.Link.GetReplyData(), B({0x2C, 0x01}));
    bench.Link.SerialDataReceived(b);
    EXPECT_EQ(bench.Link.GetReplyData(), B({1, 2, 3}));
    ASSERT_EQ(bench.Host.Notifications.size(), 2u);
    EXPECT_EQ(bench.Host.Notifications[0].Code, mnShortReply);
    EXPECT_EQ(bench.Host.Notifications[0].Value, 300);
    EXPECT_EQ(bench.Host.Notifications[1].Code, mnLongReply);
    EXPECT_EQ(bench.Host.Notifications[1].Value, 3);
    EXPECT_EQ(bench.Link.GetLastStatus(), ' ');
}

// Without debug notifications a K is stored but not reported. With the host window set to 0, even
// debug notifications send nothing.
TEST_F(ReceivePath, CodesFromOneHundredNeedDebugBitThree) {
    auto& bench = Bench();
    bench.Link.SerialDataReceived(m2link::EncodeMonitorFrame(B({'K'})));
    EXPECT_TRUE(bench.Host.Notifications.empty());
    EXPECT_EQ(bench.Link.GetLastStatus(), 'K');
    bench.Link.SetHostWindow(0, 1025);
    m2link::SetDebugMode(m2link::kDebugNotify, &bench.Link);
    Bytes bad = m2link::EncodeMonitorFrame(B({'K'}));
    bad.back() ^= 0x01;
    bench.Link.SerialDataReceived(bad);
    EXPECT_TRUE(bench.Host.Notifications.empty()) << "nothing goes out while the window is 0";
}

}  // namespace
