#pragma once
// A mouse click as the window system delivers it: to the widget's top-level window, at the widget's centre.
// A window blocked by a modal one, or a disabled widget or ancestor, lets the click do nothing, as it would
// for the user (QAbstractButton::click() and events sent straight to the widget pass by both).
// Link Qt6::Test.

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace testsupport {

inline void ClickThroughWindow(QWidget& widget) {
    QWindow* window = widget.window()->windowHandle();
    ASSERT_NE(window, nullptr) << "the widget's window is not shown";
    // A window that is shown but not yet exposed (a maximised one still being laid out) takes no clicks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << "the widget's window is never exposed";
    const QPoint at = window->mapFromGlobal(widget.mapToGlobal(widget.rect().center()));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace testsupport
