#pragma once
// In-place editing of entry names (report formats, profiles): the editor refuses, as they are typed or
// pasted, the characters that would break the settings file (core/text/EntryName.h), and holds at most
// MaxEntryNameLength bytes. The name rule itself runs when the editing is done.

#include <QStyledItemDelegate>
#include <QValidator>

namespace quelvin {

class EntryNameValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    // Invalid for a text with "=", "[", "]", a control character or a leading ";"; Acceptable otherwise.
    State validate(QString& input, int& pos) const override;
};

// Line editors with an EntryNameValidator for the cells of a list or grid.
class EntryNameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

}  // namespace quelvin
