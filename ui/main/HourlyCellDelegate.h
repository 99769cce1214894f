#pragma once
// The hourly grid's cells: a double cell keeps "\r" between its three lines (the report reads the texts as
// they stand), and only here are they drawn as line breaks, centred.

#include <QStyledItemDelegate>

namespace quelvin {

class HourlyCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace quelvin
