#pragma once
// TModelessDlg: the small modeless progress box the patient-file browser shows while it converts files: a
// text of two lines, the bar and the percentage. The one form that takes no texts from the language library.

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

namespace quelvin {

class TModelessDlg : public QDialog {
    Q_OBJECT
public:
    // The range first, then the position. The owner shows, updates and frees the box.
    TModelessDlg(int position, int maximum, int minimum, QWidget* parent = nullptr);

    // The bar's range; the step becomes maximum - minimum + 1.
    void SetRange(int minimum, int maximum);
    // The bar's position and the percentage, position * 100 div (maximum - minimum), as "%d %"; an empty
    // range shows 100 %.
    void SetPosition(int value);
    // At most two lines; a line wider than the box is shortened in the middle ("…").
    void SetText(const QString& text);

    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    int Step() const { return maximum_ - minimum_ + 1; }
    int Position() const { return position_; }

    QLabel* Text;
    QLabel* lblPct;
    QProgressBar* Meter;

private:
    int minimum_ = 0;
    int maximum_ = 0;
    int position_ = 0;
};

}  // namespace quelvin
