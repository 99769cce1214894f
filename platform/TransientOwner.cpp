/*
 * Holds the transient owner in a QPointer, which reads back as null once that widget is deleted;
 * KeepAbove links native window handles.
 */
#include "platform/TransientOwner.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace quelvin {

namespace {

QPointer<QWidget>& Owner() {
    static QPointer<QWidget> owner;
    return owner;
}

}  // namespace

void SetTransientOwner(QWidget* owner) {
    Owner() = owner;
}

QWidget* TransientOwner() {
    return Owner().data();
}

void KeepAbove(QWidget& window, QWidget* owner) {
    if (owner == nullptr || owner->window() == &window) return;
    // Without a native window, windowHandle() gives null and the transient parent could not be
    // set.
    window.winId();  // the native window exists from here on
    QWindow* ownerHandle = owner->window()->windowHandle();
    if (window.windowHandle() != nullptr && ownerHandle != nullptr)
        window.windowHandle()->setTransientParent(ownerHandle);
}

}  // namespace quelvin
