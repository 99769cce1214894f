#include "platform/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace quelvin {

void CloseModalDialogs(int result) {
    // Bounded: a modal window that refuses to close must not hold the program here.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(result);
        else
            modal->close();
    }
}

}  // namespace quelvin
