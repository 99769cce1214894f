/*
 * Lists tests as rows of number, begin date and end date for a picker. SetRows replaces the whole
 * list at once, data formats each cell from the stored row, and TestRole or Test answers the test
 * number straight from the rows.
 */
#include "ui/models/TestListModel.h"

#include "platform/TextCodec.h"

namespace quelvin {

TestListModel::TestListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TestListModel::SetRows(std::vector<SelectTestRow> rows) {
    // A full reset, because the new list may differ in every row.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int32_t TestListModel::Test(int row) const {
    // Answers 0 for any row outside the list.
    return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].Test : 0;
}

int TestListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TestListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant TestListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const SelectTestRow& row = rows_[static_cast<std::size_t>(index.row())];
    // TestRole answers the number in any column.
    if (role == TestRole) return row.Test;
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
        case 0:
            return QString::number(row.Test);
        case 1:
            return FromCp1252(row.Begin);
        // Column 2; checkIndex above keeps other columns out.
        default:
            return FromCp1252(row.End);
    }
}

QVariant TestListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return {};
    const QVariant& text = headers_[static_cast<std::size_t>(section)];
    // Unset captions fall back to the base class's default caption.
    return text.isValid() ? text : QAbstractTableModel::headerData(section, orientation, role);
}

bool TestListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
        section >= kColumns)
        return false;
    headers_[static_cast<std::size_t>(section)] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

}  // namespace quelvin
