// The main window's grid view over an item model: cells by (column, row) with the header as row 0, the
// cursor, the clicks in grid rows, header check boxes kept by the model, and an edit ended with its text
// kept, on a plain item model.

#include "ui/widgets/ModelGrid.h"

#include "tests/support/QtApp.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quelvin {
namespace {

class ModelGridTest : public ::testing::Test, protected testsupport::QtAppFirst {
protected:
    ModelGridTest() : model(3, 4) {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                model.setItem(row, column,
                              new QStandardItem(QStringLiteral("%1.%2").arg(row + 1).arg(column)));
        model.setHeaderData(2, Qt::Horizontal, QStringLiteral("SYS"));
        grid.setModel(&model);
    }

    QStandardItemModel model;
    ModelGrid grid;
};

TEST_F(ModelGridTest, CellsByColumnAndRowWithTheHeaderAsRowZero) {
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.Cell(2, 0), "SYS");
    EXPECT_EQ(grid.Cell(2, 3), "3.2");
    EXPECT_EQ(grid.Cell(2, 4), "");  // beyond the last row
    EXPECT_EQ(grid.Cell(4, 1), "");  // beyond the last column
    EXPECT_EQ(grid.Cell(-1, 1), "");
    EXPECT_EQ(grid.Row(), 0);  // no cursor yet, and taking the focus places none
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(grid.hasFocus());
    EXPECT_EQ(grid.Row(), 0);

    std::vector<std::pair<int, int>> selected;
    QObject::connect(&grid, &ModelGrid::SelectCell,
                     [&](int column, int row) { selected.emplace_back(column, row); });
    grid.SetRow(3);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(grid.Row(), 3);
    grid.SetCol(2);
    EXPECT_EQ(grid.Col(), 2);
    grid.SetRow(4);  // beyond the last row: the cursor stays
    grid.SetRow(0);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(selected, (std::vector<std::pair<int, int>>{{0, 3}, {2, 3}}));

    // A model of its own brings its own cursor, still reported in grid rows.
    QStandardItemModel other(2, 2);
    grid.setModel(&other);
    EXPECT_EQ(grid.RowCount(), 3);
    grid.SetRow(2);
    EXPECT_EQ(selected.back(), (std::pair<int, int>{0, 2}));
}

TEST_F(ModelGridTest, ClicksAreInGridRows) {
    std::vector<std::pair<int, int>> clicks;
    std::vector<std::pair<int, int>> doubles;
    QObject::connect(&grid, &ModelGrid::ClickCell,
                     [&](int column, int row) { clicks.emplace_back(column, row); });
    QObject::connect(&grid, &ModelGrid::DblClickCell,
                     [&](int column, int row) { doubles.emplace_back(column, row); });
    emit grid.horizontalHeader()->sectionClicked(3);
    emit grid.clicked(model.index(1, 2));
    emit grid.horizontalHeader()->sectionDoubleClicked(1);
    emit grid.doubleClicked(model.index(0, 0));
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{3, 0}, {2, 2}}));
    EXPECT_EQ(doubles, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));
}

TEST_F(ModelGridTest, HeaderCheckBoxesLiveInTheModel) {
    EXPECT_FALSE(grid.HasHeaderCheckBox(1));
    grid.SetHeaderChecked(1, true);  // no box: nothing
    EXPECT_FALSE(grid.HeaderChecked(1));
    grid.SetHeaderCheckBox(1, true);
    EXPECT_TRUE(grid.HasHeaderCheckBox(1));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    grid.SetHeaderChecked(1, true);
    EXPECT_TRUE(grid.HeaderChecked(1));
    grid.SetHeaderCheckBox(1, true);  // a box already there keeps its state
    EXPECT_TRUE(grid.HeaderChecked(1));
    grid.SetHeaderCheckBox(1, false);
    EXPECT_FALSE(grid.HasHeaderCheckBox(1));
    EXPECT_FALSE(grid.HasHeaderCheckBox(7));
}

TEST_F(ModelGridTest, RowHeightsAndTheHeadersHeight) {
    grid.SetRowHeight(2, 48);
    EXPECT_EQ(grid.rowHeight(1), 48);
    grid.SetRowHeight(0, 30);
    EXPECT_EQ(grid.horizontalHeader()->height(), 30);
}

TEST_F(ModelGridTest, AnEditEndedKeepsWhatWasTyped) {
    grid.show();
    grid.SetRow(1);
    grid.SetCol(1);
    grid.EndEdit();  // nothing under way: nothing happens
    EXPECT_FALSE(grid.Editing());
    grid.EditCell(1, 1);
    QApplication::processEvents();
    ASSERT_TRUE(grid.Editing());
    auto* editor = grid.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->setText(QStringLiteral("typed"));
    grid.EndEdit();
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(grid.Cell(1, 1), "typed");
}

}  // namespace
}  // namespace quelvin
