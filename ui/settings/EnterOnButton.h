#pragma once
// Enter in a dialog whose push buttons are none of them the default: it presses the focused push button and
// nothing else.

class QKeyEvent;
class QWidget;

namespace quelvin {

// True when `event` was Enter on a focused push button of `dialog`, which was then clicked.
bool PressFocusedButtonOnEnter(QWidget& dialog, const QKeyEvent& event);

}  // namespace quelvin
