/*
 * Lays out one statistics table from the layout's text items and keeps the cell positions and the
 * three line templates for later draws. Load fills that state, so until it runs Cell gives (0, 0)
 * and the templates are empty records. Every method returns engine commands and draws nothing
 * itself.
 */
#include "graphs/model/StatisticsTable.h"

#include <algorithm>
#include <string>

namespace quelvin {

std::vector<TRelCommand> TStatisticsTable::Load(TRelTextEngine& engine, std::span<const TTextRec> items) {
    std::array<TTextRec, MaxLayoutItems> layout{};
    // A shorter span leaves the remaining layout slots default, and items beyond MaxLayoutItems
    // are ignored.
    std::copy_n(items.begin(), std::min(items.size(), layout.size()), layout.begin());

    templates_ = {layout[9], layout[10], layout[11]};
    std::vector<TRelCommand> out;
    TRelCommand fill;
    fill.Op = TRelOp::Fill;
    out.push_back(fill);
    // Only items 0 to 9 are drawn. Items 10 and 11 serve only as line templates.
    const std::vector<TRelCommand> drawn = engine.DrawItems(std::span(layout).first(10));
    out.insert(out.end(), drawn.begin(), drawn.end());

    for (size_t r = 0; r < Rows; ++r)
        for (size_t c = 0; c < Columns; ++c) cells_[r][c] = {layout[c].X, layout[r + 4].Y};
    return out;
}

TPoint TStatisticsTable::Cell(int row, int column) const {
    // An out-of-range cell yields (0, 0), so DrawCell then writes at the origin plus xOffset.
    if (row < 0 || row >= Rows || column < 0 || column >= Columns) return {};
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

const TTextRec& TStatisticsTable::LineTemplate(int line) const {
    // A shared empty record is returned for line numbers outside 1 to 3.
    static const TTextRec none;
    if (line < 1 || line > 3) return none;
    return templates_[static_cast<size_t>(line - 1)];
}

std::vector<TRelCommand> TStatisticsTable::DrawCell(TRelTextEngine& engine, int row, int column,
                                                    std::string_view text, uint8_t alignment,
                                                    int32_t xOffset) const {
    const TPoint cell = Cell(row, column);
    TTextRec item;
    item.Text = std::string(text);
    item.X = cell.x + xOffset;
    item.Y = cell.y;
    item.Alignment = alignment;
    return engine.DrawItem(item);
}

std::vector<TRelCommand> TStatisticsTable::DrawLine(TRelTextEngine& engine, int line,
                                                    std::string_view text) const {
    if (line < 1 || line > 3) return {};
    TTextRec item = LineTemplate(line);
    // Doubled backslashes, which DrawItem halves: bold off, the line start after the label.
    item.Text += R"( \\b\\l)";
    item.Text += text;
    return engine.DrawItem(item);
}

std::vector<TRelCommand> TStatisticsTable::DrawTitle(TRelTextEngine& engine, std::string_view text) const {
    // The title sits 20 relative units above the origin. The rule at y 80 runs from x -5 to 600,
    // converted to pixels.
    std::vector<TRelCommand> out = engine.DrawText(0, -20, text);
    TRelCommand rule;
    rule.Op = TRelOp::MoveTo;
    rule.At = engine.ToPixels(-5, 80);
    out.push_back(rule);
    rule.Op = TRelOp::LineTo;
    rule.At = engine.ToPixels(600, 80);
    rule.PenWidth = 2;
    out.push_back(rule);
    // The pen is left at the rule's right end.
    engine.SetPenPos(rule.At);
    return out;
}

}  // namespace quelvin
