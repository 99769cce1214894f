// The caliper page and the caliper statistics page: the drop-down, the selected caliper's range on the
// readings graph and the values of a time window in the labels; drawing, editing and deleting calipers
// (every change saved to the study at once, and only under its lease); one statistics table per caliper.
#include "ui/main/CalipersView.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "graphs/FrameGraph.h"
#include "graphs/FrameStatistics.h"
#include "graphs/TimeGraphView.h"
#include "platform/Localizer.h"
#include "platform/MouseFencer.h"
#include "platform/TextCodec.h"
#include "ui/main/StatisticsTables.h"
#include "ui/review/CaliperTexts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScopeGuard>
#include <QTabWidget>

#include <algorithm>
#include <utility>

namespace quelvin {

namespace {

// This matches the editor's result for a saved caliper (2 is a cancel).
constexpr int kModalOk = 1;
// This matches the answer AskYesNo returns for yes.
constexpr int kAnswerYes = 6;

constexpr const char* kFrameName = "FrameStatistics";
// This property marks the tables this view made, so a redraw deletes only those and leaves the
// other children of the scroll contents in place.
constexpr const char* kCaliperTableProperty = "caliperTable";
// The size of one table, as the statistics page's tables are drawn.
constexpr int kTableWidth = 440;
constexpr int kTableHeight = 130;

void SetText(QLabel* label, const std::string& text) {
    label->setText(FromCp1252(text));
}

}  // namespace

// The study and the settings are held by reference and must outlive the view; the view owns the
// services but not the widgets, whose pointers are copied.
CalipersView::CalipersView(const CalipersWidgets& widgets, TQuelvinProFile& study, TConfigFile& settings,
                           std::unique_ptr<CalipersServices> services)
    : w_(widgets), study_(study), settings_(settings), services_(std::move(services)) {}

CalipersView::~CalipersView() = default;

// ---- The list ----

void CalipersView::StartEmpty() {
    // Any list already held is dropped and nothing is saved.
    list_ = std::make_unique<TCalipersList>();
}

void CalipersView::Forget() {
    // Without a list, the commands, FillList and the statistics page all return early.
    list_.reset();
}

void CalipersView::LoadFromStudy() {
    // An existing list object is kept and read into; a list is made only when none exists.
    if (!list_) list_ = std::make_unique<TCalipersList>();
    study_.LoadCalipers(*list_);
}

bool CalipersView::CanAddCaliper() const {
    // With no list, no caliper can be added.
    return list_ && list_->Count() < kMaxPageCalipers;
}

// ---- The caliper page ----

void CalipersView::ClearCaliperLabels() {
    for (QLabel* label : {w_.lblCaliperStartTime, w_.lblCaliperStopTime, w_.lblCaliperSampleCount,
                          w_.lblCaliperDurationValue})
        label->setText(QStringLiteral(" "));
    for (const auto& row : w_.Values)
        for (QLabel* label : row)
            if (label != nullptr) label->setText(QStringLiteral("-"));
}

void CalipersView::FillList() {
    if (!list_) return;
    TCalipersList& list = *list_;
    QComboBox* combo = w_.comboCalipersNames;
    combo->clear();
    TCalipersRec caliper;
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetItem(i, caliper)) combo->addItem(FromCp1252(CaliperEntryText(caliper)));
    if (!rememberedName_.empty()) {
        int index = -1;
        list.Find(rememberedName_, caliper, index);
        // The remembered caliper is selected again at the list's ItemIndex, as left by the lookup;
        // an index past the end selects nothing.
        combo->setCurrentIndex(list.ItemIndex < list.Count() ? list.ItemIndex : -1);
    } else {
        combo->setCurrentIndex(-1);
        ClearCaliperLabels();
    }
    rememberedName_.clear();
    // Calipers are made, changed and deleted only under the study's lease.
    services_->EnableLeaseCommands();
    const bool any = list.Count() > 0;
    const int calipersTab = w_.pageGraphControls->indexOf(w_.tabCalipers);
    // The statistics tab shows only while there are calipers and the calipers tab beside the graph
    // is visible.
    w_.PageControl->setTabVisible(w_.PageControl->indexOf(w_.tabCalipersStats),
                                  any && w_.pageGraphControls->isTabVisible(calipersTab));
    combo->setEnabled(any);
    if (!any) ClearCaliperLabels();
}

std::string CalipersView::GetSelectedCaliperName() const {
    const QComboBox* combo = w_.comboCalipersNames;
    if (combo->currentIndex() < 0) return {};
    return CaliperNameOfEntry(ToCp1252(combo->currentText()));
}

void CalipersView::ShowSelectedCaliper(bool userSelection) {
    // Only while the calipers tab is in front are the range, the values and the lease buttons
    // updated.
    if (w_.pageGraphControls->currentWidget() != w_.tabCalipers) return;
    QComboBox* combo = w_.comboCalipersNames;
    combo->setEnabled(combo->count() > 0);
    const bool selected = combo->currentIndex() >= 0;
    if (selected && list_) {
        TCalipersRec caliper;
        int index = -1;
        if (list_->Find(GetSelectedCaliperName(), caliper, index)) ShowCaliperRange(caliper, userSelection);
    }
    services_->EnableLeaseCommands();
}

void CalipersView::ReselectCaliperRange() {
    ShowSelectedCaliper(false);
}

void CalipersView::ResetCaliperPanel(bool userSelection) {
    ClearCaliperLabels();
    ShowSelectedCaliper(userSelection);
}

void CalipersView::ShowCaliperRange(const TCalipersRec& caliper, bool userSelection) {
    TTimeGraph& graph = w_.GraphBP->Graph->Graph();
    const int32_t first = graph.TimeToX(caliper.StartTime);
    const int32_t last = graph.TimeToX(caliper.StopTime);
    graph.SetTimeCursor(false);
    // TimeToX gives a negative column for a time off the graph. The box appears once per
    // selection, until CalipersNamesChanged, GraphControlsChanged, Edit or Delete resets the flag.
    if ((first < 0 || last < 0) && userSelection && !rangeReported_) {
        rangeReported_ = true;
        services_->ShowInformation(kInvalidCaliperRange);
    }
    graph.SetSelection(first, last, true);
    // The caliper's stored times are passed stop first, to match the parameter order, so they are
    // used in place of the columns' times.
    ShowCaliperValues(first, last, caliper.StopTime, caliper.StartTime);
    graph.SetTimeCursor(true);
}

// The columns come in drag order; the window runs from the earlier to the later.
void CalipersView::ShowCaliperValues(int firstColumn, int lastColumn, TDateTime stopTime,
                                     TDateTime startTime) {
    // A drag from column 300 back to 120 gives the window 120 to 300; a time of 0 is then read
    // from that column.
    if (firstColumn > lastColumn) std::swap(firstColumn, lastColumn);
    const TTimeGraph& graph = w_.GraphBP->Graph->Graph();
    const TDateTime start = startTime != 0 ? startTime : graph.XToTime(firstColumn);
    const TDateTime stop = stopTime != 0 ? stopTime : graph.XToTime(lastColumn);
    SetText(w_.lblCaliperStartTime, CaliperTimeText(start));
    SetText(w_.lblCaliperStopTime, CaliperTimeText(stop));
    SetText(w_.lblCaliperDurationValue, CaliperDurationText(start, stop));
    std::array<TStatValues, StatVariableCount> summary;
    // The services bring the statistics up to date before the summary of the start to stop window
    // is read.
    services_->Statistics().GetWindowSummary({start, stop}, summary);
    const CaliperValueTexts texts = CaliperValues(summary);
    // Rows run by variable index, matching the value texts' rows; null labels for unshown
    // variables are skipped.
    for (std::size_t variable = 0; variable < w_.Values.size(); ++variable)
        for (std::size_t k = 0; k < w_.Values[variable].size(); ++k)
            if (QLabel* label = w_.Values[variable][k]; label != nullptr)
                SetText(label, texts.Values[variable][k]);
    SetText(w_.lblCaliperSampleCount, texts.SampleCount);
}

void CalipersView::ClearGraphSelection() {
    w_.GraphBP->Graph->Graph().SetSelection(0, 4095, false);
}

void CalipersView::CalipersNamesChanged() {
    rangeReported_ = false;
    ShowSelectedCaliper(true);
}

void CalipersView::GraphControlsChanged() {
    // Switching to the calipers tab shows the selection afresh, while switching to the thresholds
    // tab takes the caliper range off the graph.
    QWidget* page = w_.pageGraphControls->currentWidget();
    if (page == w_.tabCalipers) {
        rangeReported_ = false;
        ResetCaliperPanel(true);
    } else if (page == w_.tabThresholds) {
        ClearGraphSelection();
    }
}

// ---- Commands ----

void CalipersView::NewCaliper() {
    // New runs only outside caliper mode, with a list that has room for another caliper, and on a
    // writable study.
    if (services_->InCaliperMode() || !CanAddCaliper() || !services_->StudyWritable()) return;
    // 1.
    bool showAgain = settings_.GetCaliperHelp();
    // The setting is written back only when a show-again box exists; otherwise it is left as it
    // was.
    if (services_->ShowAgain(GetResourceString(494), GetResourceString(495), showAgain))
        settings_.SetCaliperHelp(showAgain);
    // 2.
    TTimeGraph& graph = w_.GraphBP->Graph->Graph();
    graph.SetTimeCursor(false);
    // The time cursor is hidden and kept hidden during the drag; the scope guard in FinishDrag
    // shows it again.
    graph.SuppressTimeCursor = true;
    ClearGraphSelection();
    services_->SetCaliperMode(true);
    // The window's commands stay disabled until FinishDrag's guard enables them.
    services_->EnableCommands(false);
    FenceCaliperPointer();
    // 3. The pointer goes to the middle of the graph frame, where the user starts the drag.
    TFrameGraph* frame = w_.GraphBP;
    // For a frame 800 by 400, the pointer glides to the frame's local point (400, 200), mapped to
    // screen coordinates.
    if (fence_ && frame->isVisible())
        fence_->Glide(frame->mapToGlobal(QPoint(frame->width() / 2, frame->height() / 2)));
    // 4.
    rememberedName_ = GetSelectedCaliperName();
    w_.comboCalipersNames->setCurrentIndex(-1);
}

void CalipersView::FenceCaliperPointer() {
    if (!services_->InCaliperMode()) return;
    // The fence is made once, as a child of the graph frame; QPointer becomes null if the frame
    // destroys it, and the fence is then made again.
    if (!fence_) fence_ = new MouseFencer(w_.GraphBP);
    fence_->Confine(w_.GraphBP->Graph);
}

void CalipersView::FinishDrag(int anchor, int x) {
    // 1. The pointer is free before the editor's own event loop runs.
    if (fence_) fence_->Release();
    // This is read before caliper mode is switched off; the graph is repainted at the end only if
    // a caliper was really being drawn.
    const bool wasDrawing = services_->InCaliperMode();
    services_->SetCaliperMode(false);
    // 5, on every path: an editor or a save that raises leaves the commands usable.
    const auto finish = qScopeGuard([this, wasDrawing] {
        // The time cursor goes back to the grid's selected row when the window has one; otherwise
        // the graph's own cursor is unsuppressed and shown.
        if (!services_->CursorToSelectedRow()) {
            TTimeGraph& graph = w_.GraphBP->Graph->Graph();
            graph.SuppressTimeCursor = false;
            graph.SetTimeCursor(true);
        }
        if (wasDrawing) w_.GraphBP->Graph->Repaint();
        services_->EnableCommands(true);
    });
    // 2.
    int first = 0;
    int last = 0;
    // With no anchor (-1) the range stays 0 to 0 and counts as empty. An anchor of 250 with x at
    // 100 gives 100 to 250.
    if (anchor >= 0) {
        first = std::min(anchor, x);
        last = std::max(anchor, x);
    }
    // Even with no list, the scope guard still gives back the cursor and the commands.
    if (!list_) return;
    TCalipersList& list = *list_;
    // 3.
    if (first == last) {
        FillList();
        return;
    }
    // 4.
    list.StudyBegin = study_.GetTestBeginDate();
    list.StudyEnd = study_.GetTestEndDate();
    const TTimeGraph& graph = w_.GraphBP->Graph->Graph();
    TCalipersRec caliper;
    caliper.Enabled = true;
    caliper.StartTime = graph.XToTime(first);
    caliper.StopTime = graph.XToTime(last);
    // The default name comes from resource text 500 and is made unique within the list.
    list.MakeUniqueName(GetResourceString(500), "", caliper.Name);
    // The caliper is added before the editor runs, because the editor works on the list's current
    // item.
    list.Add(caliper);
    if (services_->EditCaliper(list, true) == kModalOk) {
        FillList();
        // The new caliper is last in the list, so its entry is the last one in the drop-down, and
        // selecting it overrides the remembered one.
        w_.comboCalipersNames->setCurrentIndex(w_.comboCalipersNames->count() - 1);
        services_->EnableLeaseCommands();
        study_.SaveCalipers(list);
    } else {
        // On a cancel, the item removed is the last one, which is the caliper just added.
        list.Delete(list.Count() - 1);
        FillList();
    }
}

void CalipersView::EditSelectedCaliper() {
    if (services_->InCaliperMode() || !list_ || w_.comboCalipersNames->currentIndex() < 0 ||
        !services_->StudyWritable())
        return;
    rangeReported_ = false;
    ClearGraphSelection();
    // The caliper is remembered so the refill after a save selects the edited caliper again.
    rememberedName_ = GetSelectedCaliperName();
    TCalipersList& list = *list_;
    TCalipersRec caliper;
    int index = -1;
    if (list.Find(rememberedName_, caliper, index)) {
        list.StudyBegin = study_.GetTestBeginDate();
        list.StudyEnd = study_.GetTestEndDate();
        if (services_->EditCaliper(list, false) == kModalOk) {
            FillList();
            study_.SaveCalipers(list);
        }
    }
    // The name is cleared here too, for the paths where FillList did not run (caliper not found,
    // or editor cancelled).
    rememberedName_.clear();
    w_.GraphBP->Graph->Repaint();
    ShowSelectedCaliper(true);
}

void CalipersView::DeleteSelectedCaliper() {
    if (services_->InCaliperMode() || !list_ || w_.comboCalipersNames->currentIndex() < 0 ||
        !services_->StudyWritable())
        return;
    rangeReported_ = false;
    ClearGraphSelection();
    TCalipersList& list = *list_;
    TCalipersRec caliper;
    int index = -1;
    // The index found here is the one deleted, and the question shows the caliper's name and its
    // start and stop as hours and minutes.
    if (list.Find(GetSelectedCaliperName(), caliper, index)) {
        const std::string question =
            Format(GetResourceString(491), {caliper.Name, FormatDateTime("hh:nn", caliper.StartTime),
                                            FormatDateTime("hh:nn", caliper.StopTime)});
        if (services_->AskYesNo(question) == kAnswerYes) {
            list.Delete(index);
            // With no remembered name, the refill leaves nothing selected and blanks the labels.
            FillList();
            study_.SaveCalipers(list);
            ResetCaliperPanel(true);
        }
    }
    ShowSelectedCaliper(true);
}

// ---- The caliper statistics page ----

void CalipersView::ShowCaliperStatistics() {
    // One look at each file for the page, and every table from one version of each.
    const IniSnapshot studyLook = study_.Snapshot();
    // Both snapshots live until the method returns, so every table drawn in the loop is covered by
    // them.
    const IniSnapshot settingsLook = settings_.Snapshot();
    // 1.
    const TStatistics& statistics = services_->Statistics();
    QWidget* contents = w_.scrollCalipersContents;
    // The children are copied before deleting, because each delete changes the child list being
    // walked.
    const QObjectList previous = contents->children();
    for (QObject* child : previous)
        if (child->property(kCaliperTableProperty).toBool()) delete child;
    // The offsets are read once and shared by every table.
    const StatisticsOffsets offsets = ReadStatisticsOffsets();
    if (!list_) return;

    // 2, 3.
    int right = 0;
    int bottom = 0;
    TCalipersRec caliper;
    for (int i = 0; i < list_->Count(); ++i) {
        // Every caliper gets a frame, even one that is disabled or unreadable, so each table's
        // place follows its index in the list.
        auto* frame = new TFrameStatistics(contents);
        frame->setObjectName(QString::fromLatin1(kFrameName) + QString::number(i));
        frame->setProperty(kCaliperTableProperty, true);
        if (ResourceObject != nullptr) LocalizeFrame(*ResourceObject, frame);
        const CaliperTablePlace place = CaliperTablePosition(i, kTableWidth, kTableHeight);
        frame->setGeometry(place.Left, place.Top, kTableWidth, kTableHeight);
        // The picture is made at the image's size: lay the frame out before the first drawing, also while
        // the page is hidden.
        frame->layout()->activate();
        frame->GroupBox->layout()->activate();
        frame->FrameResize();
        frame->show();
        // The extents include the gap after each table, so a table at Left 0 gives a right edge of
        // 440 plus the gap.
        right = std::max(right, place.Left + kTableWidth + kCaliperTableGap);
        bottom = std::max(bottom, place.Top + kTableHeight + kCaliperTableGap);
        if (!list_->GetItem(i, caliper) || !caliper.Enabled) continue;
        // 4, 5.
        DrawStatisticsTable(*frame, CaliperTableText(statistics, study_, caliper, offsets));
    }
    // The contents are sized to cover every table, and never less than 1 by 1, even with no
    // calipers.
    contents->resize(std::max(right, 1), std::max(bottom, 1));
}

}  // namespace quelvin
