/*
 * Draws the hourly grid's cells centred, turning each carriage return in the cell text into a Qt
 * line separator so the lines break.
 */
#include "ui/main/HourlyCellDelegate.h"

namespace quelvin {

QString HourlyCellDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    QString text = QStyledItemDelegate::displayText(value, locale);
    // Only the displayed text changes; the model's data keeps its "\r".
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

void HourlyCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignCenter;
}

}  // namespace quelvin
