#pragma once
// `TDataQueue`: the receive queue of the serial links, a ring buffer of fixed capacity. A byte pushed into a
// full queue is refused (the oldest bytes stay); the links read no more from the port than it has room for.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quelvin {

class TDataQueue {
public:
    explicit TDataQueue(size_t capacity);

    size_t Count() const { return count_; }
    size_t Capacity() const { return storage_.size(); }
    size_t Room() const { return storage_.size() - count_; }

    // Count, read and write position back to 0; the storage is left as it is.
    void Clear();
    // False (nothing stored) when the queue is full.
    bool Push(uint8_t byte);
    // False when the queue is empty.
    bool Pop(uint8_t& byte);
    // Empties the queue into `text` in arrival order; false when nothing was held.
    bool PopAll(std::string& text);

private:
    std::vector<uint8_t> storage_;
    size_t read_ = 0;
    size_t write_ = 0;
    size_t count_ = 0;
};

}  // namespace quelvin
