#pragma once
// Keys as the keyboard delivers them to the widget with the focus, for the widget tests that type: each press
// goes to the focus widget, its release to whichever widget has the focus after the press (as when the press
// moved the focus), and the event loop runs a few turns after it so deferred work has happened.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

// A few turns of the event loop: timers of 0 ms, deferred focus moves and the like have run.
inline void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

inline void PressKey(int key, const QString& text = QString(),
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the focus";
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    if (QWidget* now = QApplication::focusWidget()) QApplication::sendEvent(now, &release);
    Settle();
}

// Each character as its key (letters as their capital's key code, as the keyboard reports them).
inline void TypeText(const QString& text) {
    for (const QChar c : text) PressKey(c.isLetter() ? c.toUpper().unicode() : c.unicode(), QString(c));
}

}  // namespace testsupport
