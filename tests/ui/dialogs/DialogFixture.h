#pragma once
// The small dialogs' tests: the shipped language library loaded, a record of the dialogs that were shown, and
// a hook that acts on the modal dialog once its loop runs.

#include "core/runtime/ResourceDLL.h"
#include "platform/ResourceLoader.h"

#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dialogtest {

// Records the class name of every dialog shown while it lives.
class ShownDialogs : public QObject {
public:
    ShownDialogs() { qApp->installEventFilter(this); }
    ~ShownDialogs() override { qApp->removeEventFilter(this); }
    std::vector<std::string> Names;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched) != nullptr)
            Names.emplace_back(watched->metaObject()->className());
        return false;
    }
};

// Runs `act` on the modal dialog, made the active window, as soon as the next modal loop is running. A dialog
// that `act` leaves open fails the test and is closed with 0, so that the loop ends.
template <typename Dialog>
void WhenModal(std::function<void(Dialog&)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (dialog == nullptr) {
            ADD_FAILURE() << "no modal " << Dialog::staticMetaObject.className();
            if (auto* other = qobject_cast<QDialog*>(modal)) other->done(0);
            return;
        }
        QApplication::setActiveWindow(dialog);
        act(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << Dialog::staticMetaObject.className() << " left open";
            dialog->done(0);
        }
    });
}

class DialogTest : public ::testing::Test, protected testsupport::QtAppFirst {
protected:
    DialogTest() { library = quelvin::LoadResourceDLL(std::string(TEST_LANG_DIR) + "/uitext.dll"); }

    std::unique_ptr<quelvin::TResourceDLL> library;
    ShownDialogs shown;
};

}  // namespace dialogtest
