#pragma once
// The main window's grids as views over an item model, addressed as the window's code does: cells by
// (column, row), row 0 being the header. Grid row r is model row r - 1, and RowCount counts the header. The
// texts, colours and header check boxes are the model's; the view keeps only the cursor, the edit under way
// and the row heights.

#include "ui/widgets/CheckHeader.h"

#include <QString>
#include <QTableView>

namespace quelvin {

class ModelGrid : public QTableView {
    Q_OBJECT
public:
    explicit ModelGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // Rows including the header row 0; at least 1.
    int RowCount() const;
    int ColCount() const;
    // Row 0 is the header's text; cells outside the grid read empty.
    QString Cell(int column, int row) const;
    // Whether a cell is being edited.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    // Ends a cell edit under way, keeping what was typed; nothing when no cell is being edited.
    void EndEdit();
    // Starts editing a cell (grid row 1 and beyond), when the model and the delegate allow it.
    void EditCell(int column, int row);

    // The selected grid row (1 and beyond; 0 when none) and column.
    int Row() const;
    int Col() const;
    void SetRow(int row);
    void SetCol(int column);
    // Brings a grid row into sight.
    void ScrollToRow(int row);
    // Grid row height (row 0: the header's height).
    void SetRowHeight(int row, int height);

    // Header check boxes, kept by the model as the header's Qt::CheckStateRole.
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
    QMetaObject::Connection currentChanged_;
};

}  // namespace quelvin
