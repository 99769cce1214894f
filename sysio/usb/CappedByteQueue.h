#pragma once
// Received bytes waiting for the host's thread, kept to a fixed size: past it the oldest bytes are dropped
// and counted. While no export runs nothing takes the cable's input, and a device that keeps sending must
// not grow the queue without bound. Not locked: its owner holds its own lock around it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quelvin {

class CappedByteQueue {
public:
    static constexpr size_t kDefaultCapacity = 64 * 1024;

    explicit CappedByteQueue(size_t capacity = kDefaultCapacity);

    // Adds the bytes at the end; the oldest go when the queue would grow past its capacity.
    void Append(std::span<const uint8_t> bytes);
    // Everything waiting, oldest first; the queue is empty afterwards.
    std::vector<uint8_t> TakeAll();
    // The bytes dropped since the last call.
    size_t TakeDropped();

    bool Empty() const { return bytes_.empty(); }
    size_t Size() const { return bytes_.size(); }
    size_t Capacity() const { return capacity_; }

private:
    size_t capacity_;
    std::vector<uint8_t> bytes_;
    size_t dropped_ = 0;
};

}  // namespace quelvin
