#pragma once
// Splits a line into tokens by a set of delimiter bytes; the older-format reader uses it for its columns.

#include <string>
#include <vector>

#include "core/text/CharSet.h"
#include "core/text/Tokenizer.h"

namespace quelvin {

class TStrParser {
public:
    TStrParser();

    // Clears the tokens and splits `line` into them. Runs of delimiters between tokens count as one; a line
    // that ends in two or more delimiters gives one extra, empty, last token (one delimiter does not).
    void Parse(const std::string& line);
    // Takes the next token off the front of `line` (leading delimiters, the token and the one byte after it)
    // and adds it to the tokens, also when it is empty.
    void NextToken(std::string& line);

    // The caller fills the set before Parse; it starts as {TAB, space}. An empty set means {NUL, TAB, space}.
    ByteSet Delimiters;
    std::vector<std::string> Tokens;
    std::string Line;  // the line last given to Parse
};

}  // namespace quelvin
