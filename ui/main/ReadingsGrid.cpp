// The readings grid of the graph-and-table page: selection, clicks, colours, the comment editor, excluding
// a reading and the context menu's commands. Every edit needs the lease (StudyAccess::CanWrite) and makes one
// commit with the file's CRC.
#include "ui/MainWindow.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "platform/TextCodec.h"
#include "platform/canvas/Color.h"
#include "ui/review/ReadingsViewRules.h"
#include "ui/widgets/StringGrid.h"
#include "ui_MainWindow.h"

namespace quelvin {

namespace {

// The text colour of a reading that is not valid.
const QColor kSilver(192, 192, 192);
// Colour indexes of the graph's table: "Table sys fore color" and the three after it.
constexpr int kTableSysFore = 18;
constexpr int kTableSysBack = 19;
constexpr int kTableDiaFore = 20;
constexpr int kTableDiaBack = 21;

}  // namespace

void TfrmMain::gridTabularDataSelectCell(int column, int row) {
    if (column == LastSelectedColumn && row == LastSelectedRow) return;
    LastSelectedColumn = column;
    LastSelectedRow = row;
    MoveCursorToRow(*GraphBP(), column, row);
}

void TfrmMain::gridTabularDataClickCell(int column, int row) {
    if (row == 0) return;
    StringGrid* grid = GridTabularData();
    if (column == CommentColumn()) {
        if (gridTabularDataCanEditCell(column, row)) {
            SetGridOption(GridOption::Editing, true);
            SetGridOption(GridOption::RowSelect, false);
            grid->SetCol(column);
            if (QTableWidgetItem* cell = grid->item(row - 1, column)) grid->editItem(cell);
        }
    } else {
        grid->EndEdit();
        SetGridOption(GridOption::RowSelect, true);
    }
    if (column == 0) ToggleReadingStatus(row);
    ScrollGraphTo(*GraphBP(), GraphBP()->Graph->Graph().TimeCursorStart());
}

void TfrmMain::gridTabularDataDblClickCell(int column, int row) {
    gridTabularDataClickCell(column, row);
}

// Row 0 and column 0 keep the grid's colours; the mark of column 0 tells a reading that is not valid.
bool TfrmMain::gridTabularDataGetCellColor(int column, int row, QColor& text, QColor& background) const {
    if (row <= 0 || column <= 0) return false;
    if (!GridTabularData()->Cell(0, row).isEmpty()) {
        text = kSilver;
        return true;
    }
    const TGraphColors& colors = GraphBP()->Graph->Graph().Colors;
    if (column == 2) {
        text = ToQColor(colors[kTableSysFore]);
        background = ToQColor(colors[kTableSysBack]);
        return true;
    }
    if (column == 3) {
        text = ToQColor(colors[kTableDiaFore]);
        background = ToQColor(colors[kTableDiaBack]);
        return true;
    }
    return false;
}

Qt::Alignment TfrmMain::gridTabularDataGetAlignment(int column) const {
    return column == CommentColumn() ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
}

bool TfrmMain::gridTabularDataGetEditorType(int column) const {
    return column == CommentColumn();
}

// Comments are edited only under the lease.
bool TfrmMain::gridTabularDataCanEditCell(int column, int row) const {
    return column == CommentColumn() && row > 0 && row < GridTabularData()->RowCount() && StudyWritable();
}

void TfrmMain::gridTabularDataCellValidate(int column, int /*row*/) {
    if (column == CommentColumn()) GridTabularData()->resizeColumnToContents(column);
}

void TfrmMain::gridTabularDataEditingDone(int row) {
    StringGrid* grid = GridTabularData();
    if (row < 1 || row >= grid->RowCount()) return;
    StoreReadingComment(ToCp1252(grid->Cell(CommentColumn(), row)), row);
    gridTabularDataCellValidate(CommentColumn(), row);
}

void TfrmMain::SetGridOption(GridOption option, bool on) {
    StringGrid* grid = GridTabularData();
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
    StringGrid* grid = GridTabularData();
    if (row < 1 || row >= grid->RowCount() || !StudyWritable()) return;
    TQuelvinProFile& study = StudyFile();
    TTimeGraph& graph = GraphBP()->Graph->Graph();
    const TDateTime cursor = graph.TimeCursorStart();
    uint8_t status = study.GetReadingStatus(row);
    // "!" readings and event markers stay as they are: nothing is written, the graph is drawn again.
    if (CanToggleReadingStatus(status)) {
        const IniBatch batch = study.Batch();  // the status and the CRC in one commit
        status = study.ToggleReadingExcluded(row);
        study.WriteFileCRC();
    }
    grid->SetCell(0, row, QString::fromLatin1(ReadingStatusMark(status)));
    FillGraph(*GraphBP(), study, true, true);
    StatisticsStale = true;
    graph.SetTimeCursorStart(cursor);
}

void TfrmMain::StoreReadingComment(const std::string& text, int row) {
    StringGrid* grid = GridTabularData();
    if (row < 1 || row >= grid->RowCount() || !StudyWritable()) return;
    grid->SetCell(CommentColumn(), row, FromCp1252(text));
    TQuelvinProFile& study = StudyFile();
    const IniBatch batch = study.Batch();  // the comment and the CRC in one commit
    study.SetReadingComment(row, text);
    study.WriteFileCRC();
}

std::vector<std::string> TfrmMain::GetCommentChoices() {
    std::vector<std::string> profile;
    std::vector<std::string> library;
    try {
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
    if (row < 1 || !StudyWritable() || !Entries().EditDiaryComment) return;
    std::string comment = ToCp1252(GridTabularData()->Cell(CommentColumn(), row));
    if (Entries().EditDiaryComment(*this, comment, CommentChoices) == 1) StoreReadingComment(comment, row);
}

void TfrmMain::ToggleGraphType() {
    ConfigFile().SetGraphType(NextGraphType(ConfigFile().GetGraphType()));
    GraphBP()->Graph->Repaint();
}

}  // namespace quelvin
