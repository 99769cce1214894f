/*
 * Customizes how the readings grid draws and edits cells: createEditor builds an editable
 * drop-down of the view's comment choices for a cell the view allows, setEditorData and
 * setModelData move text between it and the model, and initStyleOption applies the model's
 * alignment, text colour and background roles. After a drop-down closes, the grid row goes to the
 * view's EditingDone, which stores the comment in the study.
 */
#include "ui/main/ReadingsGridDelegate.h"

#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "ui/main/ReadingsView.h"

#include <QComboBox>
#include <QLineEdit>

namespace quelvin {

ReadingsGridDelegate::ReadingsGridDelegate(ReadingsView& view, QObject* parent)
    : QStyledItemDelegate(parent), view_(view) {}

// Table rows are grid rows less the header.
QWidget* ReadingsGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                            const QModelIndex& index) const {
    const int row = index.row() + 1;
    // Returning null gives the cell no editor, so other columns, and comment cells without the
    // lease, stay read-only.
    if (!view_.IsCommentEditor(index.column()) || !view_.CanEditCell(index.column(), row)) return nullptr;
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("gridTabularDataCommentEditor"));
    combo->setEditable(true);
    // NoInsert keeps typed text out of the choice list; the typed text still reaches the model
    // through currentText.
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& choice : view_.CommentChoices()) combo->addItem(FromCp1252(choice));
    return combo;
}

void ReadingsGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setEditText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ReadingsGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo == nullptr) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    model->setData(index, combo->currentText(), Qt::EditRole);
    // As in createEditor, the model row plus one is the grid row EditingDone expects, e.g. model
    // row 0 is grid row 1.
    const int row = index.row() + 1;
    Guarded([this, row] { view_.EditingDone(row); })();
}

// The text colour goes to the window text too, as the grid's own painting uses either.
void ReadingsGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    // Foreground and background are applied only when the model supplies a valid value; otherwise
    // the style's defaults stay.
    if (const QVariant text = index.data(Qt::ForegroundRole); text.isValid()) {
        option->palette.setColor(QPalette::Text, text.value<QColor>());
        option->palette.setColor(QPalette::WindowText, text.value<QColor>());
    }
    if (const QVariant background = index.data(Qt::BackgroundRole); background.isValid())
        option->backgroundBrush = background.value<QColor>();
}

}  // namespace quelvin
