#pragma once
// Splitting a text into tokens over runs of delimiters, one call per token.
#include <string>
#include <string_view>
#include "core/text/CharSet.h"

namespace quelvin {

// Splits a text into tokens over runs of delimiters: a non-empty text starts over, an empty one continues
// with the rest of the previous text. Empty fields do not exist; the end gives an empty token.
class TextTokenizer {
public:
    std::string NextToken(std::string_view text, const ByteSet& delimiters);
    // What the next call with an empty text would go on from: the text after the last token and the one
    // delimiter that ended it, as it stands.
    const std::string& Remainder() const { return remainder_; }

private:
    std::string remainder_;
};
// The same over one program-wide tokenizer, as the callers that split one text across several calls use it.
std::string NextToken(std::string_view text, const ByteSet& delimiters);

}  // namespace quelvin
