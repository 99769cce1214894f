// The hourly-average page: the grid and graph filled from the study and its comparison test, the compare
// mode, the comparison test picker, the curve switches in the grid's header and the grid's cursor rows.
#include "ui/main/HourlyView.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "graphs/model/StudyComparison.h"
#include "graphs/model/StudyGraph.h"
#include "platform/SlotGuard.h"
#include "ui/main/HourlyCellDelegate.h"
#include "ui/models/HourlyAveragesModel.h"
#include "ui/widgets/ModelGrid.h"

#include <QRadioButton>

namespace quelvin {

namespace {

// The curve check-box columns, 2 to 7 inclusive, one for each entry of kCurveOfColumn.
constexpr int kFirstCurveColumn = 2;
constexpr int kLastCurveColumn = 7;

// The curve of each check-box column 2 to 7.
constexpr TAvgGraphKind kCurveOfColumn[] = {agSys, agDia, agHrt, agMAP, agPP, agPRP};

}  // namespace

HourlyView::HourlyView(const HourlyWidgets& widgets, TQuelvinProFile& study, TQuelvinProFile& comparison,
                       TConfigFile& settings, std::unique_ptr<HourlyServices> services)
    : w_(widgets),
      study_(study),
      comparison_(comparison),
      settings_(settings),
      services_(std::move(services)),
      graph_(widgets.HourlyAvgs->Graph) {
    ModelGrid* grid = w_.GridHourlyAvgs;
    // The grid owns its HourlyAveragesModel, and Model() relies on the grid holding exactly this
    // type.
    grid->setModel(new HourlyAveragesModel(grid));
    // Only the curve columns get header check boxes.
    for (int column = kFirstCurveColumn; column <= kLastCurveColumn; ++column)
        grid->SetHeaderCheckBox(column, true);
    grid->setItemDelegate(new HourlyCellDelegate(grid));
    // The member signals_ is the context object of each connection, so Qt drops the connections,
    // and the lambdas capturing this, with the view.
    QObject::connect(grid, &ModelGrid::SelectCell, &signals_,
                     Guarded([this](int column, int row) { GridSelectCell(column, row); }));
    // A double click does what a click does.
    for (auto signal : {&ModelGrid::ClickCell, &ModelGrid::DblClickCell})
        QObject::connect(grid, signal, &signals_,
                         Guarded([this](int column, int row) { GridClickCell(column, row); }));

    TimeGraphView* graph = w_.HourlyAvgs->Graph;
    graph->SetPaintHandler([this](Canvas& canvas) { GraphPaint(canvas); });
    // A mouse down goes to the same handler as a move, with its single button; y is not used.
    QObject::connect(graph, &TimeGraphView::MouseDown, &signals_,
                     Guarded([this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int) {
                         GraphMouseMove(button, modifiers, x);
                     }));
    QObject::connect(graph, &TimeGraphView::MouseMove, &signals_,
                     Guarded([this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int) {
                         GraphMouseMove(buttons, modifiers, x);
                     }));
}

HourlyView::~HourlyView() {
    // The paint handler captures this, so it is cleared on destruction when the graph still
    // exists.
    if (TimeGraphView* graph = graph_.data(); graph != nullptr) graph->SetPaintHandler({});
}

void HourlyView::UseServices(std::unique_ptr<HourlyServices> services) {
    services_ = std::move(services);
}

HourlyAveragesModel& HourlyView::Model() const {
    // The static_cast relies on the model the constructor put on the grid.
    return *static_cast<HourlyAveragesModel*>(w_.GridHourlyAvgs->model());
}

// Resets the page for a study: single-study mode, the comparison opened on the same file and test,
// and the comparison modes disabled until a test is picked.
void HourlyView::StartOnStudy() {
    w_.rbHourlyAverages->setChecked(true);
    comparison_.Open(study_.FileName());
    comparison_.SetTestNumber(study_.TestNumber());
    // Picking a comparison test is offered only when the study has more than one test.
    w_.btGetCompStudy->setEnabled(study_.GetTestCount() > 1);
    w_.rbBothStudies->setEnabled(false);
    w_.rbDifference->setEnabled(false);
    // With no curve switched on, systolic and diastolic are restored from the settings; the other
    // four stay off.
    if (GetAvgGraphLines().Empty()) {
        w_.GridHourlyAvgs->SetHeaderChecked(kFirstCurveColumn, settings_.GetHourlyAvgSys());
        w_.GridHourlyAvgs->SetHeaderChecked(kFirstCurveColumn + 1, settings_.GetHourlyAvgDia());
    }
}

void HourlyView::ShowStudyComparison(int mode, int startHour) {
    if (!study_.IsOpen()) return;
    const IniSnapshot studyLook = study_.Snapshot();  // one look at the file for the page
    const TStudyComparison& table =
        Model().Show(study_, comparison_, services_->Statistics(), settings_, mode, startHour);

    ModelGrid& grid = *w_.GridHourlyAvgs;
    for (int row = 1; row < ComparisonRows; ++row)
        grid.SetRowHeight(row, table.RowHeights[static_cast<std::size_t>(row)]);
    grid.resizeColumnToContents(1);

    TFrameGraph& frame = *w_.HourlyAvgs;
    ApplyStudyComparison(table, frame.Graph->Graph());
    ScaleGraph(mode);
    // The thresholds are set from the study and settings, with placeholders when the table asks
    // for them.
    SetStudyGraphThresholds(frame.Graph->Graph(), study_, settings_, table.PlaceholderThresholds);
    frame.Graph->Repaint();
    frame.AxisPaint();
    frame.SetTitle(table.Title);
    frame.Graph->Repaint();
}

void HourlyView::Refill() {
    // -1 is the start hour that GetComparisonStudy also passes for a fresh fill.
    ShowStudyComparison(GetCompareMode(), -1);
}

void HourlyView::PageShown() {
    Refill();
    // After the refill, the graph's cursor follows the grid's current row when it is an hour row.
    const int row = w_.GridHourlyAvgs->Row();
    if (row >= ComparisonFirstHourRow) MoveHourlyCursorToRow(row);
}

int HourlyView::GetCompareMode() const {
    if (w_.rbHourlyAverages->isChecked()) return cmHourlyAverages;
    if (w_.rbBothStudies->isChecked()) return cmBothStudies;
    if (w_.rbDifference->isChecked()) return cmDifference;
    return cmHourlyAverages;
}

void HourlyView::SetCompareMode(int mode) {
    switch (mode) {
        case cmHourlyAverages:
            w_.rbHourlyAverages->setChecked(true);
            break;
        case cmBothStudies:
            w_.rbBothStudies->setChecked(true);
            break;
        case cmDifference:
            w_.rbDifference->setChecked(true);
            break;
        default:
            break;
    }
}

void HourlyView::GetComparisonStudy() {
    if (!study_.IsOpen()) return;
    comparison_.Open(study_.FileName());
    // Only a picker result of 1 goes on, and the services decide which test is chosen.
    if (services_->SelectComparisonTest(comparison_, study_.GetTestBeginDate()) != 1) return;
    w_.rbBothStudies->setEnabled(true);
    w_.rbDifference->setEnabled(true);
    // A chosen comparison switches the single-study mode to both studies.
    if (GetCompareMode() == cmHourlyAverages) SetCompareMode(cmBothStudies);
    ShowStudyComparison(GetCompareMode(), -1);
}

TAvgGraph HourlyView::GetAvgGraphLines() const {
    TAvgGraph lines;
    for (int column = kFirstCurveColumn; column <= kLastCurveColumn; ++column)
        if (w_.GridHourlyAvgs->HeaderChecked(column))
            lines.Include(kCurveOfColumn[column - kFirstCurveColumn]);
    return lines;
}

void HourlyView::GridSelectCell(int column, int row) {
    // Selecting the same cell again does nothing, so the cursor is moved only on a real change.
    if (column == selectedColumn_ && row == selectedRow_) return;
    selectedColumn_ = column;
    selectedRow_ = row;
    if (row >= ComparisonFirstHourRow) MoveHourlyCursorToRow(row);
}

void HourlyView::GridClickCell(int column, int row) {
    ModelGrid& grid = *w_.GridHourlyAvgs;
    TFrameGraph& frame = *w_.HourlyAvgs;
    if (row != 0) {
        // A click below the header only pages the graph back to its time cursor.
        services_->ScrollGraphTo(frame, frame.Graph->Graph().TimeCursorStart());
        return;
    }
    if (!grid.HasHeaderCheckBox(column)) return;
    // A header check box toggles, its setting is saved and the graph is repainted to show or hide
    // the curve.
    const bool checked = !grid.HeaderChecked(column);
    grid.SetHeaderChecked(column, checked);
    StoreCurveSetting(column, checked);
    frame.Graph->Repaint();
}

// Columns outside 2 to 7 store nothing.
void HourlyView::StoreCurveSetting(int column, bool checked) {
    switch (column) {
        case 2:
            settings_.SetHourlyAvgSys(checked);
            break;
        case 3:
            settings_.SetHourlyAvgDia(checked);
            break;
        case 4:
            settings_.SetHourlyAvgHrt(checked);
            break;
        case 5:
            settings_.SetHourlyAvgMap(checked);
            break;
        case 6:
            settings_.SetHourlyAvgPp(checked);
            break;
        case 7:
            settings_.SetHourlyAvgPrp(checked);
            break;
        default:
            break;
    }
}

void HourlyView::MoveHourlyCursorToRow(int row) {
    // Grid row r goes to the services as r-3; for example, row 5 is passed as 2.
    services_->MoveCursorToReading(*w_.HourlyAvgs, row - 3);
}

void HourlyView::HideTimeCursor() {
    TTimeGraph& graph = w_.HourlyAvgs->Graph->Graph();
    // The cursor's current state is saved so that RestoreTimeCursor can bring it back, so hide
    // must come before restore.
    savedCursor_ = graph.TimeCursor();
    graph.SetTimeCursor(false);
}

void HourlyView::RestoreTimeCursor() {
    w_.HourlyAvgs->Graph->Graph().SetTimeCursor(savedCursor_);
}

}  // namespace quelvin
