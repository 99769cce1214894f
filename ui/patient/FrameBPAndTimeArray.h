#pragma once
// TFrameBPAndTimeArray: the pre-study readings of the patient dialog, five slots of a date and one or two
// readings (slots 1 to 3 in clinic with two readings, 4 and 5 at home with one). The fields take up to three
// digits and move the focus on by themselves, so a row of numbers can be typed without reaching for Tab.

#include "core/text/DateTime.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QDateEdit;
class QLineEdit;
class QString;

namespace Ui {
class FrameBPAndTimeArray;
}

namespace quelvin {

class TFrameBPAndTimeArray : public QWidget {
    Q_OBJECT
public:
    static constexpr int SlotCount = 5;
    static constexpr int ClinicSlotCount = 3;  // slots with a second reading
    // The arrow keys step a reading within these bounds; typed values are taken as they are.
    static constexpr int32_t MinStepValue = 10;
    static constexpr int32_t MaxStepValue = 400;

    // Localised with the program's language library when one is loaded.
    explicit TFrameBPAndTimeArray(QWidget* parent = nullptr);
    ~TFrameBPAndTimeArray() override;

    // Slot k: 1..5 for the first reading and the date, 1..3 for the second reading. Outside the range a
    // value getter gives 0, the date getter 1 January 2002, and a setter does nothing. An empty field reads
    // as 0; a field that holds no number raises EConvertError.
    int32_t GetSys(int k) const;
    int32_t GetDia(int k) const;
    int32_t GetSysA(int k) const;
    int32_t GetDiaA(int k) const;
    TDateTime GetDate(int k) const;
    void SetSys(int k, int32_t value);
    void SetDia(int k, int32_t value);
    void SetSysA(int k, int32_t value);
    void SetDiaA(int k, int32_t value);
    // The day of `value`; its time of day is dropped.
    void SetDate(int k, TDateTime value);

    // The Qt display format of the five date pickers.
    void SetDisplayFormat(const QString& format);

    // The field's number changes by `delta`, clamped to MinStepValue..MaxStepValue; the caret stays. A field
    // that holds no number is left alone.
    static void StepValue(QLineEdit* field, int delta);

    QLineEdit* SysField(int k) const;  // null outside 1..5
    QLineEdit* DiaField(int k) const;
    QLineEdit* SysAField(int k) const;  // null outside 1..3
    QLineEdit* DiaAField(int k) const;
    QDateEdit* DatePicker(int k) const;  // null outside 1..5

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsSystolic(const QObject* field) const;
    bool IsDiastolic(const QObject* field) const;
    bool IsPicker(const QObject* widget) const;
    bool ReadingKeyPress(QLineEdit* field, class QKeyEvent* key);
    bool ReadingKeyRelease(QLineEdit* field, const class QKeyEvent* key);
    bool PickerKeyPress(QDateEdit* picker, const class QKeyEvent* key);
    // The focus moves from `from` to the next or previous field, as Tab and Shift+Tab move it.
    void MoveFocus(QWidget* from, bool next);

    std::unique_ptr<Ui::FrameBPAndTimeArray> ui_;
};

}  // namespace quelvin
