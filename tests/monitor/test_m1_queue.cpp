// The receive queue of the serial links: a ring buffer that refuses bytes when full.
#include "monitor/DataQueue.h"

#include <gtest/gtest.h>

#include <string>

using namespace quelvin;

TEST(DataQueue, FullQueueRefusesAndKeepsTheOldestBytes) {
    TDataQueue queue(2048);
    for (int i = 0; i < 2048; ++i) ASSERT_TRUE(queue.Push(static_cast<uint8_t>(i)));
    EXPECT_FALSE(queue.Push(0xEE));
    EXPECT_EQ(queue.Count(), 2048u);
    EXPECT_EQ(queue.Room(), 0u);
    std::string all;
    ASSERT_TRUE(queue.PopAll(all));
    ASSERT_EQ(all.size(), 2048u);
    for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(static_cast<uint8_t>(all[i]), static_cast<uint8_t>(i));
}

TEST(DataQueue, PopAfterTheWriteIndexWrappedKeepsArrivalOrder) {
    TDataQueue queue(4);
    uint8_t byte = 0;
    for (int b : {1, 2, 3}) queue.Push(static_cast<uint8_t>(b));
    ASSERT_TRUE(queue.Pop(byte));
    ASSERT_TRUE(queue.Pop(byte));
    for (int b : {4, 5, 6})
        ASSERT_TRUE(queue.Push(static_cast<uint8_t>(b)));  // 5 and 6 go to positions 0 and 1
    EXPECT_FALSE(queue.Push(7));
    for (int expected : {3, 4, 5, 6}) {
        ASSERT_TRUE(queue.Pop(byte));
        EXPECT_EQ(byte, static_cast<uint8_t>(expected));
    }
    EXPECT_FALSE(queue.Pop(byte));
}

TEST(DataQueue, PopAllOfAnEmptyQueueIsFalseAndEmpty) {
    TDataQueue queue(8);
    std::string text = "old";
    EXPECT_FALSE(queue.PopAll(text));
    EXPECT_TRUE(text.empty());
}

TEST(DataQueue, ClearThenPushStoresAtPositionZero) {
    TDataQueue queue(3);
    for (int b : {1, 2}) queue.Push(static_cast<uint8_t>(b));
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0u);
    queue.Push(9);
    // Filling the queue shows where the byte went: after position 0 come positions 1 and 2, no wrap.
    queue.Push(10);
    queue.Push(11);
    EXPECT_FALSE(queue.Push(12));
    std::string all;
    ASSERT_TRUE(queue.PopAll(all));
    EXPECT_EQ(all, std::string("\x09\x0A\x0B"));
}
