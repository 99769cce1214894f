#pragma once
// The small study-date dialog: a date picker with a drop-down calendar (the language library's short date
// pattern, text 153) and a hidden time picker that carries the value's time of day through unchanged. The
// program makes one on first use (`DlgGetTimeDate()`); the second-generation saver's date prompt runs it.

#include "core/text/DateTime.h"

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class DlgGetTimeDate;
}

class QDateEdit;
class QTimeEdit;
class QPushButton;

namespace quelvin {

class TDlgGetTimeDate : public QDialog {
    Q_OBJECT
public:
    explicit TDlgGetTimeDate(QWidget* parent = nullptr);
    ~TDlgGetTimeDate() override;

    // Shows `value` modally under `caption` (Windows-1252 bytes); 1 (OK: `value` becomes the picked date plus
    // the time picker's time) or 2 (Cancel or Escape: `value` untouched).
    int Execute(const std::string& caption, TDateTime& value);

    QDateEdit* DatePicker() const;
    QTimeEdit* TimePicker() const;
    QPushButton* OkButton() const;
    QPushButton* CancelButton() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::DlgGetTimeDate> ui_;
};

// The program's one dialog, made on first use (after the application exists) and kept for the run.
TDlgGetTimeDate& DlgGetTimeDate();

}  // namespace quelvin
