#pragma once
// A form's components by their names, for the tests that fill in and press a dialog as a user would: a name
// that is not there fails the test instead of crashing it.

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

template <typename T>
T* Child(QWidget& form, const char* name) {
    T* child = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}
template <typename T>
T* Child(QWidget* form, const char* name) {
    return Child<T>(*form, name);
}

inline void Type(QWidget& form, const char* edit, const QString& text) {
    if (auto* e = Child<QLineEdit>(form, edit)) e->setText(text);
}

inline void Click(QWidget& form, const char* button) {
    if (auto* b = Child<QPushButton>(form, button)) b->click();
}

}  // namespace testsupport
