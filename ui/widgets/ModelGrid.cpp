/*
 * Wraps a QTableView so window code works in grid coordinates. Each model index goes out in a
 * signal as (column, row + 1), header clicks go out as row 0, and each grid row r is turned back
 * into model row r - 1 before the model is asked. Cursor moves are reported through a connection
 * to the selection model, which setModel renews because every model brings a new selection model.
 * The constructor turns off every edit trigger, so an editor opens only through EditCell.
 */
#include "ui/widgets/ModelGrid.h"

#include <QApplication>

#include <algorithm>

namespace quelvin {

ModelGrid::ModelGrid(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new CheckHeader(this));
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit ClickCell(index.column(), index.row() + 1); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit DblClickCell(index.column(), index.row() + 1); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { emit ClickCell(column, 0); });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int column) { emit DblClickCell(column, 0); });
}

// The selection model comes with the model: the cursor's signal is connected anew.
void ModelGrid::setModel(QAbstractItemModel* model) {
    // Drops the connection to the old selection model so that it stops emitting SelectCell; an
    // empty connection on the first call does nothing.
    disconnect(currentChanged_);
    QTableView::setModel(model);
    // With no selection model there is nothing to connect.
    if (selectionModel() == nullptr) return;
    // No cursor until the code or a click sets one: taking the focus does not put it on the first cell.
    setCurrentIndex(QModelIndex());
    currentChanged_ = connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                              [this](const QModelIndex& current, const QModelIndex&) {
                                  // Clearing the cursor gives an invalid current index, which
                                  // emits nothing.
                                  if (current.isValid()) emit SelectCell(current.column(), current.row() + 1);
                              });
}

int ModelGrid::RowCount() const {
    // The +1 is the header row, so a missing or empty model still counts 1.
    return (model() == nullptr ? 0 : model()->rowCount()) + 1;
}

int ModelGrid::ColCount() const {
    return model() == nullptr ? 0 : model()->columnCount();
}

QString ModelGrid::Cell(int column, int row) const {
    if (model() == nullptr || column < 0 || column >= ColCount() || row < 0 || row >= RowCount()) return {};
    // Row 0 reads the model's horizontal header text for that column.
    if (row == 0) return model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return model()->index(row - 1, column).data(Qt::DisplayRole).toString();
}

void ModelGrid::EndEdit() {
    if (!Editing()) return;
    QWidget* editor = QApplication::focusWidget();
    // The focus widget is taken to be the editor; when the focus is outside this grid, nothing is
    // committed.
    if (editor == nullptr || !isAncestorOf(editor)) return;
    // commitData writes the typed text to the model first, then closeEditor ends the edit with no
    // move to another cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ModelGrid::EditCell(int column, int row) {
    // Row 0 is the header and is never edited.
    if (model() == nullptr || row < 1 || row >= RowCount()) return;
    edit(model()->index(row - 1, column));
}

int ModelGrid::Row() const {
    // An invalid current index means no cursor, which reads as row 0.
    return currentIndex().isValid() ? currentIndex().row() + 1 : 0;
}

int ModelGrid::Col() const {
    // With no cursor the column reads 0, the same as column 0 itself.
    return std::max(currentIndex().column(), 0);
}

void ModelGrid::SetRow(int row) {
    // Keeps the current column, which is 0 when there is no cursor.
    if (model() != nullptr && row >= 1 && row < RowCount()) setCurrentIndex(model()->index(row - 1, Col()));
}

void ModelGrid::SetCol(int column) {
    // A cursor is needed: without one there is no row to move along.
    if (model() != nullptr && column >= 0 && column < ColCount() && currentIndex().isValid())
        setCurrentIndex(model()->index(currentIndex().row(), column));
}

void ModelGrid::ScrollToRow(int row) {
    if (model() != nullptr && row >= 1 && row < RowCount()) scrollTo(model()->index(row - 1, 0));
}

void ModelGrid::SetRowHeight(int row, int height) {
    // Row 0 sets the header's fixed height; rows past the last grid row are ignored.
    if (row == 0)
        horizontalHeader()->setFixedHeight(height);
    else if (row < RowCount())
        setRowHeight(row - 1, height);
}

void ModelGrid::SetHeaderCheckBox(int column, bool present) {
    if (model() == nullptr || column < 0 || column >= ColCount()) return;
    if (present) {
        // An existing box keeps its state, so adding it again does not uncheck it.
        if (!HasHeaderCheckBox(column))
            model()->setHeaderData(column, Qt::Horizontal, Qt::Unchecked, Qt::CheckStateRole);
    } else {
        // An invalid variant removes the box, because every check tests whether the header data is
        // valid.
        model()->setHeaderData(column, Qt::Horizontal, QVariant(), Qt::CheckStateRole);
    }
    // The header's viewport is repainted so that the box appears or disappears at once.
    horizontalHeader()->viewport()->update();
}

bool ModelGrid::HasHeaderCheckBox(int column) const {
    return model() != nullptr && column >= 0 && column < ColCount() &&
           model()->headerData(column, Qt::Horizontal, Qt::CheckStateRole).isValid();
}

bool ModelGrid::HeaderChecked(int column) const {
    // A column without a box reads as unchecked.
    return HasHeaderCheckBox(column) &&
           model()->headerData(column, Qt::Horizontal, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void ModelGrid::SetHeaderChecked(int column, bool checked) {
    if (!HasHeaderCheckBox(column)) return;
    model()->setHeaderData(column, Qt::Horizontal, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    horizontalHeader()->viewport()->update();
}

}  // namespace quelvin
