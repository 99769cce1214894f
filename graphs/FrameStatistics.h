#pragma once
// One statistics table of the main window: a group box whose picture shows the table drawn in relative
// units from the language library's layout, with cells, up to three lines under it and a title above.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "graphs/ImageBox.h"
#include "graphs/RelCanvas.h"
#include "graphs/model/StatisticsTable.h"

class QGroupBox;

namespace quelvin {

class TFrameStatistics : public QWidget {
    Q_OBJECT
public:
    explicit TFrameStatistics(QWidget* parent = nullptr);
    ~TFrameStatistics() override;

    QGroupBox* GroupBox;
    TImageBox* Image;

    // The first call makes the relative canvas: "Arial" 8 points, origin (5, 0), UnitX 70; and empties the
    // group box's caption.
    void FrameResize();
    TRelCanvas& RelCanvas();

    // The empty table of the named layout in the group box's colour (only the colour when the language
    // library lacks it).
    void LoadLayout(std::string_view name);
    // Row 0..4, column 0..3; `xOffset` in horizontal relative units.
    void DrawCell(int row, int column, std::string_view text, uint8_t alignment, int32_t xOffset);
    void DrawLine1(std::string_view text) { DrawLine(1, text); }
    void DrawLine2(std::string_view text) { DrawLine(2, text); }
    void DrawLine3(std::string_view text) { DrawLine(3, text); }
    void DrawTitle(std::string_view text);

    const TStatisticsTable& Table() const { return table_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawLine(int line, std::string_view text);
    void Run(const std::vector<TRelCommand>& commands);

    std::unique_ptr<TRelCanvas> relCanvas_;
    TStatisticsTable table_;
};

}  // namespace quelvin
