#pragma once
// The colours page: a colour button per stored colour on three tabs (graph, hourly averages, tables) and a
// live sample graph that shows the graph colours as they are chosen. The frame keeps its own copy of the 24
// colours; the host reads them with GetColors when it saves.

#include "core/settings/ConfigRecords.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QToolButton;

namespace Ui {
class FrameSelectColors;
}

namespace quelvin {

class Canvas;
class TimeGraphView;

// Asks the user for a colour, preset to `initial`; nothing when the user cancels. The frame's default opens
// QColorDialog; tests script it.
using ColorPicker = std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)>;

class TFrameSelectColors : public QWidget {
    Q_OBJECT
public:
    explicit TFrameSelectColors(QWidget* parent = nullptr);
    ~TFrameSelectColors() override;

    // Takes the 24 colours, gives each button its colour, rebuilds the sample and repaints it (line mode).
    void SetColors(const TGraphColors& colors);
    // The buttons' colours; the diastolic entries 3 to 5 repeat the systolic buttons 0 to 2.
    TGraphColors GetColors() const;
    // The built-in table into buttons, copy and sample; the sample's readings stay.
    void SetDefaultColors();

    bool LineGraph() const { return lineGraph_; }
    void SetLineGraph(bool lineGraph);

    // A click on the sample toggles line and bar painting.
    void BPGraphClick();
    void BPGraphPaint(Canvas& canvas);
    // The click handler of every colour button: asks ColorDialog and applies the button's table row.
    void ColorButtonClick(QToolButton* button);

    // The colour dialog seam; tests replace it.
    ColorPicker ColorDialog;

    TimeGraphView* BPGraph() const;
    // The colour button of entry `index` (0-23); nullptr for the diastolic entries 3-5, which have none.
    QToolButton* ButtonFor(std::size_t index) const;
    // The colour a button's face shows.
    static TColor ButtonColor(const QToolButton* button);

private:
    static constexpr const char* kFaceColorProperty = "faceColor";

    void ShowButtonColor(QToolButton* button, TColor color);
    void CopyColorsToSample();

    std::unique_ptr<Ui::FrameSelectColors> ui_;
    TGraphColors colors_ = DefaultGraphColors;
    bool lineGraph_ = true;
};

}  // namespace quelvin
