// The study-date dialog on the offscreen platform with the shipped language library.

#include "core/runtime/ResourceDLL.h"
#include "core/text/DateTime.h"
#include "monitor/dialogs/DlgGetTimeDate.h"
#include "platform/Localizer.h"
#include "platform/ResourceLoader.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

using namespace quelvin;

namespace {

// The shipped library is loaded before each test so that resource strings such as the date format
// come from it, and it is released afterwards.
class DateDialog : public testsupport::QtAppFirst, public ::testing::Test {
protected:
    void SetUp() override { library = LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll"); }
    void TearDown() override { library.reset(); }

    // Runs Execute with `act` done on the shown dialog; what the date picker showed is kept.
    int Run(TDateTime& value, const std::function<void(TDlgGetTimeDate&)>& act) {
        // A zero-delay shot fires only once Execute's modal loop is running, so the dialog is
        // already shown when the picker text and title are read and `act` runs.
        QTimer::singleShot(0, &dialog, [&] {
            shownText = dialog.DatePicker()->text();
            shownTitle = dialog.windowTitle();
            act(dialog);
        });
        // Execute returns 1 for OK and 2 for Cancel or Escape, as the tests below expect.
        return dialog.Execute("Study date?", value);
    }
    // Tooltips are keyed by object name, so two calls can be compared whole after repeated runs.
    std::map<QString, QString> Hints() {
        std::map<QString, QString> hints;
        for (QObject* o : OwnedComponents(&dialog))
            if (auto* w = qobject_cast<QWidget*>(o)) hints[w->objectName()] = w->toolTip();
        return hints;
    }

    std::unique_ptr<TResourceDLL> library;
    TDlgGetTimeDate dialog;
    QString shownText, shownTitle;
    // The time part carries milliseconds, so a lost fraction would show in the OK test.
    const TDateTime value0 = EncodeDate(2010, 2, 10) + EncodeTime(10, 30, 15, 250);
};

TEST_F(DateDialog, ShowsTheDateInTheLanguageLibrarysShortFormat) {
    // Format 153 turns 10 February 2010 into "02/10/2010".
    ASSERT_EQ(GetResourceString(153), "mm/dd/yyyy");
    TDateTime value = value0;
    EXPECT_EQ(Run(value, [](TDlgGetTimeDate& d) { d.CancelButton()->click(); }), 2);
    EXPECT_EQ(shownText, "02/10/2010");
    EXPECT_EQ(shownTitle, "Study date?");
    // Only the date picker is used: the time picker stays hidden and the date opens a calendar
    // popup.
    EXPECT_TRUE(dialog.TimePicker()->isHidden());
    EXPECT_TRUE(dialog.DatePicker()->calendarPopup());
}

TEST_F(DateDialog, OkTakesThePickedDateWithTheOriginalTimeOfDay) {
    TDateTime value = value0;
    EXPECT_EQ(Run(value,
                  [](TDlgGetTimeDate& d) {
                      d.DatePicker()->setDate(QDate(2010, 3, 1));
                      d.OkButton()->click();
                  }),
              1);
    // Only the date changes; 10:30:15.250 is carried over from the original value.
    EXPECT_EQ(value, EncodeDate(2010, 3, 1) + EncodeTime(10, 30, 15, 250));
}

TEST_F(DateDialog, CancelAndEscapeLeaveTheValueAlone) {
    struct Case {
        const char* name;
        std::function<void(TDlgGetTimeDate&)> act;
    };
    for (const Case& c : {
             Case{"Cancel",
                  [](TDlgGetTimeDate& d) {
                      d.DatePicker()->setDate(QDate(2011, 1, 1));
                      d.CancelButton()->click();
                  }},
             Case{"Escape",
                  [](TDlgGetTimeDate& d) {
                      d.DatePicker()->setDate(QDate(2011, 1, 1));
                      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                      // Escape is sent straight to the dialog, and it rejects just as Cancel does.
                      QApplication::sendEvent(&d, &escape);
                  }},
         }) {
        TDateTime value = value0;
        EXPECT_EQ(Run(value, c.act), 2) << c.name;
        EXPECT_EQ(value, value0) << c.name;
    }
}

// Running the same instance twice must not change any tooltip or the title.
TEST_F(DateDialog, ASecondExecuteKeepsEveryHint) {
    TDateTime value = value0;
    Run(value, [](TDlgGetTimeDate& d) { d.CancelButton()->click(); });
    const auto first = Hints();
    const QString title = dialog.windowTitle();
    Run(value, [](TDlgGetTimeDate& d) { d.CancelButton()->click(); });
    EXPECT_EQ(Hints(), first);
    EXPECT_EQ(dialog.windowTitle(), title);
}

}  // namespace
