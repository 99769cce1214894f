#pragma once
// The study files of one folder as the patient-file browser lists them: check box, patient name, ID, number
// of tests, file name (" *" after a file not yet in format 2) and the full path (hidden, the row's key). Rows
// come in batches as the folder's scan finds them. Files held by another program are grey; while ticking
// (the browser's multi pick) the free files carry a check box, and ticking one adds its path to the chosen
// list, unticking takes it out. The chosen list outlives the rows: it spans the folders the user visits.
//
// Qt Core only (and QColor): no widget.

#include "clinic/browser/FolderScanner.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quelvin {

class PatientFilesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColCheck = 0, ColName, ColID, ColTests, ColFile, ColPath, ColumnCount };
    // The row's full path as the file system's bytes (QByteArray), on every column.
    enum Role { PathRole = Qt::UserRole + 1 };

    explicit PatientFilesModel(QObject* parent = nullptr);

    // Whether rows appended from now on carry a check box (free files only).
    void SetTicking(bool ticking) { ticking_ = ticking; }
    bool Ticking() const { return ticking_; }
    // The chosen paths: those ticked, in the order ticked, after the ones set.
    void SetChosen(std::vector<std::string> paths) { chosen_ = std::move(paths); }
    const std::vector<std::string>& Chosen() const { return chosen_; }

    // Appends rows after those shown; a row whose path is chosen comes ticked.
    void Append(const std::vector<FolderRow>& rows);
    // Removes every row (the chosen list stays).
    void Clear();
    // The full path of row `row` (0-based); empty outside the list.
    std::string Path(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Qt::CheckStateRole on a check box: ticks or unticks its row.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Header texts (display or edit role) are set by the localiser from the language library.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    // A stable sort of the rows as they stand by the column's key: names, IDs and file names as text without
    // regard to case, the number of tests as a number, the rest as text. Descending keeps equal rows in the
    // order they stand, as ascending does. Selections and the current cell follow their rows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Row {
        std::array<QString, ColumnCount> texts;
        int32_t tests = 0;
        std::string path;
        bool free = false;
        bool checkable = false;
        bool checked = false;
    };
    static bool Less(const Row& a, const Row& b, int column);

    std::vector<Row> rows_;
    std::vector<std::string> chosen_;
    bool ticking_ = false;
    std::array<QVariant, ColumnCount> headers_;  // none until the localiser names the column
};

}  // namespace quelvin
