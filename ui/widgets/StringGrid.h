#pragma once
// The browser's string grid on a QTableWidget, addressed as the windows' code does: cells by (column,
// row), row 0 being the header. The table's horizontal header is row 0 (the localiser fills it from the
// language library's "<name>Cols<tag>" list), so grid row r is table row r - 1, and RowCount counts the
// header. Header sections can carry a check box (the hourly-average grid's quantity switches).

#include "ui/widgets/CheckHeader.h"

#include <QString>
#include <QTableWidget>

#include <vector>

namespace quelvin {

class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);

    // Rows including the header row 0; at least 1.
    int RowCount() const { return rowCount() + 1; }
    void SetRowCount(int rows);
    int ColCount() const { return columnCount(); }
    void SetColCount(int columns);

    // Row 0 is the header's text; cells outside the grid read empty and are not written.
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    void ClearCells();  // every cell below the header
    // Whether a cell is being edited.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    // Ends a cell edit under way, keeping what was typed; nothing when no cell is being edited.
    void EndEdit();

    // The selected grid row (1 and beyond; 0 when none) and column.
    int Row() const;
    int Col() const;
    void SetRow(int row);
    void SetCol(int column);
    // Grid row height (row 0: the header's height).
    void SetRowHeight(int row, int height);

    // Header check boxes.
    void SetHeaderCheckBox(int column, bool present);
    bool HasHeaderCheckBox(int column) const;
    bool HeaderChecked(int column) const;
    void SetHeaderChecked(int column, bool checked);

signals:
    // In grid rows: a header section is row 0.
    void SelectCell(int column, int row);
    void ClickCell(int column, int row);
    void DblClickCell(int column, int row);

private:
    QTableWidgetItem* HeaderItem(int column) const;
};

}  // namespace quelvin
