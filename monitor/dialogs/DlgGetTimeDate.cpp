/*
 * Moves a TDateTime through the two pickers. Execute splits the value into parts for the pickers,
 * runs the dialog modally, and on OK joins the picked date and time back into the value. Cancel
 * leaves the value untouched. The date format is rebuilt on each showing, after Execute has
 * applied the language texts. DlgGetTimeDate() hands out one instance made on its first call.
 */
#include "monitor/dialogs/DlgGetTimeDate.h"

#include "ui_DlgGetTimeDate.h"

#include "core/runtime/ResourceDLL.h"
#include "platform/DatePattern.h"
#include "platform/Localizer.h"
#include "platform/TextCodec.h"

#include <QDate>
#include <QDateEdit>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>

namespace quelvin {

namespace {
constexpr int kShortDateText = 153;
// The dialog's own modal results, which are also what Execute returns.
constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;

DateTimeParts PartsOf(TDateTime value) {
    DateTimeParts p;
    DecodeDateTime(value, p);
    return p;
}

// A date before day 0 counts its time of day forward from midnight, as the value type does.
TDateTime Combine(const QDate& date, const QTime& time) {
    const TDateTime day = EncodeDate(date.year(), date.month(), date.day());
    const TDateTime fraction = EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
    // For example, day -1 with 06:00 (fraction 0.25) gives -1 - 0.25 = -1.25, not -0.75.
    return day < 0 ? day - fraction : day + fraction;
}
}  // namespace

TDlgGetTimeDate::TDlgGetTimeDate(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DlgGetTimeDate>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Milliseconds are shown so that the hidden time part carries the value's time of day to the
    // millisecond.
    ui_->TimePicker->setDisplayFormat("HH:mm:ss.zzz");
    connect(ui_->btOkay, &QPushButton::clicked, this, [this] { done(kModalOk); });
    connect(ui_->btCancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });
}

TDlgGetTimeDate::~TDlgGetTimeDate() = default;

QDateEdit* TDlgGetTimeDate::DatePicker() const {
    return ui_->DatePicker;
}
QTimeEdit* TDlgGetTimeDate::TimePicker() const {
    return ui_->TimePicker;
}
QPushButton* TDlgGetTimeDate::OkButton() const {
    return ui_->btOkay;
}
QPushButton* TDlgGetTimeDate::CancelButton() const {
    return ui_->btCancel;
}

int TDlgGetTimeDate::Execute(const std::string& caption, TDateTime& value) {
    const DateTimeParts p = PartsOf(value);
    ui_->DatePicker->setDate(QDate(p.Year, p.Month, p.Day));
    ui_->TimePicker->setTime(QTime(p.Hour, p.Minute, p.Second, p.MSec));
    // With no language library loaded, the form keeps its designed texts.
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    setWindowTitle(FromCp1252(caption));
    setResult(0);
    const int result = exec();
    // Escape and a closed window are the dialog's reject, which is Cancel.
    if (result != kModalOk) return kModalCancel;
    value = Combine(ui_->DatePicker->date(), ui_->TimePicker->time());
    return kModalOk;
}

void TDlgGetTimeDate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The pattern from the short date text is turned into a Qt format on every showing.
    ui_->DatePicker->setDisplayFormat(DatePatternToQtFormat(FromCp1252(GetResourceString(kShortDateText))));
}

TDlgGetTimeDate& DlgGetTimeDate() {
    static TDlgGetTimeDate* dialog =
        new TDlgGetTimeDate();  // kept for the run; Qt tears windows down at exit
    return *dialog;
}

}  // namespace quelvin
