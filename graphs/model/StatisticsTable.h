#pragma once
// One statistics table drawn in relative units: the layout's column headings and row labels, 5 x 4 cells,
// three line templates and the title with its rule. Gives the engine's commands; the frame
// (graphs/FrameStatistics.h) runs them on its picture.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/runtime/TextRec.h"
#include "graphs/model/RelTextEngine.h"

namespace quelvin {

class TStatisticsTable {
public:
    static constexpr int MaxLayoutItems = 20;
    static constexpr int Rows = 5;
    static constexpr int Columns = 4;

    // The empty table from the layout's items (at most MaxLayoutItems are used; missing ones are empty, at
    // (0, 0)): a Fill, then items 0 to 9. Items 0-3 give the columns' x, items 4-8 the rows' y; items 9-11
    // become the line templates 1-3.
    std::vector<TRelCommand> Load(TRelTextEngine& engine, std::span<const TTextRec> items);

    // The cell's position in relative units; row 0..4, column 0..3, else (0, 0).
    TPoint Cell(int row, int column) const;
    const TTextRec& LineTemplate(int line) const;

    // `text` at the cell, moved right by `xOffset` relative units, regular, in `alignment`.
    std::vector<TRelCommand> DrawCell(TRelTextEngine& engine, int row, int column, std::string_view text,
                                      uint8_t alignment, int32_t xOffset) const;
    // Template `line` (1..3) with its label, a blank and then `text` in regular weight.
    std::vector<TRelCommand> DrawLine(TRelTextEngine& engine, int line, std::string_view text) const;
    // `text` above the table, then a rule 2 pixels thick under it.
    std::vector<TRelCommand> DrawTitle(TRelTextEngine& engine, std::string_view text) const;

private:
    std::array<std::array<TPoint, Columns>, Rows> cells_{};
    std::array<TTextRec, 3> templates_{};
};

}  // namespace quelvin
