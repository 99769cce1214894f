#pragma once
// The paper a report is laid out on: its size and the printer's unprintable border on each side, in inches.

namespace quelvin {

struct PageSetup {
    double PaperWidth = 8.5;
    double PaperHeight = 11.0;
    double BorderLeft = 0;
    double BorderTop = 0;
    double BorderRight = 0;
    double BorderBottom = 0;
    bool operator==(const PageSetup&) const = default;
};

// Letter (8.5 x 11 inches) and A4 (210 x 297 mm), without border.
PageSetup LetterPageSetup();
PageSetup A4PageSetup();

}  // namespace quelvin
