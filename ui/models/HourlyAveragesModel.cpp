/*
 * A table model for the hourly-average page, built over a TStudyComparison. Show rebuilds the
 * table, signals that every cell changed and copies the table's cell (1, 0) into header column 1.
 * Model row r reads table row r + 1, because row 0 is kept out of the rows and used only for that
 * caption; cells are addressed as Cell(column, row). Header texts and check states are stored per
 * column in headers_, apart from the table, so a rebuild leaves them in place.
 */
#include "ui/models/HourlyAveragesModel.h"

#include "platform/TextCodec.h"

namespace quelvin {

HourlyAveragesModel::HourlyAveragesModel(QObject* parent) : QAbstractTableModel(parent) {}

const TStudyComparison& HourlyAveragesModel::Show(TQuelvinProFile& study, TQuelvinProFile& comparison,
                                                  TStatistics& statistics, TConfigFile& settings, int mode,
                                                  int startHour) {
    // table_ is assigned only after the build returns, so a throw leaves it as it was.
    table_ = BuildStudyComparison(study, comparison, statistics, settings, mode, startHour);
    // The row and column counts are constants, so a dataChanged over the whole table is enough,
    // without a model reset.
    emit dataChanged(index(0, 0), index(rowCount() - 1, ComparisonCols - 1));
    setHeaderData(1, Qt::Horizontal, FromCp1252(table_.Cell(1, 0)), Qt::DisplayRole);
    return table_;
}

int HourlyAveragesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ComparisonRows - 1;
}

int HourlyAveragesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ComparisonCols;
}

QVariant HourlyAveragesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // Cell takes the column first, and the row is shifted one down past the caption row.
    return FromCp1252(table_.Cell(index.column(), index.row() + 1));
}

QVariant HourlyAveragesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ComparisonCols) return {};
    const Header& header = headers_[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return header.Text.isValid() ? header.Text
                                     : QAbstractTableModel::headerData(section, orientation, role);
    // The check state is returned as stored; an invalid QVariant means the column has no box.
    if (role == Qt::CheckStateRole) return header.Check;
    return {};
}

bool HourlyAveragesModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                        int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= ComparisonCols) return false;
    Header& header = headers_[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        header.Text = value.toString();
    else if (role == Qt::CheckStateRole)
        header.Check = value.isValid() ? QVariant(value.toInt()) : QVariant();
    else
        return false;
    emit headerDataChanged(orientation, section, section);
    return true;
}

}  // namespace quelvin
