#pragma once
// A group box whose buttons are built from a list of items: radio buttons (one choice) or check boxes.

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace quelvin {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
    // Settable from a form (.ui), whose compiler knows only the parent argument of the constructor.
    Q_PROPERTY(bool checkBoxes READ checkBoxes WRITE setCheckBoxes)
public:
    explicit TRadioGroup(QWidget* parent = nullptr, bool checkBoxes = false);

    QStringList items() const { return items_; }
    void setItems(const QStringList& items);  // rebuilds the buttons; the choice is lost
    bool checkBoxes() const { return checkBoxes_; }
    void setCheckBoxes(bool checkBoxes);  // rebuilds the buttons; the choice is lost

    int itemIndex() const;  // the chosen radio item, -1 for none
    void setItemIndex(int index);
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    QAbstractButton* button(int index) const;

signals:
    void clicked(int index);

private:
    QStringList items_;
    bool checkBoxes_;
    QButtonGroup* group_;
};

}  // namespace quelvin
