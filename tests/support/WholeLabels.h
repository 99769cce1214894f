#pragma once
// Labels of a shown form that do not show their whole caption: narrower than their text, or overlapped by an
// edit or list beside them. Each entry names the label and why, for the test's message.

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> CutLabels(const QWidget& form) {
    std::vector<std::string> cut;
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->wordWrap() || label->text().isEmpty()) continue;
        const std::string name =
            label->objectName().toStdString() + " \"" + label->text().toStdString() + "\"";
        QString shown = label->text();
        shown.remove(QLatin1Char('&'));
        const int needed = label->fontMetrics().horizontalAdvance(shown) + 2 * label->margin();
        if (label->contentsRect().width() < needed)
            cut.push_back(name + ": " + std::to_string(label->contentsRect().width()) + " pixels for " +
                          std::to_string(needed));
        if (label->height() < label->fontMetrics().height()) cut.push_back(name + ": too low");
        for (const QWidget* sibling :
             label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const bool field = qobject_cast<const QLineEdit*>(sibling) ||
                               qobject_cast<const QComboBox*>(sibling) ||
                               qobject_cast<const QAbstractSpinBox*>(sibling);
            if (field && sibling->isVisible() && label->geometry().intersects(sibling->geometry()))
                cut.push_back(name + ": under " + sibling->objectName().toStdString());
        }
    }
    return cut;
}

}  // namespace testsupport
