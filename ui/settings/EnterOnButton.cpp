/*
 * Clicks the push button that has the dialog's focus when the key is Return or keypad Enter, and
 * reports whether it did.
 */
#include "ui/settings/EnterOnButton.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace quelvin {

bool PressFocusedButtonOnEnter(QWidget& dialog, const QKeyEvent& event) {
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    auto* button = qobject_cast<QPushButton*>(dialog.focusWidget());
    if (!enter || button == nullptr) return false;
    button->click();
    return true;
}

}  // namespace quelvin
