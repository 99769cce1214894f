/*
 * Gives the line editors of list and grid cells a validator that rejects any text in whose
 * Windows-1252 bytes HasNameBreakers finds a breaker, plus a length cap.
 */
#include "platform/EntryNameEdit.h"

#include "core/text/EntryName.h"
#include "platform/TextCodec.h"

#include <QLineEdit>

namespace quelvin {

QValidator::State EntryNameValidator::validate(QString& input, int& /*pos*/) const {
    return HasNameBreakers(ToCp1252(input)) ? Invalid : Acceptable;
}

QWidget* EntryNameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Editors of other kinds are returned without validator or limit.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setValidator(new EntryNameValidator(line));
        line->setMaxLength(static_cast<int>(MaxEntryNameLength));
    }
    return editor;
}

}  // namespace quelvin
