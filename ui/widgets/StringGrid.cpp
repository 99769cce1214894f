/*
 * Keeps a QTableWidget in grid coordinates: table row r - 1 holds grid row r, header items stand
 * for row 0, and each signal shifts its row by one in the same way. Items are created only when
 * something is written: SetCell and the header helpers make one when the slot is empty, and reads
 * treat a missing item as empty text or no check box. Unlike ModelGrid, the texts and check states
 * live in the table's own items, not in a model.
 */
#include "ui/widgets/StringGrid.h"

#include <QApplication>

#include <algorithm>

namespace quelvin {

StringGrid::StringGrid(QWidget* parent) : QTableWidget(parent) {
    setHorizontalHeader(new CheckHeader(this));
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A cleared cursor arrives as -1 and is not reported.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (row >= 0 && column >= 0) emit SelectCell(column, row + 1);
    });
    connect(this, &QTableWidget::cellClicked, this,
            [this](int row, int column) { emit ClickCell(column, row + 1); });
    connect(this, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { emit DblClickCell(column, row + 1); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { emit ClickCell(column, 0); });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int column) { emit DblClickCell(column, 0); });
}

void StringGrid::SetRowCount(int rows) {
    // The count includes the header: SetRowCount(5) gives 4 table rows, and 0 or 1 gives none.
    setRowCount(std::max(rows - 1, 0));
}

void StringGrid::SetColCount(int columns) {
    setColumnCount(std::max(columns, 0));
}

// Only a column out of range gives null. Otherwise the header item is made when missing so that
// text and check state have somewhere to go; the const_cast is needed because the method is const.
QTableWidgetItem* StringGrid::HeaderItem(int column) const {
    if (column < 0 || column >= columnCount()) return nullptr;
    QTableWidgetItem* item = horizontalHeaderItem(column);
    if (item == nullptr) {
        item = new QTableWidgetItem();
        const_cast<StringGrid*>(this)->setHorizontalHeaderItem(column, item);
    }
    return item;
}

QString StringGrid::Cell(int column, int row) const {
    // row may equal rowCount(), because grid rows run from 1 to rowCount().
    if (column < 0 || column >= columnCount() || row < 0 || row > rowCount()) return {};
    if (row == 0) {
        const QTableWidgetItem* header = horizontalHeaderItem(column);
        return header == nullptr ? QString() : header->text();
    }
    const QTableWidgetItem* cell = item(row - 1, column);
    return cell == nullptr ? QString() : cell->text();
}

void StringGrid::SetCell(int column, int row, const QString& text) {
    if (column < 0 || column >= columnCount() || row < 0 || row > rowCount()) return;
    if (row == 0) {
        // HeaderItem cannot be null here, because the column was checked above.
        HeaderItem(column)->setText(text);
        return;
    }
    QTableWidgetItem* cell = item(row - 1, column);
    // An empty slot gets a new item, which the table then owns.
    if (cell == nullptr)
        setItem(row - 1, column, new QTableWidgetItem(text));
    else
        cell->setText(text);
}

void StringGrid::ClearCells() {
    // clearContents deletes the cell items but keeps the rows, the columns and the header items.
    clearContents();
}

void StringGrid::EndEdit() {
    if (!Editing()) return;
    QWidget* editor = QApplication::focusWidget();
    // The focus widget is taken to be the editor; when the focus is outside this grid, nothing is
    // committed.
    if (editor == nullptr || !isAncestorOf(editor)) return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

int StringGrid::Row() const {
    // currentRow is -1 when there is no cursor, which reads as grid row 0.
    return currentRow() < 0 ? 0 : currentRow() + 1;
}

int StringGrid::Col() const {
    return std::max(currentColumn(), 0);
}

void StringGrid::SetRow(int row) {
    // Keeps the current column, which is 0 when there is no cursor.
    if (row >= 1 && row <= rowCount()) setCurrentCell(row - 1, Col());
}

void StringGrid::SetCol(int column) {
    // A current row is needed: without one there is no row to move along.
    if (column >= 0 && column < columnCount() && currentRow() >= 0) setCurrentCell(currentRow(), column);
}

void StringGrid::SetRowHeight(int row, int height) {
    // Row 0 sets the header's fixed height; rows past rowCount() are ignored.
    if (row == 0)
        horizontalHeader()->setFixedHeight(height);
    else if (row <= rowCount())
        setRowHeight(row - 1, height);
}

void StringGrid::SetHeaderCheckBox(int column, bool present) {
    QTableWidgetItem* header = HeaderItem(column);
    if (header == nullptr) return;
    if (present) {
        // setCheckState puts a valid value in Qt::CheckStateRole, which is what HasHeaderCheckBox
        // tests; an existing box keeps its state.
        if (!HasHeaderCheckBox(column)) header->setCheckState(Qt::Unchecked);
    } else {
        // An invalid variant removes the box, while the item and its text stay.
        header->setData(Qt::CheckStateRole, QVariant());
    }
    horizontalHeader()->viewport()->update();
}

bool StringGrid::HasHeaderCheckBox(int column) const {
    const QTableWidgetItem* header =
        column >= 0 && column < columnCount() ? horizontalHeaderItem(column) : nullptr;
    // A missing header item means the column has no box.
    return header != nullptr && header->data(Qt::CheckStateRole).isValid();
}

bool StringGrid::HeaderChecked(int column) const {
    // HasHeaderCheckBox has already made sure the header item exists.
    return HasHeaderCheckBox(column) && horizontalHeaderItem(column)->checkState() == Qt::Checked;
}

void StringGrid::SetHeaderChecked(int column, bool checked) {
    if (!HasHeaderCheckBox(column)) return;
    // The header's viewport is repainted so that the new state shows at once.
    horizontalHeaderItem(column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    horizontalHeader()->viewport()->update();
}

}  // namespace quelvin
