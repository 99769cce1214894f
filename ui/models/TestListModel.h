#pragma once
// The tests of a study file as the comparison test picker lists them: number, begin and end date. The test
// chosen is answered from the rows given (TestRole), never read back from what a view shows.
//
// Qt Core only: no widget.

#include <QAbstractTableModel>
#include <QVariant>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quelvin {

// One row of the picker: the test number and its begin and end dates as "dd-mmm-yy".
struct SelectTestRow {
    int32_t Test = 0;
    std::string Begin;
    std::string End;
};

class TestListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { TestRole = Qt::UserRole + 1 };

    explicit TestListModel(QObject* parent = nullptr);

    void SetRows(std::vector<SelectTestRow> rows);
    // The test number of row `row` (0-based); 0 outside the list.
    int32_t Test(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Header texts (display or edit role) are set by the localiser from the language library.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    static constexpr int kColumns = 3;
    std::vector<SelectTestRow> rows_;
    std::array<QVariant, kColumns> headers_;  // none until the localiser names the column
};

}  // namespace quelvin
