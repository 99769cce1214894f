// The readings grid of the graph-and-table page: selection, clicks, the comment editor, excluding a reading
// and the context menu's commands (the texts, colours and statuses are the readings model's). Every edit
// needs the lease (StudyAccess::CanWrite) and makes one commit with the file's CRC.
#include "ui/MainWindow.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "platform/TextCodec.h"
#include "ui/main/StatisticsView.h"
#include "ui/models/ReadingsTableModel.h"
#include "ui/review/ReadingsViewRules.h"
#include "ui/widgets/ModelGrid.h"
#include "ui_MainWindow.h"

namespace quelvin {

void TfrmMain::gridTabularDataSelectCell(int column, int row) {
    // Repeated notifications for the same cell are dropped, so the graph cursor moves and scrolls
    // only when the selection really changes.
    if (column == LastSelectedColumn && row == LastSelectedRow) return;
    LastSelectedColumn = column;
    LastSelectedRow = row;
    MoveCursorToRow(*GraphBP(), column, row);
}

void TfrmMain::gridTabularDataClickCell(int column, int row) {
    // Row 0 is the header; clicks there change nothing.
    if (row == 0) return;
    ModelGrid* grid = GridTabularData();
    // A click on the comment column switches the grid to cell selection with edit triggers so the
    // editor opens on that one cell; any other column ends an open edit and goes back to whole-row
    // selection.
    if (column == CommentColumn()) {
        if (gridTabularDataCanEditCell(column, row)) {
            SetGridOption(GridOption::Editing, true);
            SetGridOption(GridOption::RowSelect, false);
            grid->SetCol(column);
            grid->EditCell(column, row);
        }
    } else {
        grid->EndEdit();
        SetGridOption(GridOption::RowSelect, true);
    }
    // Column 0 is the status column: a click there toggles exclusion, and ToggleReadingStatus
    // itself checks the row and the lease.
    if (column == 0) ToggleReadingStatus(row);
    // The graph scrolls to where the time cursor now is, which SelectCell may already have moved
    // to this row.
    ScrollGraphTo(*GraphBP(), GraphBP()->Graph->Graph().TimeCursorStart());
}

void TfrmMain::gridTabularDataDblClickCell(int column, int row) {
    gridTabularDataClickCell(column, row);
}

bool TfrmMain::gridTabularDataGetEditorType(int column) const {
    return column == CommentColumn();
}

// Comments are edited only under the lease.
bool TfrmMain::gridTabularDataCanEditCell(int column, int row) const {
    // The row must be a data row inside the grid, from 1 to RowCount()-1.
    return column == CommentColumn() && row > 0 && row < GridTabularData()->RowCount() && StudyWritable();
}

void TfrmMain::gridTabularDataCellValidate(int column, int /*row*/) {
    if (column == CommentColumn()) GridTabularData()->resizeColumnToContents(column);
}

void TfrmMain::gridTabularDataEditingDone(int row) {
    if (row < 1 || row >= GridTabularData()->RowCount()) return;
    // The editor has already written its text into the model; it is read back, converted to
    // CP1252, stored in the study, and the column is then widened to fit.
    StoreReadingComment(ToCp1252(ReadingsModel().Comment(row)), row);
    gridTabularDataCellValidate(CommentColumn(), row);
}

void TfrmMain::SetGridOption(GridOption option, bool on) {
    ModelGrid* grid = GridTabularData();
    switch (option) {
        case GridOption::Editing:
            grid->setEditTriggers(on ? QAbstractItemView::EditTriggers(QAbstractItemView::SelectedClicked |
                                                                       QAbstractItemView::EditKeyPressed)
                                     : QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers));
            break;
        case GridOption::RowSelect:
            grid->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
            break;
    }
}

void TfrmMain::ToggleReadingStatus(int row) {
    if (row < 1 || row >= GridTabularData()->RowCount() || !StudyWritable()) return;
    TQuelvinProFile& study = StudyFile();
    TTimeGraph& graph = GraphBP()->Graph->Graph();
    // The cursor is saved before FillGraph redraws the graph and put back at the end, so the
    // selected reading stays marked.
    const TDateTime cursor = graph.TimeCursorStart();
    uint8_t status = study.GetReadingStatus(row);
    // "!" readings and event markers stay as they are: nothing is written, the graph is drawn again.
    if (CanToggleReadingStatus(status)) {
        const IniBatch batch = study.Batch();  // the status and the CRC in one commit
        status = study.ToggleReadingExcluded(row);
        study.WriteFileCRC();
    }
    // The model gets the status either way, toggled or as read, and the statistics are marked
    // stale so they are computed again.
    ReadingsModel().SetStatus(row, status);
    FillGraph(*GraphBP(), study, true, true);
    statistics_->MarkStale();
    graph.SetTimeCursorStart(cursor);
}

void TfrmMain::StoreReadingComment(const std::string& text, int row) {
    if (row < 1 || row >= GridTabularData()->RowCount() || !StudyWritable()) return;
    // The model is updated before the study is written, with the text converted from CP1252 for
    // display.
    ReadingsModel().SetComment(row, FromCp1252(text));
    TQuelvinProFile& study = StudyFile();
    const IniBatch batch = study.Batch();  // the comment and the CRC in one commit
    study.SetReadingComment(row, text);
    study.WriteFileCRC();
}

std::vector<std::string> TfrmMain::GetCommentChoices() {
    std::vector<std::string> profile;
    std::vector<std::string> library;
    try {
        // The current profile's comments come first; the resource library's lbComments lines are
        // read only when the profile has none.
        ConfigFile().GetComments(ConfigFile().CurrentConfig(), profile);
        if (profile.empty() && ResourceObject != nullptr) library = ResourceObject->GetLines("lbComments");
    } catch (const std::exception&) {
        // What cannot be read offers no choice.
    }
    return CommentChoicesOf(profile, library);
}

void TfrmMain::FillCommentEditor() {
    CommentChoices = GetCommentChoices();
}

void TfrmMain::UpdatePopupMenu() {
    const int row = GridTabularData()->Row();
    const bool writable = StudyWritable();
    bool toggles = false;
    // Without the lease or on the header row both items stay disabled; a status that cannot be
    // read also leaves the toggle off.
    if (writable && row >= 1) {
        try {
            toggles = CanToggleReadingStatus(StudyFile().GetReadingStatus(row));
        } catch (const std::exception&) {
            toggles = false;
        }
    }
    ui->miToggleTag->setEnabled(toggles);
    ui->miSetComment->setEnabled(writable && row >= 1);
}

void TfrmMain::ToggleSelectedReading() {
    ToggleReadingStatus(GridTabularData()->Row());
}

void TfrmMain::EditSelectedComment() {
    const int row = GridTabularData()->Row();
    // Nothing happens when the diary-comment entry is not set.
    if (row < 1 || !StudyWritable() || !Entries().EditDiaryComment) return;
    std::string comment = ToCp1252(ReadingsModel().Comment(row));
    // Only a modal result of 1 (OK) stores the edited comment.
    if (Entries().EditDiaryComment(*this, comment, CommentChoices) == 1) StoreReadingComment(comment, row);
}

void TfrmMain::ToggleGraphType() {
    // Cycles the stored graph type and repaints; BPGraphPaint reads the setting on each paint, so
    // the change shows at once.
    ConfigFile().SetGraphType(NextGraphType(ConfigFile().GetGraphType()));
    GraphBP()->Graph->Repaint();
}

}  // namespace quelvin
