#include "sysio/usb/CappedByteQueue.h"

#include <utility>

namespace quelvin {

CappedByteQueue::CappedByteQueue(size_t capacity) : capacity_(capacity) {}

void CappedByteQueue::Append(std::span<const uint8_t> bytes) {
    if (bytes.size() >= capacity_) {
        // Only the newest part of the input fits: what waited and the front of the input both go.
        dropped_ += bytes_.size() + (bytes.size() - capacity_);
        bytes_.assign(bytes.end() - static_cast<std::ptrdiff_t>(capacity_), bytes.end());
        return;
    }
    const size_t total = bytes_.size() + bytes.size();
    if (total > capacity_) {
        const size_t excess = total - capacity_;
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(excess));
        dropped_ += excess;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> CappedByteQueue::TakeAll() {
    std::vector<uint8_t> out;
    out.swap(bytes_);
    return out;
}

size_t CappedByteQueue::TakeDropped() {
    return std::exchange(dropped_, 0);
}

}  // namespace quelvin
