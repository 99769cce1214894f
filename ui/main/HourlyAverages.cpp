// The hourly-average page: the grid and graph filled from the study and its comparison test, the compare
// mode, the comparison test picker, the curve switches in the grid's header and the grid's cursor rows.
#include "ui/MainWindow.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "graphs/model/StudyComparison.h"
#include "platform/SlotGuard.h"
#include "ui/main/HourlyCellDelegate.h"
#include "ui/main/StatisticsView.h"
#include "ui/models/HourlyAveragesModel.h"
#include "ui/widgets/ModelGrid.h"
#include "ui_MainWindow.h"

namespace quelvin {

namespace {

// The header columns that carry curve check boxes: 2 to 7 inclusive, six columns matching
// kCurveOfColumn's six entries.
constexpr int kFirstCurveColumn = 2;
constexpr int kLastCurveColumn = 7;

// The curve of each check-box column 2 to 7.
constexpr TAvgGraphKind kCurveOfColumn[] = {agSys, agDia, agHrt, agMAP, agPP, agPRP};

// Saves one curve switch to the settings; a column outside 2 to 7 stores nothing.
void StoreCurveSetting(int column, bool checked) {
    TConfigFile& settings = ConfigFile();
    switch (column) {
        case 2:
            settings.SetHourlyAvgSys(checked);
            break;
        case 3:
            settings.SetHourlyAvgDia(checked);
            break;
        case 4:
            settings.SetHourlyAvgHrt(checked);
            break;
        case 5:
            settings.SetHourlyAvgMap(checked);
            break;
        case 6:
            settings.SetHourlyAvgPp(checked);
            break;
        case 7:
            settings.SetHourlyAvgPrp(checked);
            break;
        default:
            break;
    }
}

}  // namespace

void TfrmMain::ConnectHourlyAverages() {
    ModelGrid* grid = GridHourlyAvgs();
    // The grid is given as the delegate's parent.
    grid->setItemDelegate(new HourlyCellDelegate(grid));
    connect(grid, &ModelGrid::SelectCell, this,
            Guarded([this](int column, int row) { GridHourlyAvgsSelectCell(column, row); }));
    connect(grid, &ModelGrid::ClickCell, this,
            Guarded([this](int column, int row) { GridHourlyAvgsClickCell(column, row); }));
    connect(grid, &ModelGrid::DblClickCell, this,
            Guarded([this](int column, int row) { GridHourlyAvgsDblClickCell(column, row); }));

    TimeGraphView* graph = HourlyAvgs()->Graph;
    // The graph calls back into this window to paint the hourly overlay.
    graph->SetPaintHandler([this](Canvas& canvas) { HourlyAvgsGraphPaint(canvas); });
    connect(graph, &TimeGraphView::MouseDown, this,
            Guarded([this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
                HourlyAvgsGraphMouseDown(button, modifiers, x, y);
            }));
    connect(graph, &TimeGraphView::MouseMove, this,
            Guarded([this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y) {
                HourlyAvgsGraphMouseMove(buttons, modifiers, x, y);
            }));
}

void TfrmMain::ShowStudyComparison(int mode, int startHour) {
    TQuelvinProFile& study = StudyFile();
    if (!study.IsOpen()) return;
    // The snapshot is held for the whole function, so every read of the study during the fill sees
    // one look at the file.
    const IniSnapshot studyLook = study.Snapshot();  // one look at the file for the page
    TStatistics& statistics = statistics_->Current();
    // The model builds the comparison table from the study, the comparison test, the current
    // statistics and the settings. A startHour of -1 is passed on to the model unchanged.
    const TStudyComparison& table =
        HourlyModel().Show(study, ComparisonStudyFile(), statistics, ConfigFile(), mode, startHour);

    ModelGrid& grid = *GridHourlyAvgs();
    // Row 0, the header, keeps its height; rows 1 up to ComparisonRows take the table's heights.
    for (int row = 1; row < ComparisonRows; ++row)
        grid.SetRowHeight(row, table.RowHeights[static_cast<std::size_t>(row)]);
    grid.resizeColumnToContents(1);

    TFrameGraph& frame = *HourlyAvgs();
    // The order is table onto graph, scale for the mode, thresholds (which repaint the graph and
    // axis), title, then a final repaint.
    ApplyStudyComparison(table, frame.Graph->Graph());
    ScaleHourlyGraph(mode);
    SetGraphThresholds(frame, table.PlaceholderThresholds);
    frame.SetTitle(table.Title);
    frame.Graph->Repaint();
}

int TfrmMain::GetCompareMode() const {
    // When no radio button is checked, hourly averages is reported.
    if (ui->rbHourlyAverages->isChecked()) return cmHourlyAverages;
    if (ui->rbBothStudies->isChecked()) return cmBothStudies;
    if (ui->rbDifference->isChecked()) return cmDifference;
    return cmHourlyAverages;
}

// An unknown mode leaves the radio buttons as they are.
void TfrmMain::SetCompareMode(int mode) {
    switch (mode) {
        case cmHourlyAverages:
            ui->rbHourlyAverages->setChecked(true);
            break;
        case cmBothStudies:
            ui->rbBothStudies->setChecked(true);
            break;
        case cmDifference:
            ui->rbDifference->setChecked(true);
            break;
        default:
            break;
    }
}

void TfrmMain::GetComparisonStudy() {
    TQuelvinProFile& study = StudyFile();
    MainWindowEntries& entries = Entries();
    // Both an open study and a comparison-test picker are needed.
    if (!study.IsOpen() || !entries.SelectComparisonTest) return;
    TQuelvinProFile& comparison = ComparisonStudyFile();
    comparison.Open(study.FileName());
    // Only a picker result of 1 goes on; any other result leaves the page and the modes unchanged.
    if (entries.SelectComparisonTest(comparison, study.GetTestBeginDate()) != 1) return;
    ui->rbBothStudies->setEnabled(true);
    ui->rbDifference->setEnabled(true);
    // Once a comparison test is chosen, the single-study mode is moved to both studies.
    if (GetCompareMode() == cmHourlyAverages) SetCompareMode(cmBothStudies);
    ShowStudyComparison(GetCompareMode(), -1);
}

TAvgGraph TfrmMain::GetAvgGraphLines() const {
    TAvgGraph lines;
    // A checked column c adds kCurveOfColumn[c - 2]; for example, a checked column 3 adds agDia.
    for (int column = kFirstCurveColumn; column <= kLastCurveColumn; ++column)
        if (GridHourlyAvgs()->HeaderChecked(column))
            lines.Include(kCurveOfColumn[column - kFirstCurveColumn]);
    return lines;
}

void TfrmMain::GridHourlyAvgsSelectCell(int column, int row) {
    // Selecting the same cell again does nothing.
    if (column == hourlyColumn_ && row == hourlyRow_) return;
    hourlyColumn_ = column;
    hourlyRow_ = row;
    // Only rows from ComparisonFirstHourRow on are hour rows that move the cursor.
    if (row >= ComparisonFirstHourRow) MoveHourlyCursorToRow(row);
}

void TfrmMain::GridHourlyAvgsClickCell(int column, int row) {
    ModelGrid& grid = *GridHourlyAvgs();
    TFrameGraph& frame = *HourlyAvgs();
    // A click below the header only pages the graph back to its current cursor.
    if (row != 0) {
        ScrollGraphTo(frame, frame.Graph->Graph().TimeCursorStart());
        return;
    }
    if (!grid.HasHeaderCheckBox(column)) return;
    // A header click toggles that column's curve, saves it to the settings and repaints.
    const bool checked = !grid.HeaderChecked(column);
    grid.SetHeaderChecked(column, checked);
    StoreCurveSetting(column, checked);
    frame.Graph->Repaint();
}

void TfrmMain::GridHourlyAvgsDblClickCell(int column, int row) {
    GridHourlyAvgsClickCell(column, row);
}

void TfrmMain::MoveHourlyCursorToRow(int row) {
    // Grid row r is passed as r-3 to MoveCursorToRow, which takes reading r-4. For example, row 5
    // gives reading 1.
    MoveCursorToRow(*HourlyAvgs(), 1, row - 3);
}

}  // namespace quelvin
