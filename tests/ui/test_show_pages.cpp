// The patient and physician pages and the status bar of a shown study, on the real main window.
#include "MainWindowFixture.h"

#include "core/studyfile/StudyFileFormat.h"
#include "support/StudyBuilder.h"
#include "support/StudyTags.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>

namespace {

using namespace quelvin;

// Returns the field's text as Cp1252 bytes, so expectations can be written as byte strings such as
// the "M\xFCller, Anna" name below.
std::string Text(const QLineEdit* field) {
    return ToCp1252(field->text());
}

std::string Text(const QPlainTextEdit* field) {
    return ToCp1252(field->toPlainText());
}

// Each test makes its studies through MakeStudy, then asks the window to show a page and reads the
// page's widgets back.
class ShowPagesTest : public mainwintest::MainWindowTest {
protected:
    // A study of two readings on June 1, 2005, 08:00 and 08:30, written by an object of the test's own (no
    // write guard), then opened in StudyFile().
    std::string MakeStudy(const std::function<void(TQuelvinProFile&)>& fill) {
        // The counter gives each call a new file name (study1.qvp, study2.qvp, ...), so a test
        // that makes a second study never writes over the path of the first.
        const std::string path = Path("study" + std::to_string(++made_) + ".qvp");
        TQuelvinProFile maker;
        maker.SetWriteGuard({});
        maker.Open(path);
        // Readings are numbered from 1: reading 1 lies 0 minutes after eight and reading 2 lies 30
        // minutes after it.
        testsupport::SaveDownload(maker, path, 2,
                                  [](int i) { return testsupport::ReadingAfterEight(1, 30 * (i - 1)); });
        // The caller's fill runs after the download is saved and before the CRC is written, so
        // everything it stores is covered by the checksum.
        fill(maker);
        maker.WriteFileCRC(0);
        // The maker is moved to the empty path before StudyFile() opens the same study.
        maker.Open("");
        StudyFile().Open(path);
        return path;
    }

private:
    // Counts the studies made by this fixture object; gtest builds a new fixture for each test, so
    // the numbering starts again at 1 in every test.
    int made_ = 0;
};

TEST_F(ShowPagesTest, PatientPageShowsEveryField) {
    MakeStudy([](TQuelvinProFile& f) {
        TQuelvinProPatientData data;
        data.Name = "M\xFCller, Anna";
        data.ID = "ID-77";
        data.Phone = "555-0100";
        data.Birthday = "04/05/1960";
        data.Gender = "Female";
        data.Race = "Other";
        data.Height = "170 cm";
        data.Weight = "64 kg";
        f.SetPatientData(data);
        // The two address lines are expected back in a single field, joined by a newline.
        f.SetAddress({"Main Street 1", "12345 Town"});
    });
    window->ShowPatientPage();
    EXPECT_EQ(Text(window->Form().txtPatientName), "M\xFCller, Anna");
    EXPECT_EQ(Text(window->Form().txtPatientID), "ID-77");
    EXPECT_EQ(Text(window->Form().txtPatientPhone), "555-0100");
    EXPECT_EQ(Text(window->Form().txtPatientBirthday), "04/05/1960");
    EXPECT_EQ(Text(window->Form().txtPatientGender), "Female");
    EXPECT_EQ(Text(window->Form().txtPatientRace), "Other");
    EXPECT_EQ(Text(window->Form().txtPatientHeight), "170 cm");
    EXPECT_EQ(Text(window->Form().txtPatientWeight), "64 kg");
    EXPECT_EQ(Text(window->Form().txtPatientAddress), "Main Street 1\n12345 Town");
}

TEST_F(ShowPagesTest, PhysicianPageWithPreStudyReadings) {
    MakeStudy([](TQuelvinProFile& f) {
        f.SetComments({"Comment one", "Comment two"});
        f.SetMedications({"Drug A 10 mg"});
        f.SetClinicalInterp({"Normal dipper"});
        f.SetReferringPhysician("Dr. Ref");
        f.SetInterpretingPhysician("Dr. Int");
        // Reason 0 is the one that brings up the white-coat page; the OtherReasons test shows that
        // -1 and 1 do not.
        f.SetStudyReason(0, "White coat");
        // Slot k gets the pairs 118+k/75+k and 140+k/90+k, dated May k: slot 1 gives 119/76 and
        // 141/91 on 01.05.2005, and slot 3 gives 121/78 and 143/93.
        for (int k = 1; k <= 5; ++k)
            f.SetPreStudyReadings(k, 118 + k, 75 + k, 140 + k, 90 + k, EncodeDate(2005, 5, k));
    });
    window->ShowPhysicianPage();
    const auto& ui = window->Form();
    EXPECT_EQ(Text(ui.txtPhysicianComments), "Comment one\nComment two");
    EXPECT_EQ(Text(ui.txtMedications), "Drug A 10 mg");
    EXPECT_EQ(Text(ui.txtPhysicianInterpretation), "Normal dipper");
    EXPECT_EQ(Text(ui.txtReferringPhysician), "Dr. Ref");
    EXPECT_EQ(Text(ui.txtInterpretingPhysician), "Dr. Int");
    EXPECT_EQ(Text(ui.txtReasonForTest), "White coat");
    EXPECT_EQ(ui.nbReasonForTestDetails->currentWidget(), ui.nbPageWCH);
    // Text 153 of the test library is "dd.mm.yyyy"; pairs are "%3d/%3d".
    const std::vector<std::pair<QLineEdit*, std::string>> expected{
        {ui.txtPreStudyDate1, "01.05.2005"}, {ui.txtPreStudyBP1, "119/ 76"}, {ui.txtPreStudyBP1a, "141/ 91"},
        {ui.txtPreStudyDate3, "03.05.2005"}, {ui.txtPreStudyBP3, "121/ 78"}, {ui.txtPreStudyBP3a, "143/ 93"},
        {ui.txtPreStudyDate5, "05.05.2005"}, {ui.txtPreStudyBP5, "123/ 80"},
    };
    // The field's object name in the failure message tells which slot or pair differed.
    for (const auto& [field, text] : expected) EXPECT_EQ(Text(field), text) << ToCp1252(field->objectName());
}

// Slots never filled show empty fields, not the date of day 0 and "  0/  0"; a slot with a date but no
// second pair shows its date and first pair.
TEST_F(ShowPagesTest, EmptyPreStudySlotsShowNothing) {
    MakeStudy([](TQuelvinProFile& f) {
        f.SetStudyReason(0, "White coat");
        // The second pair is stored as 0/0, so BP1a is expected to stay empty rather than show "
        // 0/  0".
        f.SetPreStudyReadings(1, 120, 80, 0, 0, EncodeDate(2005, 5, 1));
    });
    window->ShowPhysicianPage();
    const auto& ui = window->Form();
    ASSERT_EQ(ui.nbReasonForTestDetails->currentWidget(), ui.nbPageWCH);
    EXPECT_EQ(Text(ui.txtPreStudyDate1), "01.05.2005");
    EXPECT_EQ(Text(ui.txtPreStudyBP1), "120/ 80");
    // Slots 2 to 5 were never written, so both their dates and their pairs must be empty.
    for (const QLineEdit* field :
         {ui.txtPreStudyBP1a, ui.txtPreStudyDate2, ui.txtPreStudyBP2, ui.txtPreStudyBP2a, ui.txtPreStudyDate3,
          ui.txtPreStudyBP3a, ui.txtPreStudyDate5, ui.txtPreStudyBP5})
        EXPECT_EQ(Text(field), "") << ToCp1252(field->objectName());
}

TEST_F(ShowPagesTest, OtherReasonsShowNoPreStudyReadings) {
    for (const int reason : {-1, 1}) {
        MakeStudy([reason](TQuelvinProFile& f) {
            f.SetStudyReason(reason, "Other reason");
            f.SetPreStudyReadings(1, 120, 80, 0, 0, EncodeDate(2005, 5, 1));
        });
        // The stack is first put on the white-coat page, so the check below proves that
        // ShowPhysicianPage moves it to nbPageNone rather than leaving the previous page in front.
        window->Form().nbReasonForTestDetails->setCurrentWidget(window->Form().nbPageWCH);
        window->ShowPhysicianPage();
        EXPECT_EQ(window->Form().nbReasonForTestDetails->currentWidget(), window->Form().nbPageNone)
            << reason;
        EXPECT_EQ(Text(window->Form().txtReasonForTest), "Other reason") << reason;
    }
}

// A page refilled for another study shows nothing of the one before, also when reading it raises halfway.
TEST_F(ShowPagesTest, FailedPageKeepsNothingOfThePreviousStudy) {
    MakeStudy([](TQuelvinProFile& f) {
        f.SetComments({"Old comment"});
        f.SetReferringPhysician("Dr. Old");
    });
    window->ShowPhysicianPage();
    ASSERT_EQ(Text(window->Form().txtReferringPhysician), "Dr. Old");
    // The medications carry another test's tag: reading them raises after the comments are shown.
    MakeStudy([](TQuelvinProFile& f) {
        f.SetComments({"New comment"});
        f.SetReferringPhysician("Dr. New");
        // Writes the medications' count with tag 2 into section 1, so that reading it throws.
        f.GetIniFile()->WriteString(studyfile::TestSectionPrefix + "1", studyfile::ListMedications + " Count",
                                    testsupport::Tagged("1", 2));
    });
    EXPECT_ANY_THROW(window->ShowPhysicianPage());
    // The comments are read before the failing medications, so the new study's comment still
    // appears.
    EXPECT_EQ(Text(window->Form().txtPhysicianComments), "New comment");
    // The referring physician comes after the failure; it must be empty rather than keep "Dr.
    // Old", so the page's fields are cleared before they are refilled.
    EXPECT_EQ(Text(window->Form().txtReferringPhysician), "");
}

TEST_F(ShowPagesTest, StatusBarPanelsEachOnTheirOwn) {
    const std::string path = MakeStudy([](TQuelvinProFile& f) {
        TQuelvinProPatientData data;
        data.Name = "Doe, Jane";
        data.ID = "J-1";
        f.SetPatientData(data);
    });
    window->ShowStatusBar();
    // The panel widths are measured with the status bar's own font.
    const QFontMetrics metrics(window->Form().StatusBar->font());
    // The panels hold name, ID, begin date and path in that order; the begin date of 06/01/2005
    // 08:00 is shown as 01.06.2005.
    const std::vector<std::string> expected{"Doe, Jane", "J-1", "01.06.2005", path};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QLabel* panel = window->StatusPanels()[i];
        EXPECT_EQ(ToCp1252(panel->text()), expected[i]) << i;
        // Each panel is sized to its own text plus 10 pixels, e.g. the path panel to the advance
        // of the full path plus 10.
        EXPECT_EQ(panel->width(), metrics.horizontalAdvance(panel->text()) + 10) << i;
    }

    // A begin date carrying another test's tag cannot be read: only its panel says so.
    const std::string second = MakeStudy([](TQuelvinProFile& f) {
        TQuelvinProPatientData data;
        data.Name = "Doe, Jane";
        data.ID = "J-1";
        f.SetPatientData(data);
        // The begin date is stored with tag 2, so it cannot be read, while the patient data stays
        // readable.
        f.GetIniFile()->WriteString(studyfile::TestSectionPrefix + "1", studyfile::KeyTestBeginDate,
                                    testsupport::Tagged("06/01/2005 08:00", 2));
    });
    window->ShowStatusBar();
    EXPECT_EQ(ToCp1252(window->StatusPanels()[0]->text()), "Doe, Jane");
    EXPECT_EQ(ToCp1252(window->StatusPanels()[1]->text()), "J-1");
    // Only the date panel shows "---"; name, ID and path are still filled from the second study.
    EXPECT_EQ(ToCp1252(window->StatusPanels()[2]->text()), "---");
    EXPECT_EQ(ToCp1252(window->StatusPanels()[3]->text()), second);
    // The "---" panel is also resized to its own text, not left at the width of the earlier date.
    EXPECT_EQ(window->StatusPanels()[2]->width(), metrics.horizontalAdvance("---") + 10);
}

}  // namespace
