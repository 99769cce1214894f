#pragma once
// The one QApplication a test program of widgets needs. Qt allows one per process and tests run in any order,
// so each test asks for it and the first to ask makes it; it lives until the program ends.

#include <QApplication>

namespace testsupport {

inline void EnsureQtApp() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

// A base that makes the application before any member widget is built.
struct QtAppFirst {
    QtAppFirst() { EnsureQtApp(); }
};

}  // namespace testsupport
