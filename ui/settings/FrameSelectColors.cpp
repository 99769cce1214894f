/*
 * Shows one colour button per table row and a sample time graph that previews the choices. The
 * frame keeps its own table in colors_. A button click asks ColorDialog for a colour and writes it
 * into the button's entry and its follower, then redraws the button face. Depending on the row's
 * effect, the sample is then left alone, takes the colours and repaints, or also switches to line
 * or bar painting. GetColors hands the host the table with each follower copied from its leader,
 * and a left click on the sample toggles its mode.
 */
#include "ui/settings/FrameSelectColors.h"

#include "graphs/TimeGraphPainters.h"
#include "graphs/TimeGraphView.h"
#include "graphs/model/SampleGraph.h"
#include "platform/canvas/Color.h"
#include "ui_FrameSelectColors.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <array>

namespace quelvin {

namespace {

// What the sample does after a button's colour changed.
enum class SampleEffect { None, Repaint, LineMode, BarMode };

// One colour button: a pointer to its member in the generated form (reached through ui_ with ->*),
// the table entry it edits, an optional second entry that gets the same colour, and how the sample
// reacts.
struct ColorButtonRow {
    QToolButton* Ui::FrameSelectColors::*Button;
    std::size_t Entry;
    std::size_t Follower;  // the entry that always takes the same colour; kNone for none
    SampleEffect Effect;
};

// GraphColorCount marks "no follower"; GetColors and ColorButtonClick test Follower against it
// before they index the table.
constexpr std::size_t kNone = GraphColorCount;

// The diastolic entries 3 to 5 have no buttons: they follow the systolic ones.
constexpr std::array<ColorButtonRow, 21> kColorButtons = {{
    {&Ui::FrameSelectColors::btSysColor, 0, 3, SampleEffect::LineMode},
    {&Ui::FrameSelectColors::btAboveSysColor, 1, 4, SampleEffect::LineMode},
    {&Ui::FrameSelectColors::btBelowSysColor, 2, 5, SampleEffect::LineMode},
    {&Ui::FrameSelectColors::btHrtColor, 6, kNone, SampleEffect::Repaint},
    {&Ui::FrameSelectColors::btThreshColor, 7, kNone, SampleEffect::Repaint},
    {&Ui::FrameSelectColors::btBarColor, 8, kNone, SampleEffect::BarMode},
    {&Ui::FrameSelectColors::btGridColor, 9, kNone, SampleEffect::Repaint},
    {&Ui::FrameSelectColors::btSysAvgColor, 10, kNone, SampleEffect::None},
    {&Ui::FrameSelectColors::btDiaAvgColor, 11, kNone, SampleEffect::None},
    {&Ui::FrameSelectColors::btHrtAvgColor, 12, kNone, SampleEffect::None},
    {&Ui::FrameSelectColors::btMAPAvgColor, 13, kNone, SampleEffect::None},
    {&Ui::FrameSelectColors::btPPAvgColor, 14, kNone, SampleEffect::None},
    {&Ui::FrameSelectColors::btPRPAvgColor, 15, kNone, SampleEffect::None},
    {&Ui::FrameSelectColors::btTableBarForeColor, 16, kNone, SampleEffect::None},
    {&Ui::FrameSelectColors::btTableBarBackColor, 17, kNone, SampleEffect::None},
    {&Ui::FrameSelectColors::btTableSysForeColor, 18, kNone, SampleEffect::None},
    {&Ui::FrameSelectColors::btTableSysBackColor, 19, kNone, SampleEffect::None},
    {&Ui::FrameSelectColors::btTableDiaForeColor, 20, kNone, SampleEffect::None},
    {&Ui::FrameSelectColors::btTableDiaBackColor, 21, kNone, SampleEffect::None},
    {&Ui::FrameSelectColors::btWhiteCoatPeriodColor, 22, kNone, SampleEffect::Repaint},
    {&Ui::FrameSelectColors::btSleepPeriodColor, 23, kNone, SampleEffect::Repaint},
}};

// QColorDialog::getColor returns an invalid colour when the user cancels; that becomes nothing, so
// the caller leaves the entry unchanged.
std::optional<QColor> AskQColorDialog(QWidget* parent, const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

}  // namespace

TFrameSelectColors::TFrameSelectColors(QWidget* parent)
    : QWidget(parent), ColorDialog(AskQColorDialog), ui_(std::make_unique<Ui::FrameSelectColors>()) {
    ui_->setupUi(this);
    for (const ColorButtonRow& row : kColorButtons) {
        QToolButton* button = ui_.get()->*row.Button;
        // The face shows the colour; the library's caption is kept for the hint only.
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // The lambda keeps the button, and ColorButtonClick finds its row by comparing widgets, so
        // every button shares one handler.
        connect(button, &QToolButton::clicked, this, [this, button] { ColorButtonClick(button); });
    }
    // The view calls BPGraphPaint on each repaint, and what it draws depends on lineGraph_ at that
    // moment.
    ui_->BPGraph->SetPaintHandler([this](Canvas& canvas) { BPGraphPaint(canvas); });
    connect(ui_->BPGraph, &TimeGraphView::MouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                if (button == Qt::LeftButton) BPGraphClick();
            });
    SetColors(DefaultGraphColors);
}

TFrameSelectColors::~TFrameSelectColors() = default;

void TFrameSelectColors::SetColors(const TGraphColors& colors) {
    colors_ = colors;
    for (const ColorButtonRow& row : kColorButtons)
        ShowButtonColor(ui_.get()->*row.Button, colors_[row.Entry]);
    // A new table always starts the sample in line mode; SetDefaultColors keeps the current mode
    // instead.
    lineGraph_ = true;
    FillSampleGraph(ui_->BPGraph->Graph(), GetColors());
    ui_->BPGraph->Repaint();
}

TGraphColors TFrameSelectColors::GetColors() const {
    TGraphColors colors = colors_;
    for (const ColorButtonRow& row : kColorButtons)
        if (row.Follower != kNone) colors[row.Follower] = colors[row.Entry];
    return colors;
}

void TFrameSelectColors::SetDefaultColors() {
    colors_ = DefaultGraphColors;
    for (const ColorButtonRow& row : kColorButtons)
        ShowButtonColor(ui_.get()->*row.Button, colors_[row.Entry]);
    // Unlike SetColors, this neither refills the sample nor resets lineGraph_, so the sample's
    // readings and mode stay and only its colours change.
    CopyColorsToSample();
}

void TFrameSelectColors::SetLineGraph(bool lineGraph) {
    lineGraph_ = lineGraph;
    ui_->BPGraph->Repaint();
}

void TFrameSelectColors::BPGraphClick() {
    SetLineGraph(!lineGraph_);
}

void TFrameSelectColors::BPGraphPaint(Canvas& canvas) {
    TTimeGraph& graph = ui_->BPGraph->Graph();
    if (lineGraph_)
        PaintLineGraph(graph, canvas);
    else
        PaintBarGraph(graph, canvas);
    // The grid is drawn last so it lies over the line or bar series.
    PaintGrid(graph, canvas);
}

void TFrameSelectColors::ColorButtonClick(QToolButton* button) {
    for (const ColorButtonRow& row : kColorButtons) {
        // A button that is not in the table does nothing.
        if (ui_.get()->*row.Button != button) continue;
        // Without a picker, or when the picker returns nothing, the entry, the button and the
        // sample stay as they were.
        if (!ColorDialog) return;
        const std::optional<QColor> chosen = ColorDialog(this, ToQColor(colors_[row.Entry]));
        if (!chosen) return;
        const TColor color = FromQColor(*chosen);
        colors_[row.Entry] = color;
        // This keeps colors_ in step with GetColors: the systolic rows also set the diastolic
        // entries 3 to 5.
        if (row.Follower != kNone) colors_[row.Follower] = color;
        ShowButtonColor(button, color);
        switch (row.Effect) {
            // These rows change only colors_ and the button face; the sample keeps its old colours
            // until a later copy.
            case SampleEffect::None:
                break;
            case SampleEffect::Repaint:
                CopyColorsToSample();
                break;
            // The sample takes the colours and switches to the mode that shows the edited entry;
            // SetLineGraph repaints it.
            case SampleEffect::LineMode:
                ui_->BPGraph->Graph().Colors = colors_;
                SetLineGraph(true);
                break;
            case SampleEffect::BarMode:
                ui_->BPGraph->Graph().Colors = colors_;
                SetLineGraph(false);
                break;
        }
        return;
    }
}

TimeGraphView* TFrameSelectColors::BPGraph() const {
    return ui_->BPGraph;
}

QToolButton* TFrameSelectColors::ButtonFor(std::size_t index) const {
    for (const ColorButtonRow& row : kColorButtons)
        if (row.Entry == index) return ui_.get()->*row.Button;
    return nullptr;
}

// This reads back the colour that ShowButtonColor stored as a property, not the icon's pixels.
TColor TFrameSelectColors::ButtonColor(const QToolButton* button) {
    return button->property(kFaceColorProperty).value<TColor>();
}

void TFrameSelectColors::ShowButtonColor(QToolButton* button, TColor color) {
    button->setProperty(kFaceColorProperty, QVariant::fromValue(color));
    // The swatch is 28 by 14 pixels with a dark grey frame; the rectangle is shrunk by one pixel
    // on the right and bottom so the outline stays inside the pixmap.
    QPixmap face(28, 14);
    face.fill(ToQColor(color));
    QPainter painter(&face);
    painter.setPen(Qt::darkGray);
    painter.drawRect(face.rect().adjusted(0, 0, -1, -1));
    painter.end();
    button->setIconSize(face.size());
    button->setIcon(QIcon(face));
}

void TFrameSelectColors::CopyColorsToSample() {
    ui_->BPGraph->Graph().Colors = colors_;
    ui_->BPGraph->Repaint();
}

}  // namespace quelvin
