// The readings view's grid: filling it from the study (with the one rewrite showing may make), selection,
// clicks, the comment editor, excluding a reading and the context menu's commands (the texts, colours and
// statuses are the readings model's). Every edit needs the lease and makes one commit with the file's CRC.
#include "ui/main/ReadingsView.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "platform/Localizer.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "ui/main/GraphCursor.h"
#include "ui/main/ReadingsGridDelegate.h"
#include "ui/models/ReadingsTableModel.h"
#include "ui/review/ReadingsViewRules.h"
#include "ui/widgets/ModelGrid.h"

#include <QAction>
#include <QScopeGuard>

namespace quelvin {

ReadingsView::ReadingsView(const ReadingsWidgets& widgets, TQuelvinProFile& study, TConfigFile& settings,
                           std::unique_ptr<ReadingsServices> services)
    : w_(widgets), study_(study), settings_(settings), services_(std::move(services)) {
    ModelGrid* grid = w_.GridTabularData;
    delegate_ = new ReadingsGridDelegate(*this, grid);
    grid->setItemDelegate(delegate_);
    connect(grid, &ModelGrid::SelectCell, this,
            Guarded([this](int column, int row) { SelectCell(column, row); }));
    connect(grid, &ModelGrid::ClickCell, this,
            Guarded([this](int column, int row) { ClickCell(column, row); }));
    // The double click does what the click does.
    connect(grid, &ModelGrid::DblClickCell, this,
            Guarded([this](int column, int row) { ClickCell(column, row); }));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            Guarded([this, grid](QPoint pos) { PopupAt(grid->viewport(), pos); }));
    ConnectGraph();
}

ReadingsView::~ReadingsView() {
    // The widgets may outlive the view (the window's children go after its members): nothing of theirs calls
    // it any more.
    if (TimeGraphView* graph = graphView_.data(); graph != nullptr) graph->SetPaintHandler({});
    delete delegate_;
}

void ReadingsView::UseServices(std::unique_ptr<ReadingsServices> services) {
    services_ = std::move(services);
}

ReadingsTableModel& ReadingsView::Model() const {
    return *static_cast<ReadingsTableModel*>(w_.GridTabularData->model());
}

void ReadingsView::ShowReadings() {
    ModelGrid* grid = w_.GridTabularData;
    ReadingsTableModel& readings = Model();

    grid->setUpdatesEnabled(false);
    const auto updates = qScopeGuard([grid] { grid->setUpdatesEnabled(true); });
    readings.Prepare(study_);
    commentColumn_ = readings.CommentColumn();
    grid->setProperty("tag", readings.OlderModel() ? 1 : 2);
    if (ResourceObject != nullptr) LocalizeStringGrid(*ResourceObject, grid);
    FillCommentEditor();

    const std::vector<int32_t> noPressure = readings.Fill(study_);  // readings to store as status 2
    if (readings.rowCount() > 0) {
        grid->SetRow(1);
        grid->resizeColumnToContents(commentColumn_);
    }

    // Without the lease (or on a read-only file) the mark is shown and the file stays as it is.
    if (noPressure.empty() || !services_->StudyWritable()) return;
    const IniBatch batch = study_.Batch();  // one commit for every status and the CRC
    for (int32_t n : noPressure) study_.SetReadingStatus(n, bpsNoBloodPressure);
    study_.WriteFileCRC();
}

void ReadingsView::SelectCell(int column, int row) {
    if (column == lastSelectedColumn_ && row == lastSelectedRow_) return;
    lastSelectedColumn_ = column;
    lastSelectedRow_ = row;
    MoveCursorToRow(*w_.GraphBP, column, row);
}

void ReadingsView::ClickCell(int column, int row) {
    if (row == 0) return;
    ModelGrid* grid = w_.GridTabularData;
    if (column == CommentColumn()) {
        if (CanEditCell(column, row)) {
            SetGridOption(GridOption::Editing, true);
            SetGridOption(GridOption::RowSelect, false);
            grid->SetCol(column);
            grid->EditCell(column, row);
        }
    } else {
        grid->EndEdit();
        SetGridOption(GridOption::RowSelect, true);
    }
    if (column == 0) ToggleReadingStatus(row);
    ScrollGraphTo(*w_.GraphBP, w_.GraphBP->Graph->Graph().TimeCursorStart());
}

bool ReadingsView::IsCommentEditor(int column) const {
    return column == CommentColumn();
}

// Comments are edited only under the lease.
bool ReadingsView::CanEditCell(int column, int row) const {
    return column == CommentColumn() && row > 0 && row < w_.GridTabularData->RowCount() &&
           services_->StudyWritable();
}

void ReadingsView::EditingDone(int row) {
    if (row < 1 || row >= w_.GridTabularData->RowCount()) return;
    StoreReadingComment(ToCp1252(Model().Comment(row)), row);
    w_.GridTabularData->resizeColumnToContents(CommentColumn());
}

void ReadingsView::SetGridOption(GridOption option, bool on) {
    ModelGrid* grid = w_.GridTabularData;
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

void ReadingsView::ToggleReadingStatus(int row) {
    if (row < 1 || row >= w_.GridTabularData->RowCount() || !services_->StudyWritable()) return;
    TTimeGraph& graph = w_.GraphBP->Graph->Graph();
    const TDateTime cursor = graph.TimeCursorStart();
    uint8_t status = study_.GetReadingStatus(row);
    // "!" readings and event markers stay as they are: nothing is written, the graph is drawn again.
    if (CanToggleReadingStatus(status)) {
        const IniBatch batch = study_.Batch();  // the status and the CRC in one commit
        status = study_.ToggleReadingExcluded(row);
        study_.WriteFileCRC();
    }
    Model().SetStatus(row, status);
    services_->ReadingStatusChanged(study_);
    graph.SetTimeCursorStart(cursor);
}

void ReadingsView::StoreReadingComment(const std::string& text, int row) {
    if (row < 1 || row >= w_.GridTabularData->RowCount() || !services_->StudyWritable()) return;
    Model().SetComment(row, FromCp1252(text));
    const IniBatch batch = study_.Batch();  // the comment and the CRC in one commit
    study_.SetReadingComment(row, text);
    study_.WriteFileCRC();
}

std::vector<std::string> ReadingsView::GetCommentChoices() const {
    std::vector<std::string> profile;
    std::vector<std::string> library;
    try {
        settings_.GetComments(settings_.CurrentConfig(), profile);
        if (profile.empty() && ResourceObject != nullptr) library = ResourceObject->GetLines("lbComments");
    } catch (const std::exception&) {
        // What cannot be read offers no choice.
    }
    return CommentChoicesOf(profile, library);
}

void ReadingsView::FillCommentEditor() {
    commentChoices_ = GetCommentChoices();
}

void ReadingsView::UpdatePopupMenu() {
    const int row = w_.GridTabularData->Row();
    const bool writable = services_->StudyWritable();
    bool toggles = false;
    if (writable && row >= 1) {
        try {
            toggles = CanToggleReadingStatus(study_.GetReadingStatus(row));
        } catch (const std::exception&) {
            toggles = false;
        }
    }
    w_.miToggleTag->setEnabled(toggles);
    w_.miSetComment->setEnabled(writable && row >= 1);
}

void ReadingsView::ToggleSelectedReading() {
    ToggleReadingStatus(w_.GridTabularData->Row());
}

void ReadingsView::EditSelectedComment() {
    const int row = w_.GridTabularData->Row();
    if (row < 1 || !services_->StudyWritable()) return;
    std::string comment = ToCp1252(Model().Comment(row));
    if (services_->EditDiaryComment(comment, commentChoices_) == 1) StoreReadingComment(comment, row);
}

void ReadingsView::ToggleGraphType() {
    settings_.SetGraphType(NextGraphType(settings_.GetGraphType()));
    w_.GraphBP->Graph->Repaint();
}

}  // namespace quelvin
