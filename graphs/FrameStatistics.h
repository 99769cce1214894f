#pragma once
// One statistics table of the main window: a group box whose picture shows the table drawn in relative
// units from the language library's layout, with cells, up to three lines under it and a title above. Fitted
// to the frame, the table's type and columns grow with the frame, and the frame draws what it holds again
// at each new size.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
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

    // Fitted: the font size and UnitX grow together from 8 points and 70 so that the layout's extent (its
    // items, the title's rule) fills the picture's width or height, whichever comes first; never smaller.
    // A shown frame takes the height of the table at the size its width allows, and draws the table again
    // whenever the picture changes size. Off (the default): 8 and 70.
    void SetFitToFrame(bool on);
    bool FitToFrame() const { return fit_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // What was drawn since the last LoadLayout, in order, so a new size can draw it again.
    struct Drawn {
        enum class Kind { Layout, Cell, Line, Title } What;
        int Row = 0;  // the line number for Line
        int Column = 0;
        std::string Text;  // the layout's name for Layout
        uint8_t Alignment = 0;
        int32_t XOffset = 0;
    };
    void Draw(const Drawn& item);
    void DrawLine(int line, std::string_view text);
    void Run(const std::vector<TRelCommand>& commands);
    // Font size and UnitX for the picture's size (fitted), or the fixed 8 and 70. Fitted and shown, the
    // frame's height becomes that of the table at the size its width allows.
    void Fit();
    // The largest font size (at least 8) whose table fits `width` x `height` pixels, and the table's right
    // edge and bottom row in pixels at a font size and line height.
    int FittedSize(int width, int height);
    int TableRight(int fontSize) const;
    int TableBottom(int lineHeight) const;
    void Redraw();

    std::unique_ptr<TRelCanvas> relCanvas_;
    TStatisticsTable table_;
    bool fit_ = false;
    // The layout's extent in relative units: right edge and bottom row of its items (the rule included).
    int32_t extentX_ = 0;
    int32_t extentY_ = 0;
    std::vector<Drawn> drawn_;
    bool redrawing_ = false;
};

}  // namespace quelvin
