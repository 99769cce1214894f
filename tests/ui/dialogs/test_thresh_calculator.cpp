// The children's threshold calculator's window on the offscreen platform: entering a height in each unit,
// Enter and the unit switch applying the entry shown, Apply, the limits shown, and the last entries kept in a
// registry file of the test's own.
#include "DialogFixture.h"

#include "core/text/Format.h"
#include "platform/Localizer.h"
#include "platform/TextCodec.h"
#include "platform/UserRegistry.h"
#include "ui/dialogs/DlgThreshCalculator.h"
#include "ui/dialogs/ThreshCalcStorage.h"
#include "ui_DlgThreshCalculator.h"

#include "support/KeyInput.h"
#include "support/TempDir.h"

#include <QLineEdit>
#include <QSettings>

#include <filesystem>

namespace {

using namespace quelvin;
using dialogtest::WhenModal;

class CalculatorTest : public dialogtest::DialogTest {
protected:
    CalculatorTest() {
        // The user's registry file lives in this test's folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString(dir.path().string()));
    }

    // A calculator shown as the program shows it, without its modal loop.
    void Show() {
        // Assigning a new form destroys the one shown before, so each Show gives a fresh window,
        // as after a restart.
        form = std::make_unique<TfrmThreshCalculator>();
        form->show();
        QApplication::setActiveWindow(form.get());
        // Settle lets the events queued by showing and activation run before the test looks at the
        // form.
        testsupport::Settle();
    }

    Ui::frmThreshCalculator& F() { return form->Form(); }

    // Types into an entry as the user does: its text replaced.
    void TypeInto(QSpinBox* edit, const QString& text) {
        edit->setFocus();
        // Selecting all first makes the typed text replace the entry, as a user's typing would.
        edit->selectAll();
        testsupport::TypeText(text);
    }

    void ClickItem(TRadioGroup* group, int index) { group->button(index)->click(); }

    std::string RegistryFile() const { return TUserRegistry().FileName().toStdString(); }

    // Fields start at -1 so that one Restore leaves alone stands out; Restore itself must report
    // success.
    ThreshCalcEntries Stored() {
        ThreshCalcEntries entries{-1, -1, -1};
        EXPECT_TRUE(ThreshCalcStorage::Restore(entries));
        return entries;
    }

    // Centimetres, inches, feet, then the inches beside the feet: 120 cm shows as 47, 3 and 11.
    std::vector<int> Entries() {
        return {F().edCM->value(), F().edInches->value(), F().edFeet->value(), F().edFInches->value()};
    }

    testsupport::TempDir dir;
    std::unique_ptr<TfrmThreshCalculator> form;
};

TEST_F(CalculatorTest, OpensAtOneHundredTwentyCentimetresWithTheFirstItemsChosen) {
    Show();
    EXPECT_EQ(F().rgSex->itemIndex(), 0);
    EXPECT_EQ(F().rgUnits->itemIndex(), 0);
    EXPECT_EQ(F().nbInput->currentWidget()->objectName(), "Cm");
    EXPECT_EQ(Entries(), (std::vector<int>{120, 47, 3, 11}));
    EXPECT_EQ(F().lblAwake->text(), GetLineQ(*library, "lblAwake", 0) + ":");
    // Awake and asleep limits are shown with a blank on each side.
    EXPECT_EQ(F().lblAwakeThresh->text(), " 123/85 ");
    EXPECT_EQ(F().lblAsleepThresh->text(), " 104/63 ");
    // Each value right after its caption, "mmHg" right after the value.
    EXPECT_EQ(F().lblAwakeThresh->x(), F().lblAwake->geometry().right() + 1);
    EXPECT_EQ(F().lblmmHg_2->x(), F().lblAsleepThresh->geometry().right() + 1);
    const std::string boy = ToCp1252(GetLineQ(*library, "rgSex", 1).toLower());
    EXPECT_EQ(ToCp1252(F().lblText->text()), Format(GetResourceString(501), {120, boy}));
    EXPECT_EQ(QApplication::focusWidget(), F().btCancel);
    EXPECT_FALSE(std::filesystem::exists(RegistryFile())) << "showing writes nothing";
}

TEST_F(CalculatorTest, EnterAppliesTheEntryAndTheSexChangesTheLimits) {
    Show();
    TypeInto(F().edCM, "100");
    // Entering 100 leaves every entry at 120; 180 gives 71 inches and 5 feet 11, and the entry is
    // left selected for the next typing.
    testsupport::PressKey(Qt::Key_Return);
    EXPECT_EQ(Entries(), (std::vector<int>{120, 47, 3, 11}));
    TypeInto(F().edCM, "180");
    testsupport::PressKey(Qt::Key_Return);
    EXPECT_EQ(Entries(), (std::vector<int>{180, 71, 5, 11}));
    EXPECT_EQ(F().edCM->findChild<QLineEdit*>()->selectedText(), "180");
    EXPECT_EQ(F().lblAwakeThresh->text(), " 137/85 ");
    ClickItem(F().rgSex, 1);
    // Item 1 of rgSex changes both limits for the same height.
    EXPECT_EQ(F().lblAwakeThresh->text(), " 131/84 ");
    EXPECT_EQ(F().lblAsleepThresh->text(), " 114/66 ");
    const std::string girl = ToCp1252(GetLineQ(*library, "rgSex", 2).toLower());
    EXPECT_EQ(ToCp1252(F().lblText->text()), Format(GetResourceString(501), {180, girl}));
}

TEST_F(CalculatorTest, ASwitchOfUnitAppliesTheEntryShownFirst) {
    Show();
    TypeInto(F().edCM, "140");  // no Enter
    // The typed 140 is applied by the unit change: 55 inches, 4 feet 7, and the text switches to
    // 502 with the inches.
    ClickItem(F().rgUnits, 1);
    EXPECT_EQ(F().nbInput->currentWidget()->objectName(), "Inch");
    EXPECT_EQ(Entries(), (std::vector<int>{140, 55, 4, 7}));
    const std::string boy = ToCp1252(GetLineQ(*library, "rgSex", 1).toLower());
    EXPECT_EQ(ToCp1252(F().lblText->text()), Format(GetResourceString(502), {55, boy}));

    TypeInto(F().edInches, "60");
    ClickItem(F().rgUnits, 2);
    EXPECT_EQ(F().nbInput->currentWidget()->objectName(), "Feet");
    // 60 inches gives 152 cm and 5 feet 0, and the feet page uses text 503 with feet and inches.
    EXPECT_EQ(Entries(), (std::vector<int>{152, 60, 5, 0}));
    EXPECT_EQ(ToCp1252(F().lblText->text()), Format(GetResourceString(503), {5, 0, boy}));
}

// Stepping the inches below 0 or past 11 borrows or carries a foot; 13 cannot be entered.
TEST_F(CalculatorTest, FeetAndInchesBorrowAndCarry) {
    Show();
    ClickItem(F().rgUnits, 2);
    TypeInto(F().edFeet, "4");
    TypeInto(F().edFInches, "0");
    // 4 feet 0 stepped down borrows a foot: 3 feet 11, which is 47 inches and 120 cm.
    F().edFInches->stepDown();
    testsupport::PressKey(Qt::Key_Enter);
    EXPECT_EQ(Entries(), (std::vector<int>{120, 47, 3, 11}));
    TypeInto(F().edFeet, "4");
    TypeInto(F().edFInches, "11");
    F().edFInches->stepUp();
    // The entry shows 12 until Enter carries it to 5 feet 0, that is 60 inches and 152 cm.
    EXPECT_EQ(F().edFInches->value(), 12);
    testsupport::PressKey(Qt::Key_Enter);
    EXPECT_EQ(Entries(), (std::vector<int>{152, 60, 5, 0}));

    TypeInto(F().edFInches, "13");
    // The 3 of "13" is refused while typing, and setValue above 12 is held at 12.
    EXPECT_EQ(F().edFInches->text(), "1");
    F().edFInches->setValue(13);
    EXPECT_EQ(F().edFInches->value(), 12);
}

TEST_F(CalculatorTest, ApplyOnTheFeetPageUsesTheFeetEntry) {
    Show();
    ClickItem(F().rgUnits, 2);
    TypeInto(F().edFeet, "5");
    TypeInto(F().edFInches, "0");  // no Enter: Apply takes it
    F().btApply->click();
    // Apply takes 5 feet 0 without Enter, sets the result to 1 and gives the limits for 152 cm.
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(F().edCM->value(), 152);
    EXPECT_EQ(form->GetLimits(), (ThreshLimits{129, 85, 113, 67}));
}

// Mend: coming back from another program keeps the height; a new showing starts at 120 cm again.
TEST_F(CalculatorTest, ActivationKeepsTheHeightANewShowingResetsIt) {
    Show();
    TypeInto(F().edCM, "150");
    testsupport::PressKey(Qt::Key_Return);
    ASSERT_EQ(F().edCM->value(), 150);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    testsupport::Settle();
    // Deactivation and activation are also sent straight to the form, besides the real change of
    // active window.
    for (QEvent::Type type : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
        QEvent event(type);
        QApplication::sendEvent(form.get(), &event);
    }
    QApplication::setActiveWindow(form.get());
    testsupport::Settle();
    // The height survives leaving and coming back; hiding and showing again resets it to 120.
    EXPECT_EQ(F().edCM->value(), 150);
    EXPECT_EQ(F().lblAwakeThresh->text(), " 129/85 ");

    form->hide();
    form->show();
    testsupport::Settle();
    EXPECT_EQ(F().edCM->value(), 120);
}

TEST_F(CalculatorTest, TheStoreIsWrittenOnAUnitChangeOnlyAndRestoredAtTheNextShowing) {
    Show();
    ClickItem(F().rgSex, 1);
    TypeInto(F().edCM, "150");
    testsupport::PressKey(Qt::Key_Return);
    F().btApply->click();
    EXPECT_FALSE(std::filesystem::exists(RegistryFile())) << "sex, height and Apply write nothing";

    form->show();
    testsupport::Settle();
    TypeInto(F().edCM, "163");
    // The unit change stores the typed 163 along with sex 1 and unit 1.
    ClickItem(F().rgUnits, 1);
    ThreshCalcEntries stored = Stored();
    EXPECT_EQ(stored.Cm, 163);
    EXPECT_EQ(stored.Sex, 1);
    EXPECT_EQ(stored.Units, 1);
    ClickItem(F().rgSex, 0);
    // Clicking the unit already shown is no change, so the store still holds sex 1 after sex went
    // back to 0.
    ClickItem(F().rgUnits, 1);  // the unit shown: no change
    EXPECT_EQ(Stored().Sex, 1);

    // The next showing (here a new window, as after a restart) takes sex and unit from the store.
    Show();
    EXPECT_EQ(F().rgSex->itemIndex(), 1);
    EXPECT_EQ(F().rgUnits->itemIndex(), 1);
    EXPECT_EQ(F().nbInput->currentWidget()->objectName(), "Inch");
    // Sex and unit come from the store, while the height is still reset to 120 after the restore.
    EXPECT_EQ(F().edCM->value(), 120);  // the showing's reset follows the restore
}

TEST_F(CalculatorTest, ValuesTheStoreCannotUseLeaveTheEntriesAsTheyWere) {
    {
        TUserRegistry registry;
        ASSERT_TRUE(registry.OpenKey(ThreshCalcStorage::KeyPath, true));
        // A string where a sex is read and a unit outside the three items; the form keeps its
        // first items for both.
        registry.WriteString("sex", "girl");
        registry.WriteInteger("units", 7);
    }
    Show();
    EXPECT_EQ(F().rgSex->itemIndex(), 0);
    EXPECT_EQ(F().rgUnits->itemIndex(), 0);
    EXPECT_EQ(F().nbInput->currentIndex(), 0);
}

TEST_F(CalculatorTest, TheProgramsCalculatorGivesItsLimitsOnApplyOnly) {
    TfrmThreshCalculator& program = frmThreshCalculator();
    // frmThreshCalculator() gives the same instance on every call.
    EXPECT_EQ(&program, &frmThreshCalculator());
    ThreshLimits limits{1, 2, 3, 4};
    WhenModal<TfrmThreshCalculator>([](TfrmThreshCalculator& d) {
        d.Form().rgSex->button(1)->click();
        d.Form().btCancel->click();
    });
    // Cancel returns 2 and leaves the limits untouched.
    EXPECT_EQ(ShowThresholdCalculator(limits), 2);
    EXPECT_EQ(limits, (ThreshLimits{1, 2, 3, 4}));
    WhenModal<TfrmThreshCalculator>([](TfrmThreshCalculator& d) {
        d.Form().edCM->setValue(150);
        d.Form().btApply->click();
    });
    EXPECT_EQ(ShowThresholdCalculator(limits), 1);
    // Apply returns 1 and writes the limits for 150 cm; the instance kept item 1 of rgSex from the
    // cancelled showing, so they differ from the 129/85 shown earlier for item 0.
    EXPECT_EQ(limits, (ThreshLimits{129, 84, 112, 66}));  // the sex chosen before is kept
}

}  // namespace
