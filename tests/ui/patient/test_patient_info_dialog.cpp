// The patient-information dialog on the offscreen platform, on a study file made by each test, with the
// shipped language library and the message boxes answered through their seam.
#include "ui/patient/DlgPatientInfo.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/ini/IniDocument.h"
#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Exceptions.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/ResourceLoader.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "ui/MainWindow.h"
#include "ui/ProgramWindowServices.h"
#include "ui/patient/FrameBPAndTimeArray.h"
#include "ui/patient/FrameMedications.h"

#include "support/FormInput.h"
#include "support/KeyInput.h"
#include "support/QtApp.h"
#include "support/TempDir.h"
#include "support/TestKeys.h"
#include "support/WholeLabels.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using quelvin::TdlgPatientInfo;
using quelvin::TFrameBPAndTimeArray;
using quelvin::TQuelvinProFile;
using testsupport::PressKey;
using testsupport::Settle;
using testsupport::TypeText;

using Lines = std::vector<std::string>;

// Stored as awake systolic, awake diastolic, asleep systolic and asleep diastolic, and expected
// back unchanged after a save that never shows them.
constexpr int16_t kThresholds[4] = {135, 85, 120, 70};

// Acts on the patient dialog once it runs modally (the caller's exec has started), with its window active.
void WhenModal(std::function<void(TdlgPatientInfo&)> action) {
    // Polls every 10 ms until the active modal widget is a visible patient dialog, then activates
    // it and runs the action; it must be called before the blocking call that runs the dialog,
    // since the timer fires inside that call's event loop, and it reschedules itself for as long
    // as no such dialog appears.
    QTimer::singleShot(10, [action = std::move(action)]() mutable {
        auto* modal = qobject_cast<TdlgPatientInfo*>(QApplication::activeModalWidget());
        if (modal == nullptr || !modal->isVisible()) return WhenModal(std::move(action));
        QApplication::setActiveWindow(modal);
        Settle();
        action(*modal);
    });
}

// The raw file contents, for byte-for-byte comparison.
std::string Bytes(const std::string& path) {
    return testsupport::readBytes(path);
}

class PatientInfoTest : public testsupport::QtAppFirst, public ::testing::Test {
protected:
    // Every message box is recorded by its text and answered with 1, so a test can check which
    // boxes appeared without any user input.
    void SetUp() override {
        testsupport::InstallTestKeys();
        library = quelvin::LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& request) {
            boxes.push_back(request.Text);
            return 1;
        });
        path = dir.file("study.qvp");
        settings.Open(dir.file("quelcfg32.ini"));
        // The study is written last, once keys, library and settings are in place.
        MakeStudy();
    }
    void TearDown() override {
        // The dialog is destroyed before the study is closed (Open("")) and before the responder,
        // the library and the keys it was prepared with are released.
        dialog.reset();
        study.Open("");
        quelvin::SetMessageResponder({});
        library.reset();
        quelvin::SetBuiltInKeys({});
    }

    // A signed study with a patient, notes, a reason and pre-study slot 1; slot 2 has date 0.
    void MakeStudy() {
        study.Open(path);
        quelvin::TQuelvinProPatientData patient;
        patient.Name = "Doe, Jane";
        patient.ID = "ID-7";
        patient.Address[0] = "1 High Street";
        patient.Address[1] = "Springfield";
        patient.Phone = "555-0100";
        patient.AwakeSysThresh = kThresholds[0];
        patient.AwakeDiaThresh = kThresholds[1];
        patient.AsleepSysThresh = kThresholds[2];
        patient.AsleepDiaThresh = kThresholds[3];
        study.SetPatientData(patient);
        study.SetReferringPhysician("Dr. Ames");
        study.SetMedications({"Aspirin  100 mg  daily"});
        // Reason index 2 is the one the combo shows on open, and it selects the page with no
        // details.
        study.SetStudyReason(2, "Evaluation of treatment");
        // Slot 1 holds 140/90 and 138/88 on 2024-03-04; slot 2 is never set, so its date reads as
        // 0.
        study.SetPreStudyReadings(1, 140, 90, 138, 88, quelvin::EncodeDate(2024, 3, 4));
        study.SetFormat2Signature();
        // The CRC is written after the signature, so that a fresh open in Reopened, which checks
        // it, accepts the file.
        study.WriteFileCRC(0);
    }

    void ShowPreStudy() {
        // The first reason shows the pre-study page, so that its fields are laid out and can take
        // focus.
        Find<QComboBox>("comboReasonForTest")->setCurrentIndex(0);
        Settle();
    }

    // "*" for name or ID keeps the stored value and shows only the page given; the dialog's folder
    // is the test folder, where the frame looks for its dictionaries.
    TdlgPatientInfo& Open(const std::string& name, const std::string& id, int page) {
        dialog = std::make_unique<TdlgPatientInfo>(nullptr, dir.path().string() + "/");
        dialog->Prepare(name, id, study, page, settings);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        Settle();
        return *dialog;
    }

    template <typename T = QWidget>
    T* Find(const char* name) {
        return testsupport::Child<T>(*dialog, name);
    }
    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(name); }
    QTabWidget* Pages() { return Find<QTabWidget>("PageControl"); }
    void Focus(QWidget* widget) {
        widget->setFocus(Qt::OtherFocusReason);
        Settle();
        // Asserts that focus really arrived, because the key tests depend on it.
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }
    // OK as the user clicks it; the save as Run makes it after a result of 1.
    bool ClickOk() {
        // Setting result to 0 first tells a refused OK, which leaves it at 0, apart from an
        // accepted one, which sets 1; only an accepted OK is saved.
        dialog->setResult(0);
        Find<QPushButton>("btOkay")->click();
        if (dialog->result() != 1) return false;
        dialog->SaveToStudy(study);
        return true;
    }
    // The study as a fresh object reads it (which checks the file CRC).
    quelvin::TQuelvinProPatientData Reopened() {
        TQuelvinProFile other;
        // A separate object reads what is on disk, not what the fixture's study holds in memory.
        other.Open(path);
        return other.GetPatientData();
    }
    // Resource strings come as Windows-1252 bytes and are converted before comparing with widget
    // texts.
    static QString Text(int number) { return quelvin::FromCp1252(quelvin::GetResourceString(number)); }

    // The dialog open with a folder dictionary of `entries`, "asp" typed into the medicine's box.
    quelvin::TfrmMedications& TypeAspIntoMedicines(const char* entries) {
        // The folder dictionary is written before Open because the dialog's frame loads it when
        // created.
        dir.write("lbMedicationsDictionary.txt", entries);
        Open("*", "*", 1);
        quelvin::TfrmMedications& frame = dialog->MedTool();
        Focus(frame.comboMeds());
        TypeText("asp");
        Settle();
        return frame;
    }

    testsupport::TempDir dir;
    std::unique_ptr<quelvin::TResourceDLL> library;
    std::string path;
    TQuelvinProFile study;
    quelvin::TConfigFile settings;
    std::unique_ptr<TdlgPatientInfo> dialog;
    // The text of every message box shown, in order.
    QStringList boxes;
};

// The form, the pre-study frame inside it and the medications frame take their texts from the library.
TEST_F(PatientInfoTest, TheLanguageLibraryNamesTabsLabelsAndReasons) {
    Open("*", "*", 0);
    EXPECT_EQ(Pages()->tabText(0), quelvin::GetLineQ(*library, "tabPatientInfo", 0));
    EXPECT_EQ(Pages()->tabText(1), quelvin::GetLineQ(*library, "tabPhysicianInfo", 0));
    for (const char* name : {"lblInClinic", "lblAtHome", "lblClinic1a", "lblClinic3b", "lblHome2",
                             "lblSlash_8", "lblMedication", "lblPatientName", "lblReasonForTest"}) {
        // Each label's text is looked up under its resource name, and an empty lookup is reported,
        // since an empty label would also equal an empty expectation.
        const QString expected = quelvin::GetLineQ(*library, quelvin::ResourceNameOf(name), 0);
        EXPECT_FALSE(expected.isEmpty()) << name;
        EXPECT_EQ(Find<QLabel>(name)->text(), expected) << name;
    }
    EXPECT_EQ(Find<QPushButton>("btAdd")->text(), quelvin::GetLineQ(*library, "btAdd", 0));
    auto* combo = Find<QComboBox>("comboReasonForTest");
    // The reason combo holds exactly one item per line the library gives.
    ASSERT_EQ(combo->count(), static_cast<int>(library->GetLines("comboReasonForTest").size()));
    EXPECT_EQ(combo->itemText(0), quelvin::GetLineQ(*library, "comboReasonForTest", 0));
}

// --- the rules of the edge cases -----------------------------------------------------------------------

TEST_F(PatientInfoTest, StarsShowOnlyTheRequestedPageAndKeepTheStoredNameAndID) {
    Open("*", "*", 1);
    EXPECT_FALSE(Pages()->isTabVisible(0));
    EXPECT_TRUE(Pages()->isTabVisible(1));
    EXPECT_EQ(Pages()->currentIndex(), 1);
    // Text 229 is the title while the physician page is current.
    EXPECT_EQ(dialog->windowTitle(), Text(229));
    EXPECT_TRUE(Edit("edPatientName")->isReadOnly());
    EXPECT_EQ(Edit("edPatientID")->text(), "ID-7");
    // With only the physician page shown, focus starts in its comments memo.
    EXPECT_EQ(QApplication::focusWidget(), Find("memoPhysicianComments"));
    ASSERT_TRUE(ClickOk());
    const auto saved = Reopened();
    EXPECT_EQ(saved.Name, "Doe, Jane");
    EXPECT_EQ(saved.ID, "ID-7");
}

TEST_F(PatientInfoTest, GivenTextsReplaceTheStoredOnesAndEveryTabShows) {
    Open("Roe, Richard", "R-1", 0);
    EXPECT_TRUE(Pages()->isTabVisible(0));
    EXPECT_TRUE(Pages()->isTabVisible(1));
    // The title follows the current tab: 228 on the patient page, 229 once the physician page is
    // selected.
    EXPECT_EQ(dialog->windowTitle(), Text(228));
    EXPECT_EQ(QApplication::focusWidget(), Edit("edPatientName"));
    Pages()->setCurrentIndex(1);
    EXPECT_EQ(dialog->windowTitle(), Text(229));
    ASSERT_TRUE(ClickOk());
    EXPECT_EQ(Reopened().Name, "Roe, Richard");
    EXPECT_EQ(Reopened().ID, "R-1");
}

// With the library's captions every label of both pages, the pre-study readings' included, is wide and tall
// enough for its text and clear of the edits beside it.
TEST_F(PatientInfoTest, EveryPagesLabelsStandWhole) {
    Open("Roe, Richard", "R-1", 0);
    // The pre-study frame is shown first, so that its labels are laid out and checked too.
    ShowPreStudy();
    for (int page = 0; page < Pages()->count(); ++page) {
        Pages()->setCurrentIndex(page);
        Settle();
        SCOPED_TRACE(Pages()->widget(page)->objectName().toStdString());
        for (const std::string& cut : testsupport::CutLabels(*dialog)) ADD_FAILURE() << cut;
    }
}

TEST_F(PatientInfoTest, OkIsRefusedWithoutNameThenWithoutID) {
    Open("", "ID-7", 1);
    QLineEdit* name = Edit("edPatientName");
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_FALSE(name->isReadOnly());
    // An empty name stops OK with box 170, switches to the patient page and focuses the name.
    EXPECT_FALSE(ClickOk());
    EXPECT_EQ(boxes, QStringList{Text(170)});
    EXPECT_EQ(Pages()->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), name);

    TypeText("Jane");
    Edit("edPatientID")->clear();
    // With a name given, an empty ID stops OK with box 171 and focuses the ID.
    EXPECT_FALSE(ClickOk());
    EXPECT_EQ(boxes.last(), Text(171));
    EXPECT_EQ(QApplication::focusWidget(), Edit("edPatientID"));
    TypeText(" ");  // blanks count as text
    EXPECT_TRUE(ClickOk());
    // Only the two refusals showed a box; the accepted OK added none.
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_EQ(Reopened().Name, "Jane");
}

TEST_F(PatientInfoTest, TypedLengthsStopAtTheLimitWhileAGivenNameStaysWhole) {
    Open("", "", 0);
    QLineEdit* name = Edit("edPatientName");
    Focus(name);
    // The 33rd typed character is refused at the 32-character limit.
    TypeText(QString(33, QLatin1Char('n')));
    EXPECT_EQ(name->text(), QString(32, QLatin1Char('n')));
    // A paste is cut to what fits, at the caret.
    name->setText("abc");
    name->setCursorPosition(1);
    QApplication::clipboard()->setText(QString(40, QLatin1Char('x')));
    name->paste();
    // Three characters already fill "abc", so 29 of the 40 pasted fit: 3 + 29 = 32, inserted at
    // the caret after "a".
    EXPECT_EQ(name->text(), "a" + QString(29, QLatin1Char('x')) + "bc");
    QLineEdit* id = Edit("edPatientID");
    Focus(id);
    TypeText("1234567890123");
    // The ID stops at twelve characters.
    EXPECT_EQ(id->text(), "123456789012");

    const std::string longName(40, 'L');
    dialog.reset();
    Open(longName, "ID-7", 0);
    // A 40-character name given by the caller is shown and saved whole, past the typing limit.
    EXPECT_EQ(Edit("edPatientName")->text().size(), 40);
    ASSERT_TRUE(ClickOk());
    EXPECT_EQ(Reopened().Name, longName);

    // Typing never makes it longer than it was, but it can be shortened.
    dialog.reset();
    Open(longName, "ID-7", 0);
    name = Edit("edPatientName");
    Focus(name);
    name->end(false);
    TypeText("x");
    EXPECT_EQ(name->text().size(), 40);
    PressKey(Qt::Key_Backspace, "\b");
    TypeText("x");
    // The backspace leaves 39 characters, still over 32, so the next "x" is refused as well and
    // the text is the name less its last character.
    EXPECT_EQ(name->text(), QString::fromStdString(longName.substr(1)));
}

TEST_F(PatientInfoTest, TwelveAddressLinesSaveTheFirstTenAndKeepTheThresholds) {
    Open("*", "*", 0);
    EXPECT_EQ(Pages()->currentIndex(), 0);
    EXPECT_FALSE(Pages()->isTabVisible(1));
    auto* address = Find<QPlainTextEdit>("memoPatientAddress");
    // Focus skips the read-only name and ID and starts in the address memo.
    EXPECT_EQ(QApplication::focusWidget(), address);                  // name and ID are read-only
    EXPECT_EQ(address->toPlainText(), "1 High Street\nSpringfield");  // empty trailing lines dropped
    QStringList lines;
    for (int i = 1; i <= 12; ++i) lines << QString("line %1").arg(i);
    address->setPlainText(lines.join('\n'));
    ASSERT_TRUE(ClickOk());
    const auto saved = Reopened();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(saved.Address[static_cast<std::size_t>(i)], "line " + std::to_string(i + 1));
    EXPECT_EQ(saved.AwakeSysThresh, kThresholds[0]);
    EXPECT_EQ(saved.AwakeDiaThresh, kThresholds[1]);
    EXPECT_EQ(saved.AsleepSysThresh, kThresholds[2]);
    EXPECT_EQ(saved.AsleepDiaThresh, kThresholds[3]);
    std::vector<std::string> stored;
    study.GetAddress(stored);
    // The stored address always has ten entries.
    EXPECT_EQ(stored.size(), 10u);
}

// Notes come back line for line after OK, empty lines at the end included.
TEST_F(PatientInfoTest, NotesKeepTheirEmptyLastLines) {
    const Lines comments{"First", ""};
    // Two empty lines are kept as two lines, not dropped as trailing blanks.
    const Lines interpretation{"", ""};
    const Lines medications{"Aspirin", "", "Zinc"};
    study.SetComments(comments);
    study.SetClinicalInterp(interpretation);
    study.SetMedications(medications);
    Open("*", "*", 1);
    ASSERT_TRUE(ClickOk());
    Lines saved;
    study.GetComments(saved);
    EXPECT_EQ(saved, comments);
    study.GetClinicalInterp(saved);
    EXPECT_EQ(saved, interpretation);
    study.GetMedications(saved);
    EXPECT_EQ(saved, medications);
    // A line break typed at the very end still starts no line.
    Find<QPlainTextEdit>("memoPhysicianComments")->setPlainText("Typed\n");
    ASSERT_TRUE(ClickOk());
    study.GetComments(saved);
    EXPECT_EQ(saved, Lines{"Typed"});
}

TEST_F(PatientInfoTest, AStoredDateOfZeroIsTheFirstOfJanuaryOfThisYear) {
    Open("*", "*", 1);
    const QDate newYear(QDate::currentDate().year(), 1, 1);
    // Slot 2 was never set and reads as date 0, which the picker shows as the first of January of
    // the current year.
    EXPECT_EQ(dialog->PreStudy().DatePicker(2)->date(), newYear);
    EXPECT_EQ(dialog->PreStudy().DatePicker(1)->date(), QDate(2024, 3, 4));
    // Text 153 "mm/dd/yyyy" shows month first.
    EXPECT_EQ(dialog->PreStudy().DatePicker(1)->displayFormat(), "MM/dd/yyyy");
    ASSERT_TRUE(ClickOk());
    int32_t sys = 0, dia = 0, sys2 = 0, dia2 = 0;
    quelvin::TDateTime date = 0;
    study.GetPreStudyReadings(2, sys, dia, sys2, dia2, date);
    // That shown date is what gets saved, so date 0 is replaced on OK.
    EXPECT_EQ(date, quelvin::EncodeDate(newYear.year(), 1, 1));
}

TEST_F(PatientInfoTest, TheReasonShowsThePreStudyPageForTheFirstEntryTrimmed) {
    Open("*", "*", 1);
    auto* combo = Find<QComboBox>("comboReasonForTest");
    auto* notebook = Find<QStackedWidget>("nbReasonForTestDetails");
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(notebook->currentWidget(), Find("nbPageNone"));
    const QString first = combo->itemText(0);
    struct Case {
        QString text;
        const char* page;
    };
    // Blanks around the text are trimmed before comparing, but case is not ignored: the trimmed
    // first entry shows the pre-study page, while its upper-case form and the second entry show no
    // details.
    for (const Case& c : {Case{" " + first + " ", "nbPageWCH"}, Case{first.toUpper(), "nbPageNone"},
                          Case{first, "nbPageWCH"}, Case{combo->itemText(1), "nbPageNone"}}) {
        combo->setEditText(c.text);
        EXPECT_EQ(notebook->currentWidget(), Find(c.page)) << c.text.toStdString();
    }
}

TEST_F(PatientInfoTest, CancelLeavesTheFileByteForByte) {
    const std::string before = Bytes(path);
    // The phone is changed before Cancel, so the byte comparison shows that nothing was written.
    WhenModal([](TdlgPatientInfo& modal) {
        modal.findChild<QLineEdit*>("edPatientPhone")->setText("changed");
        modal.findChild<QPushButton*>("btCancel")->click();
    });
    // Cancel makes the dialog return 2.
    EXPECT_EQ(quelvin::ShowPatientInfoDialog("*", "*", study, 0, settings), 2);
    EXPECT_EQ(Bytes(path), before);
}

TEST_F(PatientInfoTest, EscapeCancelsAndEnterOnTheButtonsActsAsThem) {
    const std::string before = Bytes(path);
    // Escape cancels the whole dialog, again with result 2 and the file unchanged.
    WhenModal([](TdlgPatientInfo&) { PressKey(Qt::Key_Escape); });
    EXPECT_EQ(quelvin::ShowPatientInfoDialog("*", "*", study, 0, settings), 2);
    EXPECT_EQ(Bytes(path), before);

    Open("", "ID-7", 0);
    Focus(Find("btOkay"));
    // Return on a focused button acts as that button, so OK is refused for the empty name with box
    // 170 and the dialog stays open.
    PressKey(Qt::Key_Return);
    EXPECT_EQ(boxes, QStringList{Text(170)});
    EXPECT_TRUE(dialog->isVisible());
    std::string topic;
    quelvin::THelpSystem help("help.chm", [&topic](const std::string&, const std::string& t) { topic = t; });
    // The help system is installed only for the one key press; its callback records the topic it
    // is asked to show.
    quelvin::HelpSystem = &help;
    Focus(Find("btHelp"));
    PressKey(Qt::Key_Return);
    quelvin::HelpSystem = nullptr;
    EXPECT_EQ(topic, quelvin::kPatientInfoHelpTopic);
    Focus(Find("btCancel"));
    PressKey(Qt::Key_Return);
    // Return on Cancel gives the cancel result 2.
    EXPECT_EQ(dialog->result(), 2);
}

// --- the save: one commit, or none -----------------------------------------------------------------------

TEST_F(PatientInfoTest, AnEmptiedReadingSavesAsZeroInOneCommit) {
    Open("*", "*", 1);
    // Slot 3's systolic field is emptied, and an empty reading saves as 0.
    dialog->PreStudy().SysField(3)->clear();
    const auto commits = quelvin::IniDocument::ProcessCounters().Commits;
    ASSERT_TRUE(ClickOk());
    // The save writes the file in one commit, which the process-wide counter shows by rising by
    // exactly one.
    EXPECT_EQ(quelvin::IniDocument::ProcessCounters().Commits - commits, 1u);
    TQuelvinProFile other;
    ASSERT_NO_THROW(other.Open(path));  // the CRC matches
    EXPECT_NE(other.ReadStoredCRC(), 0u);
    EXPECT_TRUE(other.IsFormat2());
    // sys starts at -1, so the 0 read back comes from the file and not from the starting value.
    int32_t sys = -1, dia = 0, sys2 = 0, dia2 = 0;
    quelvin::TDateTime date = 0;
    other.GetPreStudyReadings(3, sys, dia, sys2, dia2, date);
    EXPECT_EQ(sys, 0);
}

TEST_F(PatientInfoTest, ASaveRefusedPartWayLeavesTheFileAndShowsTheError) {
    Open("*", "*", 1);
    // 3000 characters of medications make the save fail after the referring physician has already
    // been changed.
    Find<QPlainTextEdit>("memoMedications")->setPlainText(QString(3000, QLatin1Char('m')));
    Find<QLineEdit>("edReferringPhysician")->setText("Dr. Changed");  // written before the medications
    const std::string before = Bytes(path);
    dialog->setResult(0);
    Find<QPushButton>("btOkay")->click();
    ASSERT_EQ(dialog->result(), 1);
    // The edit buttons run the dialog under the main window's guard, which shows what it raises.
    quelvin::Guarded([&] { dialog->SaveToStudy(study); })();
    EXPECT_EQ(Bytes(path), before);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes.front().isEmpty());
    // The file is byte-for-byte unchanged, and the study in memory is back to the stored
    // physician, so a refused save leaves neither half-written.
    EXPECT_EQ(study.GetReferringPhysician(), "Dr. Ames");
    TQuelvinProFile other;
    EXPECT_NO_THROW(other.Open(path));
}

// --- the pre-study slots ---------------------------------------------------------------------------------

TEST_F(PatientInfoTest, PreStudyValuesComeBackInTheirPlaces) {
    Open("*", "*", 1);
    TFrameBPAndTimeArray& frame = dialog->PreStudy();
    for (int k = 1; k <= 5; ++k) {
        frame.SetSys(k, 100 + k);
        frame.SetDia(k, 60 + k);
        // Slots 1 to 3 keep both readings; setters for the second reading of slots 4 and 5 are
        // ignored.
        frame.SetSysA(k, 110 + k);  // slots 4 and 5 have no second reading
        frame.SetDiaA(k, 70 + k);
        frame.SetDate(k, quelvin::EncodeDate(2020 + k, k, 10 + k));
    }
    ASSERT_TRUE(ClickOk());
    for (int k = 1; k <= 5; ++k) {
        int32_t sys = 0, dia = 0, sys2 = 0, dia2 = 0;
        quelvin::TDateTime date = 0;
        study.GetPreStudyReadings(k, sys, dia, sys2, dia2, date);
        EXPECT_EQ(sys, 100 + k) << k;
        EXPECT_EQ(dia, 60 + k) << k;
        // Slots 4 and 5 read back 0 for the second reading that was set and ignored.
        EXPECT_EQ(sys2, k <= 3 ? 110 + k : 0) << k;
        EXPECT_EQ(dia2, k <= 3 ? 70 + k : 0) << k;
        EXPECT_EQ(date, quelvin::EncodeDate(2020 + k, k, 10 + k)) << k;
    }
}

TEST_F(PatientInfoTest, SlotsOutsideTheirRangeReadZeroAndIgnoreSetters) {
    Open("*", "*", 1);
    TFrameBPAndTimeArray& frame = dialog->PreStudy();
    // Slot 6 and slot 0 are out of range for every field, and slot 4 for the second reading; these
    // setters change nothing.
    frame.SetSys(6, 123);
    frame.SetSysA(4, 123);
    frame.SetDate(0, quelvin::EncodeDate(2030, 1, 1));
    EXPECT_EQ(frame.GetSys(0), 0);
    EXPECT_EQ(frame.GetDia(6), 0);
    EXPECT_EQ(frame.GetSysA(4), 0);
    EXPECT_EQ(frame.GetDiaA(5), 0);
    // An out-of-range date reads as this fixed value, not as 0.
    EXPECT_EQ(frame.GetDate(6), quelvin::EncodeDate(2002, 1, 1));
    // Slot 1 keeps what MakeStudy stored, so the ignored setters touched no valid slot.
    EXPECT_EQ(frame.GetSys(1), 140);
    EXPECT_EQ(frame.GetDiaA(1), 88);
}

// --- keys of the pre-study frame -------------------------------------------------------------------------

TEST_F(PatientInfoTest, ReadingKeysMoveOnStepAndRefuse) {
    Open("*", "*", 1);
    ShowPreStudy();
    TFrameBPAndTimeArray& frame = dialog->PreStudy();
    QLineEdit* sys1 = frame.SysField(1);
    QLineEdit* dia1 = frame.DiaField(1);

    Focus(sys1);
    sys1->clear();
    // A third digit fills a systolic field and moves focus to its diastolic field.
    TypeText("120");  // three digits move on
    EXPECT_EQ(sys1->text(), "120");
    EXPECT_EQ(QApplication::focusWidget(), dia1);
    EXPECT_EQ(dia1->selectedText(), "90");  // selected as Tab selects
    // "/" moves on only from a systolic field; in the diastolic field it is refused and focus
    // stays.
    TypeText("/");                          // the diastolic field refuses it
    EXPECT_EQ(dia1->text(), "90");
    EXPECT_EQ(QApplication::focusWidget(), dia1);

    Focus(sys1);
    sys1->clear();
    TypeText("95/");  // "/" in a systolic field moves on itself
    EXPECT_EQ(sys1->text(), "95");
    EXPECT_EQ(QApplication::focusWidget(), dia1);

    dia1->setText("80");
    dia1->setCursorPosition(0);
    // Backspace with the caret at the start of the diastolic field goes back to the systolic
    // field, caret at its end, without deleting anything.
    PressKey(Qt::Key_Backspace, "\b");
    EXPECT_EQ(QApplication::focusWidget(), sys1);
    EXPECT_FALSE(sys1->hasSelectedText());
    EXPECT_EQ(sys1->cursorPosition(), 2);
    EXPECT_EQ(dia1->text(), "80");

    // Letters are refused in reading fields.
    TypeText("a");
    EXPECT_EQ(sys1->text(), "95");
    sys1->setCursorPosition(2);
    // Right at the end of the systolic field moves to the diastolic field, and Left at the start
    // of the diastolic field moves back.
    PressKey(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), dia1);
    dia1->deselect();
    dia1->setCursorPosition(0);
    PressKey(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), sys1);

    // A paste holding anything but digits is refused whole.
    sys1->clear();
    QApplication::clipboard()->setText("12a4");
    sys1->paste();
    EXPECT_EQ(sys1->text(), "");
    // Four digits are refused whole as well, so a paste must fit the field's length limit.
    QApplication::clipboard()->setText("1234");
    sys1->paste();
    EXPECT_EQ(sys1->text(), "");
}

TEST_F(PatientInfoTest, ArrowsStepWithinTenToFourHundredAndKeepTheCaret) {
    Open("*", "*", 1);
    ShowPreStudy();
    QLineEdit* field = dialog->PreStudy().DiaAField(2);
    struct Case {
        QString before;
        int key;
        QString after;
    };
    // Up and Down add or take away one within 10 to 400: 400 stays at 400, while 5 and 999 are
    // first clamped to 10 and 400, and an empty field stays empty.
    for (const Case& c :
         {Case{"400", Qt::Key_Up, "400"}, Case{"5", Qt::Key_Down, "10"}, Case{"120", Qt::Key_Up, "121"},
          Case{"120", Qt::Key_Down, "119"}, Case{"999", Qt::Key_Down, "400"}, Case{"", Qt::Key_Up, ""}}) {
        field->setText(c.before);
        Focus(field);
        field->setCursorPosition(1);
        PressKey(c.key);
        EXPECT_EQ(field->text(), c.after) << c.before.toStdString();
        // The caret stays at position 1, or at the end when the new text is shorter.
        EXPECT_EQ(field->cursorPosition(), std::min(1, static_cast<int>(c.after.size())));
        EXPECT_EQ(QApplication::focusWidget(), field);
    }
}

TEST_F(PatientInfoTest, PickersTakeDigitsAndMoveOnWithEnter) {
    Open("*", "*", 1);
    ShowPreStudy();
    QDateEdit* picker = dialog->PreStudy().DatePicker(1);
    Focus(picker);
    const QDate before = picker->date();
    // The picker ignores a letter and a backspace, leaving the date as it was.
    TypeText("x");
    PressKey(Qt::Key_Backspace, "\b");
    EXPECT_EQ(picker->date(), before);
    // Return moves focus on to the next field instead of reaching the dialog.
    PressKey(Qt::Key_Return, "\r");
    EXPECT_EQ(QApplication::focusWidget(), dialog->PreStudy().SysAField(1));
    EXPECT_TRUE(dialog->isVisible());
}

// --- the medications frame in the dialog -----------------------------------------------------------------

TEST_F(PatientInfoTest, TheMedicationsCallbackAddsLinesAndAppends) {
    Open("*", "*", 1);
    auto* memo = Find<QPlainTextEdit>("memoMedications");
    struct Case {
        QString before;
        QString text;
        int mode;
        QString after;
    };
    // Mode 0 appends the text as a new line, without adding another line break after one that is
    // already there; modes 1 and 2 append after a blank on the same line, and mode 3 leaves the
    // memo unchanged.
    for (const Case& c : {Case{"", "Aspirin  daily", 0, "Aspirin  daily"}, Case{"a", "b", 0, "a\nb"},
                          Case{"a\n", "b", 0, "a\nb"}, Case{"a", "b", 1, "a b"}, Case{"a", "b", 2, "a b"},
                          Case{"a", "b", 3, "a"}}) {
        memo->setPlainText(c.before);
        dialog->AddMedicationText(c.text, c.mode);
        EXPECT_EQ(memo->toPlainText(), c.after) << c.before.toStdString() << " " << c.mode;
        // The caret ends at the end of the memo after each call.
        EXPECT_EQ(memo->textCursor().position(), memo->toPlainText().size());
    }
}

TEST_F(PatientInfoTest, DictionariesNamedByTheSettingsReplaceTheProgramFolderOnes) {
    using Field = quelvin::TfrmMedications::Field;
    dir.write("lbMedicationsDictionary.txt", "Folder medicine\r\n");
    dir.write("lbDosageDictionary.txt", "Folder dosage\r\n");
    dir.write("lbFreqDictionary.txt", "Folder freq\r\n");
    // Empty lines and lines of only blanks in the named file are dropped.
    const std::string meds = dir.write("meds.txt", "Named medicine\r\n\r\n   \r\nOther medicine\r\n");
    settings.set_str("Meds Dictionary", meds, "Defaults");
    // An empty dosage name and a frequency name that is a folder both fall back to the
    // program-folder files, without showing a message box.
    settings.set_str("Dosage Dictionary", "", "Defaults");
    std::filesystem::create_directory(dir.file("folder.txt"));  // a name that cannot be read as a file
    settings.set_str("Freq Dictionary", dir.file("folder.txt"), "Defaults");
    Open("*", "*", 1);
    const auto entries = [this](Field field) { return dialog->MedTool().Dictionary(field).Entries(); };
    EXPECT_EQ(entries(Field::Meds), (Lines{"Named medicine", "Other medicine"}));
    EXPECT_EQ(dialog->MedTool().Dictionary(Field::Meds).FileName(), meds);
    EXPECT_EQ(entries(Field::Dosage), Lines{"Folder dosage"});
    EXPECT_EQ(entries(Field::Freq), Lines{"Folder freq"});
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PatientInfoTest, AddFromTheFrameReachesTheMemoAndTabClosesTheList) {
    // Only the two entries starting with "asp" are listed.
    quelvin::TfrmMedications& frame = TypeAspIntoMedicines("Aspirin\r\nAspartame\r\nParacetamol\r\n");
    ASSERT_TRUE(frame.SearchList()->isVisible());
    EXPECT_EQ(frame.SearchList()->count(), 2);
    // Tab closes the list and moves on to the dosage field without leaving the dialog.
    PressKey(Qt::Key_Tab, "\t");
    EXPECT_FALSE(frame.SearchList()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), frame.comboDosage());
    EXPECT_TRUE(dialog->isVisible());
    // Entering another field of the page closes the list too.
    Focus(frame.comboMeds());
    frame.comboMeds()->clear();
    TypeText("p");
    Settle();
    ASSERT_TRUE(frame.SearchList()->isVisible());
    // Focus moving to another field of the page closes the list too.
    Focus(Find("memoPhysicianComments"));
    EXPECT_FALSE(frame.SearchList()->isVisible());

    frame.comboMeds()->setText("Aspirin");
    frame.comboFreq()->setText("daily");
    frame.btAdd()->click();
    Settle();
    // The frame's line is appended after the stored medication line, and the save keeps both.
    EXPECT_EQ(Find<QPlainTextEdit>("memoMedications")->toPlainText(),
              "Aspirin  100 mg  daily\nAspirin  daily");
    ASSERT_TRUE(ClickOk());
    Lines saved;
    study.GetMedications(saved);
    EXPECT_EQ(saved, (Lines{"Aspirin  100 mg  daily", "Aspirin  daily"}));
}

TEST_F(PatientInfoTest, EscapeInAnOpenSearchListClosesOnlyTheList) {
    quelvin::TfrmMedications& frame = TypeAspIntoMedicines("Aspirin\r\nAspartame\r\n");
    ASSERT_TRUE(frame.SearchList()->isVisible());
    // The first Escape goes to the open list and leaves the dialog's result at 0; only the second
    // reaches the dialog and cancels with 2.
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(frame.SearchList()->isVisible());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), 2);
}

// --- the entry ---------------------------------------------------------------------------------------

TEST_F(PatientInfoTest, TheEntryRunsTheDialogOnTheProgramsStudy) {
    // The fixture's study is closed so that the program's own study object can open the same file;
    // that object is what the entry edits.
    study.Open("");
    quelvin::StudyFile().Open(path);
    WhenModal([](TdlgPatientInfo& modal) {
        modal.findChild<QLineEdit*>("edPatientPhone")->setText("555-0199");
        modal.findChild<QPushButton*>("btOkay")->click();
    });
    // The adapter does not touch the main window; storage of its size stands in for it.
    alignas(quelvin::TfrmMain) unsigned char window[sizeof(quelvin::TfrmMain)] = {};
    const bool ok = quelvin::ProgramWindowServices().ShowPatientInfoDialog(
        *reinterpret_cast<quelvin::TfrmMain*>(window), "*", "*", 0);
    // The program's study is closed before Reopened reads the file through a fresh object.
    quelvin::StudyFile().Open("");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Reopened().Phone, "555-0199");
}

}  // namespace
