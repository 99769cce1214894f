// The caliper page beside the readings graph: the drop-down, the selected caliper's range on the graph and
// the values of a time window in the labels.
#include "ui/MainWindow.h"

#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "platform/MessageBoxes.h"
#include "platform/TextCodec.h"
#include "ui/review/CaliperTexts.h"
#include "ui_MainWindow.h"

#include <array>
#include <utility>

namespace quelvin {

namespace {

// The value labels by variable (svSys, svDia, svHR, svMAP): mean, maximum, minimum.
std::array<std::pair<int, std::array<QLabel*, 3>>, 4> ValueLabels(const Ui::frmMain& ui) {
    // Each row pairs a variable's value with its mean, maximum and minimum labels;
    // ShowCaliperValues uses that value as the index into the value texts, so the order of the
    // rows here does not matter.
    return {{{svSys, {ui.lblCaliperSysAvg, ui.lblCaliperSysMax, ui.lblCaliperSysMin}},
             {svDia, {ui.lblCaliperDiaAvg, ui.lblCaliperDiaMax, ui.lblCaliperDiaMin}},
             {svMAP, {ui.lblCaliperMAPAvg, ui.lblCaliperMAPMax, ui.lblCaliperMAPMin}},
             {svHR, {ui.lblCaliperHrtAvg, ui.lblCaliperHrtMax, ui.lblCaliperHrtMin}}}};
}

// The caliper texts are held as Windows-1252 strings and are converted for the label.
void SetText(QLabel* label, const std::string& text) {
    label->setText(FromCp1252(text));
}

}  // namespace

// The time and count labels are blanked with a space and every value label gets a dash, so an
// empty page keeps its layout.
void TfrmMain::ClearCaliperLabels() {
    for (QLabel* label : {ui->lblCaliperStartTime, ui->lblCaliperStopTime, ui->lblCaliperSampleCount,
                          ui->lblCaliperDurationValue})
        label->setText(QStringLiteral(" "));
    for (const auto& row : ValueLabels(*ui))
        for (QLabel* label : row.second) label->setText(QStringLiteral("-"));
}

// The drop-down entries are built in list order.
void TfrmMain::FillCaliperList(TCalipersList& list) {
    QComboBox* combo = ui->comboCalipersNames;
    combo->clear();
    TCalipersRec caliper;
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetItem(i, caliper)) combo->addItem(FromCp1252(CaliperEntryText(caliper)));
    // After Find has looked up the remembered name, the entry at the list's ItemIndex is selected;
    // an index at or past Count selects nothing.
    if (!RememberedCaliperName.empty()) {
        int index = -1;
        list.Find(RememberedCaliperName, caliper, index);
        combo->setCurrentIndex(list.ItemIndex < list.Count() ? list.ItemIndex : -1);
    } else {
        combo->setCurrentIndex(-1);
        ClearCaliperLabels();
    }
    RememberedCaliperName.clear();
    // Calipers are made, changed and deleted only under the study's lease.
    EnableLeaseCommands();
    const bool any = list.Count() > 0;
    const int calipersTab = ui->pageGraphControls->indexOf(ui->tabCalipers);
    // The caliper statistics tab shows only while the list has calipers and the calipers tab
    // beside the graph is itself visible.
    ui->PageControl->setTabVisible(ui->PageControl->indexOf(ui->tabCalipersStats),
                                   any && ui->pageGraphControls->isTabVisible(calipersTab));
    combo->setEnabled(any);
    if (!any) ClearCaliperLabels();
}

std::string TfrmMain::GetSelectedCaliperName() const {
    const QComboBox* combo = ui->comboCalipersNames;
    if (combo->currentIndex() < 0) return {};
    // The drop-down text is converted back to Windows-1252, and the name is read out of the text
    // that CaliperEntryText built for the entry.
    return CaliperNameOfEntry(ToCp1252(combo->currentText()));
}

void TfrmMain::ShowSelectedCaliper(bool userSelection) {
    // Nothing changes unless the calipers tab is in front, and that includes the lease buttons.
    if (ui->pageGraphControls->currentWidget() != ui->tabCalipers) return;
    QComboBox* combo = ui->comboCalipersNames;
    combo->setEnabled(combo->count() > 0);
    const bool selected = combo->currentIndex() >= 0;
    if (selected && CaliperList) {
        TCalipersRec caliper;
        int index = -1;
        if (CaliperList->Find(GetSelectedCaliperName(), caliper, index))
            ShowCaliperRange(caliper, userSelection);
    }
    EnableLeaseCommands();
}

void TfrmMain::ReselectCaliperRange() {
    ShowSelectedCaliper(false);
}

void TfrmMain::ResetCaliperPanel(bool userSelection) {
    ClearCaliperLabels();
    ShowSelectedCaliper(userSelection);
}

void TfrmMain::ShowCaliperRange(const TCalipersRec& caliper, bool userSelection) {
    TTimeGraph& graph = GraphBP()->Graph->Graph();
    const int32_t first = graph.TimeToX(caliper.StartTime);
    const int32_t last = graph.TimeToX(caliper.StopTime);
    graph.SetTimeCursor(false);
    // A negative column means the time falls outside the graph; the box appears only for a user's
    // selection, and only once until CaliperRangeReported is reset.
    if ((first < 0 || last < 0) && userSelection && !CaliperRangeReported) {
        CaliperRangeReported = true;
        ShowInformation("", kInvalidCaliperRange);
    }
    graph.SetSelection(first, last, true);
    // Stop comes before start to match ShowCaliperValues' parameter order; the caliper's own times
    // are used in place of the columns' times.
    ShowCaliperValues(first, last, caliper.StopTime, caliper.StartTime);
    graph.SetTimeCursor(true);
}

// The columns come in drag order; the window runs from the earlier to the later.
void TfrmMain::ShowCaliperValues(int firstColumn, int lastColumn, TDateTime stopTime, TDateTime startTime) {
    // A right-to-left drag from column 300 to 120 becomes the window 120 to 300.
    if (firstColumn > lastColumn) std::swap(firstColumn, lastColumn);
    const TTimeGraph& graph = GraphBP()->Graph->Graph();
    const TDateTime start = startTime != 0 ? startTime : graph.XToTime(firstColumn);
    const TDateTime stop = stopTime != 0 ? stopTime : graph.XToTime(lastColumn);
    SetText(ui->lblCaliperStartTime, CaliperTimeText(start));
    SetText(ui->lblCaliperStopTime, CaliperTimeText(stop));
    SetText(ui->lblCaliperDurationValue, CaliperDurationText(start, stop));
    // The statistics are refreshed before the summary is read, so the window's values come from
    // the current readings.
    RefreshStatistics();
    std::array<TStatValues, StatVariableCount> summary;
    Statistics.GetWindowSummary({start, stop}, summary);
    const CaliperValueTexts texts = CaliperValues(summary);
    for (const auto& [variable, labels] : ValueLabels(*ui))
        for (std::size_t k = 0; k < labels.size(); ++k)
            SetText(labels[k], texts.Values[static_cast<std::size_t>(variable)][k]);
    SetText(ui->lblCaliperSampleCount, texts.SampleCount);
}

void TfrmMain::ClearGraphSelection() {
    // This runs with the last argument false, where a caliper's range is shown with true.
    GraphBP()->Graph->Graph().SetSelection(0, 4095, false);
}

void TfrmMain::CalipersNamesChanged() {
    // A new selection may report an off-graph range once more.
    CaliperRangeReported = false;
    ShowSelectedCaliper(true);
}

void TfrmMain::GraphControlsChanged() {
    QWidget* page = ui->pageGraphControls->currentWidget();
    if (page == ui->tabCalipers) {
        CaliperRangeReported = false;
        ResetCaliperPanel(true);
    } else if (page == ui->tabThresholds) {
        ClearGraphSelection();
    }
}

}  // namespace quelvin
