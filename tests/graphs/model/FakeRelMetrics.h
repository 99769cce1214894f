#pragma once
// Fixed character measures for the relative-text engine: widths 6 ("i" 3, "W" 10, line feed and carriage
// return 3), 2 wider in bold and 1 wider per point above 8; heights 3/2 of the size (12 at 8, 13 at 9, 15 at
// 10), the same for every character.

#include "graphs/model/RelTextEngine.h"

namespace graphtest {

class FakeRelMetrics : public quelvin::TRelMetrics {
public:
    int Advance(char ch, const quelvin::TRelFont& font) const override {
        int base = 6;
        if (ch == 'i' || ch == '\n' || ch == '\r') base = 3;
        if (ch == 'W') base = 10;
        return base + (font.Bold ? 2 : 0) + (font.Size - 8);
    }
    int Height(char /*ch*/, const quelvin::TRelFont& font) const override { return font.Size * 3 / 2; }
};

}  // namespace graphtest
