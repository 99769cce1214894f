/*
 * A tokenizer keeps the unread rest of its text between calls. Each token skips leading delimiters
 * and ends at the next one, which is dropped with it, so "a,,b" over "," gives "a", then "b", then
 * "". The free NextToken serves every caller from one tokenizer behind a mutex.
 */
#include "core/text/Tokenizer.h"

#include <mutex>

namespace quelvin {

std::string TextTokenizer::NextToken(std::string_view text, const ByteSet& delimiters) {
    const ByteSet& s = EffectiveCharSet(delimiters);
    if (!text.empty()) remainder_.assign(text);
    const std::size_t start = PosNotInSet(remainder_, s);
    // PosNotInSet counts from 1, so 0 means only delimiters, or nothing, are left; the rest is
    // cleared.
    if (start == 0) {
        remainder_.clear();
        return {};
    }
    std::size_t end = start - 1;
    while (end < remainder_.size() && !InCharSet(s, remainder_[end])) ++end;
    std::string token = remainder_.substr(start - 1, end - (start - 1));
    // The single delimiter that ends the token goes with it.
    remainder_.erase(0, end < remainder_.size() ? end + 1 : end);
    return token;
}

std::string NextToken(std::string_view text, const ByteSet& delimiters) {
    static std::mutex mutex;
    static TextTokenizer tokenizer;
    std::lock_guard lock(mutex);
    return tokenizer.NextToken(text, delimiters);
}

}  // namespace quelvin
