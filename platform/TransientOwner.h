#pragma once
// Windows that stay usable while the window they belong to is disabled. A report disables the main window for
// its whole run, and a disabled window disables every dialog whose parent it is; so the report's windows, its
// message boxes and the dialogs they open are made without a parent and become transients of that window,
// which keeps them above it.

class QWidget;

namespace quelvin {

// The window that parentless windows stay above while it is set (the main window during a report), or none.
void SetTransientOwner(QWidget* owner);
QWidget* TransientOwner();

// Makes `window` (a top-level without parent) a transient of `owner`'s window. Nothing without an owner or
// when the owner's window is `window` itself.
void KeepAbove(QWidget& window, QWidget* owner);

}  // namespace quelvin
