// Drawing, editing and deleting calipers: New starts caliper mode on the readings graph, the end of the drag
// adds the caliper through the editor, Edit and Delete work on the selected one. Every change is saved to
// the study at once, and only under its lease.
#include "ui/MainWindow.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "platform/MessageBoxes.h"
#include "platform/MouseFencer.h"
#include "platform/TextCodec.h"
#include "ui/review/CaliperTexts.h"
#include "ui_MainWindow.h"

#include <QScopeGuard>

#include <algorithm>

namespace quelvin {

namespace {

constexpr int kModalOk = 1;
constexpr int kAnswerYes = 6;

int RunEditor(TfrmMain& window, TCalipersList& list, bool isNew) {
    MainWindowEntries& entries = Entries();
    return entries.EditCaliper ? entries.EditCaliper(window, list, isNew) : 2;
}

}  // namespace

void TfrmMain::NewCaliper() {
    if (InCaliperMode() || !CaliperList || CaliperList->Count() >= kMaxPageCalipers || !StudyWritable())
        return;
    // 1.
    if (Entries().ShowAgain) {
        bool showAgain = ConfigFile().GetCaliperHelp();
        Entries().ShowAgain(GetResourceString(494), GetResourceString(495), showAgain);
        ConfigFile().SetCaliperHelp(showAgain);
    }
    // 2.
    TTimeGraph& graph = GraphBP()->Graph->Graph();
    graph.SetTimeCursor(false);
    graph.SuppressTimeCursor = true;
    ClearGraphSelection();
    SetCaliperMode(true);
    EnableCommands(false);
    FenceCaliperPointer();
    // 3. The pointer goes to the middle of the graph frame, where the user starts the drag.
    if (CaliperFence != nullptr && GraphBP()->isVisible())
        CaliperFence->Glide(GraphBP()->mapToGlobal(QPoint(GraphBP()->width() / 2, GraphBP()->height() / 2)));
    // 4.
    RememberedCaliperName = GetSelectedCaliperName();
    ui->comboCalipersNames->setCurrentIndex(-1);
}

void TfrmMain::FenceCaliperPointer() {
    if (!InCaliperMode()) return;
    if (CaliperFence == nullptr) CaliperFence = new MouseFencer(this);
    CaliperFence->Confine(GraphBP()->Graph);
}

void TfrmMain::FinishCaliperDrag(int x, [[maybe_unused]] int y) {
    // 1. The pointer is free before the editor's own event loop runs.
    if (CaliperFence != nullptr) CaliperFence->Release();
    const bool wasDrawing = InCaliperMode();
    SetCaliperMode(false);
    // 5, on every path: an editor or a save that raises leaves the commands usable.
    const auto finish = qScopeGuard([this, wasDrawing] {
        if (Entries().CursorToSelectedRow) {
            Entries().CursorToSelectedRow(*this);
        } else {
            TTimeGraph& graph = GraphBP()->Graph->Graph();
            graph.SuppressTimeCursor = false;
            graph.SetTimeCursor(true);
        }
        if (wasDrawing) GraphBP()->Graph->Repaint();
        EnableCommands(true);
    });
    // 2.
    int first = 0;
    int last = 0;
    if (DragAnchor >= 0) {
        first = std::min(DragAnchor, x);
        last = std::max(DragAnchor, x);
    }
    DragAnchor = -1;
    if (!CaliperList) return;
    TCalipersList& list = *CaliperList;
    // 3.
    if (first == last) {
        FillCaliperList(list);
        return;
    }
    // 4.
    TQuelvinProFile& study = StudyFile();
    list.StudyBegin = study.GetTestBeginDate();
    list.StudyEnd = study.GetTestEndDate();
    const TTimeGraph& graph = GraphBP()->Graph->Graph();
    TCalipersRec caliper;
    caliper.Enabled = true;
    caliper.StartTime = graph.XToTime(first);
    caliper.StopTime = graph.XToTime(last);
    list.MakeUniqueName(GetResourceString(500), "", caliper.Name);
    list.Add(caliper);
    if (RunEditor(*this, list, true) == kModalOk) {
        FillCaliperList(list);
        ui->comboCalipersNames->setCurrentIndex(ui->comboCalipersNames->count() - 1);
        EnableLeaseCommands();
        study.SaveCalipers(list);
    } else {
        list.Delete(list.Count() - 1);
        FillCaliperList(list);
    }
}

void TfrmMain::EditSelectedCaliper() {
    if (InCaliperMode() || !CaliperList || ui->comboCalipersNames->currentIndex() < 0 || !StudyWritable())
        return;
    CaliperRangeReported = false;
    ClearGraphSelection();
    RememberedCaliperName = GetSelectedCaliperName();
    TCalipersList& list = *CaliperList;
    TCalipersRec caliper;
    int index = -1;
    if (list.Find(RememberedCaliperName, caliper, index)) {
        list.StudyBegin = StudyFile().GetTestBeginDate();
        list.StudyEnd = StudyFile().GetTestEndDate();
        if (RunEditor(*this, list, false) == kModalOk) {
            FillCaliperList(list);
            StudyFile().SaveCalipers(list);
        }
    }
    RememberedCaliperName.clear();
    GraphBP()->Graph->Repaint();
    ShowSelectedCaliper(true);
}

void TfrmMain::DeleteSelectedCaliper() {
    if (InCaliperMode() || !CaliperList || ui->comboCalipersNames->currentIndex() < 0 || !StudyWritable())
        return;
    CaliperRangeReported = false;
    ClearGraphSelection();
    TCalipersList& list = *CaliperList;
    TCalipersRec caliper;
    int index = -1;
    if (list.Find(GetSelectedCaliperName(), caliper, index)) {
        const std::string question =
            Format(GetResourceString(491), {caliper.Name, FormatDateTime("hh:nn", caliper.StartTime),
                                            FormatDateTime("hh:nn", caliper.StopTime)});
        if (AskYesNo("", question) == kAnswerYes) {
            list.Delete(index);
            FillCaliperList(list);
            StudyFile().SaveCalipers(list);
            ResetCaliperPanel(true);
        }
    }
    ShowSelectedCaliper(true);
}

// A character or Escape ends the drag as an empty range; Shift and the other keys that type nothing do not
// (Shift is part of the drag gesture).
bool TfrmMain::CaliperKeyPreview(int key, Qt::KeyboardModifiers) {
    if (!InCaliperMode()) return false;
    const bool character = key < Qt::Key_Escape;  // Qt's codes of keys that type a character
    const bool typing = key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                        key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!character && !typing) return false;
    DragAnchor = -1;
    FinishCaliperDrag(0, 0);
    return true;
}

}  // namespace quelvin
