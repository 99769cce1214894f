#pragma once
// The readings grid's delegate: each cell's colours and alignment come from the readings model's roles, and
// the comment column edits with an editable drop-down of the comment choices. A closed editor writes its
// text to the model and hands the row to the readings view, which stores the comment.

#include <QStyledItemDelegate>

namespace quelvin {

class ReadingsView;

class ReadingsGridDelegate : public QStyledItemDelegate {
public:
    ReadingsGridDelegate(ReadingsView& view, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ReadingsView& view_;
};

}  // namespace quelvin
