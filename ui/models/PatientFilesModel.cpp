/*
 * A table model for the patient-file browser. Append turns each FolderRow into a Row that holds
 * the display text for each column, with the test count, path, free flag and tick state beside it.
 * Whether a row can be ticked is decided when it is appended, from ticking_ and the file's free
 * flag, so SetTicking affects only later batches. setData keeps chosen_ apart from rows_, so Clear
 * leaves the chosen list intact and rows appended later come ticked when their path is in it. sort
 * reorders rows_ through an index permutation and moves the persistent indexes with it.
 */
#include "ui/models/PatientFilesModel.h"

#include "platform/TextCodec.h"
#include "ui/FileCommands.h"

#include <QColor>

#include <algorithm>
#include <numeric>

namespace quelvin {

namespace {

constexpr int kHeldColor = 128;  // every channel of a row held elsewhere

}  // namespace

PatientFilesModel::PatientFilesModel(QObject* parent) : QAbstractTableModel(parent) {}

void PatientFilesModel::Append(const std::vector<FolderRow>& rows) {
    // An empty batch returns early, since beginInsertRows needs last to be no less than first.
    if (rows.empty()) return;
    const int first = rowCount();
    // For example, with 3 rows shown, a batch of 2 is announced as rows 3 to 4.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    rows_.reserve(rows_.size() + rows.size());
    for (const FolderRow& found : rows) {
        Row row;
        row.texts[ColName] = FromCp1252(found.Name);
        row.texts[ColID] = FromCp1252(found.ID);
        row.texts[ColTests] = QString::number(found.Tests);
        row.texts[ColFile] = PathQ(found.FileName) + (found.Format2 ? QString() : QStringLiteral(" *"));
        row.texts[ColPath] = PathQ(found.Path);
        row.tests = found.Tests;
        row.path = found.Path;
        row.free = found.Free;
        // Held files never get a box, even while ticking.
        row.checkable = ticking_ && found.Free;
        if (row.checkable) {
            // A blank keeps the column as wide as its box.
            row.texts[ColCheck] = QStringLiteral(" ");
            // A linear search of chosen_ for each appended row.
            row.checked = std::find(chosen_.begin(), chosen_.end(), found.Path) != chosen_.end();
        }
        rows_.push_back(std::move(row));
    }
    endInsertRows();
}

void PatientFilesModel::Clear() {
    // An empty model returns early, because a removal from 0 to -1 would be an invalid range.
    if (rows_.empty()) return;
    // Removed rather than reset, so that the view keeps its cursor state as a table cleared row by row does.
    beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
    rows_.clear();
    endRemoveRows();
}

std::string PatientFilesModel::Path(int row) const {
    // For example, -1 or rowCount() gives an empty string.
    return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].path : std::string();
}

int PatientFilesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PatientFilesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PatientFilesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return row.texts[static_cast<std::size_t>(index.column())];
        case Qt::ForegroundRole:
            return row.free ? QColor(Qt::black) : QColor(kHeldColor, kHeldColor, kHeldColor);
        case Qt::CheckStateRole:
            // Cells other than a checkable ColCheck return an invalid value, so the view draws no
            // box there.
            if (index.column() == ColCheck && row.checkable) return row.checked ? Qt::Checked : Qt::Unchecked;
            return {};
        case PathRole:
            // PathRole is answered on every column, not only ColPath.
            return QByteArray::fromStdString(row.path);
        default:
            return {};
    }
}

Qt::ItemFlags PatientFilesModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only a checkable check cell gets the user-checkable flag, so views offer ticking there
    // alone.
    if (index.column() == ColCheck && rows_[static_cast<std::size_t>(index.row())].checkable)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool PatientFilesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid) || index.column() != ColCheck)
        return false;
    Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (!row.checkable) return false;
    // Any value other than Qt::Checked unticks the row, Qt::PartiallyChecked included.
    row.checked = value.toInt() == Qt::Checked;
    const auto found = std::find(chosen_.begin(), chosen_.end(), row.path);
    if (row.checked) {
        // A path is added only when it is absent, so chosen_ holds no duplicates, and unticking
        // removes its one entry.
        if (found == chosen_.end()) chosen_.push_back(row.path);
    } else if (found != chosen_.end()) {
        chosen_.erase(found);
    }
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant PatientFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Other orientations and roles, and sections out of range, fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QVariant& text = headers_[static_cast<std::size_t>(section)];
    return text.isValid() ? text : QAbstractTableModel::headerData(section, orientation, role);
}

bool PatientFilesModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                      int role) {
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
        section >= ColumnCount)
        return false;
    headers_[static_cast<std::size_t>(section)] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool PatientFilesModel::Less(const Row& a, const Row& b, int column) {
    switch (column) {
        case ColTests:
            // Tests are compared as numbers, so 10 sorts after 9 rather than before it as text
            // would.
            return a.tests < b.tests;
        case ColName:
        case ColID:
        case ColFile:
            return QString::compare(a.texts[static_cast<std::size_t>(column)],
                                    b.texts[static_cast<std::size_t>(column)], Qt::CaseInsensitive) < 0;
        default:
            // ColCheck and ColPath are compared as QString with case taken into account.
            return a.texts[static_cast<std::size_t>(column)] < b.texts[static_cast<std::size_t>(column)];
    }
}

void PatientFilesModel::sort(int column, Qt::SortOrder order) {
    // A bad column, or fewer than two rows, returns without emitting any layout signal.
    if (column < 0 || column >= ColumnCount || rows_.size() < 2) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // from[i] ends up as the old index of the row that lands at position i.
    std::vector<int> from(rows_.size());
    std::iota(from.begin(), from.end(), 0);
    const auto row = [this](int r) -> const Row& { return rows_[static_cast<std::size_t>(r)]; };
    if (order == Qt::AscendingOrder)
        std::stable_sort(from.begin(), from.end(),
                         [&](int a, int b) { return Less(row(a), row(b), column); });
    else
        std::stable_sort(from.begin(), from.end(),
                         [&](int a, int b) { return Less(row(b), row(a), column); });
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    // to is the inverse permutation, to[old] = new; from = {2, 0, 1} gives to = {1, 2, 0}.
    std::vector<int> to(rows_.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        sorted.push_back(std::move(rows_[static_cast<std::size_t>(from[i])]));
        to[static_cast<std::size_t>(from[i])] = static_cast<int>(i);
    }
    rows_ = std::move(sorted);
    // Persistent indexes still carry the old row numbers; each is mapped through to and keeps its
    // column, and invalid ones stay invalid.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.push_back(index.isValid()
                            ? this->index(to[static_cast<std::size_t>(index.row())], index.column())
                            : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace quelvin
