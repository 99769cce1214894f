/*
 * A group box whose buttons are rebuilt from its item list by setItems. A QButtonGroup holds them
 * with the item indexes as ids, is exclusive only for radio buttons, and forwards clicks as
 * clicked(index).
 */
#include "platform/RadioGroup.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quelvin {

TRadioGroup::TRadioGroup(QWidget* parent, bool checkBoxes)
    : QGroupBox(parent), checkBoxes_(checkBoxes), group_(new QButtonGroup(this)) {
    group_->setExclusive(!checkBoxes);
    new QVBoxLayout(this);
    connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::clicked);
}

void TRadioGroup::setItems(const QStringList& items) {
    // The old buttons are removed and deleted before the new ones are built, so the ids always
    // match positions in items_.
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    items_ = items;
    for (int i = 0; i < items.size(); ++i) {
        QAbstractButton* b = checkBoxes_ ? static_cast<QAbstractButton*>(new QCheckBox(items[i], this))
                                         : static_cast<QAbstractButton*>(new QRadioButton(items[i], this));
        // Built buttons are not components of the form: Qt's own prefix keeps the localiser away.
        b->setObjectName(QStringLiteral("qt_item_%1").arg(i));
        group_->addButton(b, i);
        layout()->addWidget(b);
    }
}

void TRadioGroup::setCheckBoxes(bool checkBoxes) {
    if (checkBoxes == checkBoxes_) return;
    checkBoxes_ = checkBoxes;
    group_->setExclusive(!checkBoxes);
    setItems(items_);
}

QAbstractButton* TRadioGroup::button(int index) const {
    return group_->button(index);
}

int TRadioGroup::itemIndex() const {
    // Check boxes have no single choice, hence -1; for radio buttons, checkedId gives -1 when none
    // is checked.
    return checkBoxes_ ? -1 : group_->checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    // An index with no button clears the current choice. An exclusive group will not let its
    // checked button be unchecked, so exclusivity is lifted for that step and then restored.
    if (QAbstractButton* b = group_->button(index))
        b->setChecked(true);
    else if (QAbstractButton* c = group_->checkedButton()) {
        group_->setExclusive(false);
        c->setChecked(false);
        group_->setExclusive(!checkBoxes_);
    }
}

bool TRadioGroup::isChecked(int index) const {
    QAbstractButton* b = group_->button(index);
    return b != nullptr && b->isChecked();
}

void TRadioGroup::setChecked(int index, bool checked) {
    if (QAbstractButton* b = group_->button(index)) b->setChecked(checked);
}

}  // namespace quelvin
