// The bounded receive queue of the USB cable's channel: nothing is lost below the cap; past it the oldest
// bytes go and are counted, so the newest 64 KiB of a longer input stay.

#include "sysio/usb/CappedByteQueue.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using quelvin::CappedByteQueue;

// Byte i is (from+i)*7 mod 251, so chunks made with a running `from` join into the same sequence
// as one long call. A kept window that starts at the wrong place shows up in the comparison.
std::vector<uint8_t> Counting(size_t n, size_t from = 0) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((from + i) * 7 % 251);
    return bytes;
}

// Trace: 100000 bytes arrive in 4096-byte chunks against a default cap of 65536. 100000 - 65536 =
// 34464 bytes are dropped, and only the last 65536 remain.
TEST(CappedByteQueue, KeepsTheNewest64KiBOfALongerInput) {
    CappedByteQueue queue;
    EXPECT_EQ(queue.Capacity(), 65536u);
    // 100 000 bytes in chunks of the reader's size, nobody taking them.
    const std::vector<uint8_t> input = Counting(100000);
    for (size_t at = 0; at < input.size(); at += 4096) {
        const size_t n = std::min<size_t>(4096, input.size() - at);
        queue.Append(std::span<const uint8_t>(input.data() + at, n));
    }
    // TakeDropped hands over the count and resets it to zero.
    EXPECT_EQ(queue.TakeDropped(), 100000u - 65536u);
    EXPECT_EQ(queue.TakeDropped(), 0u) << "counted once";
    const std::vector<uint8_t> kept = queue.TakeAll();
    EXPECT_EQ(kept, std::vector<uint8_t>(input.end() - 65536, input.end()));
    EXPECT_TRUE(queue.Empty());
}

// With a cap of 16: 10+6 fills it exactly, 10+7 drops 1, and one chunk of 20 drops 4. For 5+16 the
// drop is 5, the whole first chunk, because the newest 16 bytes are all from the second chunk.
TEST(CappedByteQueue, EdgesOfTheCap) {
    const struct {
        const char* name;
        std::vector<size_t> chunks;
        size_t dropped;
    } cases[] = {
        {"exactly full", {10, 6}, 0},
        {"one over", {10, 7}, 1},
        {"one chunk larger than the cap", {20}, 4},
        {"a full chunk after a partial one", {5, 16}, 5},
        {"an empty chunk", {0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CappedByteQueue queue(16);
        std::vector<uint8_t> all;
        for (size_t n : c.chunks) {
            // Each chunk continues the counting where `all` ends, so the expected tail is simply
            // the last bytes of `all`.
            const std::vector<uint8_t> chunk = Counting(n, all.size());
            all.insert(all.end(), chunk.begin(), chunk.end());
            queue.Append(chunk);
        }
        EXPECT_EQ(queue.TakeDropped(), c.dropped);
        const size_t kept = std::min<size_t>(all.size(), 16);
        EXPECT_EQ(queue.TakeAll(),
                  std::vector<uint8_t>(all.end() - static_cast<std::ptrdiff_t>(kept), all.end()));
    }
}

// TakeAll empties the queue, so 8 more bytes then fit a cap of 8 and nothing is dropped.
TEST(CappedByteQueue, TakingMakesRoomAgain) {
    CappedByteQueue queue(8);
    queue.Append(Counting(6));
    EXPECT_EQ(queue.TakeAll(), Counting(6));
    queue.Append(Counting(8, 6));
    EXPECT_EQ(queue.TakeDropped(), 0u);
    EXPECT_EQ(queue.TakeAll(), Counting(8, 6));
}

}  // namespace
