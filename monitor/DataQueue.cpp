/*
 * Holds bytes in a ring: Push writes at write_ and Pop reads at read_, each advancing modulo the
 * capacity. Only count_ tells full from empty, because the two positions are equal in both cases.
 */
#include "monitor/DataQueue.h"

namespace quelvin {

TDataQueue::TDataQueue(size_t capacity) : storage_(capacity, 0) {}

void TDataQueue::Clear() {
    read_ = 0;
    write_ = 0;
    count_ = 0;
}

bool TDataQueue::Push(uint8_t byte) {
    // With capacity 0 every Push stops here, before the modulo by zero is reached.
    if (count_ >= storage_.size()) return false;
    storage_[write_] = byte;
    ++count_;
    write_ = (write_ + 1) % storage_.size();
    return true;
}

bool TDataQueue::Pop(uint8_t& byte) {
    if (count_ < 1) return false;
    byte = storage_[read_];
    --count_;
    read_ = (read_ + 1) % storage_.size();
    return true;
}

bool TDataQueue::PopAll(std::string& text) {
    text.clear();
    text.reserve(count_);
    uint8_t byte = 0;
    while (Pop(byte)) text.push_back(static_cast<char>(byte));
    return !text.empty();
}

}  // namespace quelvin
