// The export dialog on the offscreen platform with the shipped language library, over the real main
// window; the patient-file browser, the folder dialog and the settings dialog are recorders of the entry
// table, every box is answered by a recorder.
#include "ui/export/DlgExport.h"
#include "ui_DlgExport.h"

#include "core/commandfile/ActionFile.h"
#include "core/text/Exceptions.h"

#include "clinic/export/ExportFixture.h"
#include "ui/MainWindowFixture.h"

#include <QListWidget>
#include <QProgressBar>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace quelvin;
using testsupport::JuneReading;
using testsupport::readBytes;

namespace {

class ExportDialogTest : public mainwintest::MainWindowTest {
protected:
    // The "out" folder is created before each test because the folder recorder hands its path to
    // the export, which writes its files there.
    ExportDialogTest() { std::filesystem::create_directory(Path("out")); }
    // Resetting ActionFile keeps a command file loaded by UseCommandFile from staying in place
    // after the test that loaded it.
    ~ExportDialogTest() override { ActionFile.reset(); }

    // A study of `tests` tests of two readings for the patient given.
    std::string Study(const std::string& name, const std::string& patient, const std::string& id,
                      int tests = 1) {
        // Each test day appends to the same study file: with tests=2 the loop calls AddStudyTest
        // for day 1 and then day 2, each with readings at 08:00 and 23:00 of that June day.
        const std::string path = Path(name);
        for (int day = 1; day <= tests; ++day)
            exporttest::AddStudyTest(path, {JuneReading(day, 8, 0), JuneReading(day, 23, 0)}, {},
                                     [&](TQuelvinProFile& study) {
                                         // The patient name and ID are written after Merlo2Awake7
                                         // has run, so the dialog's list can show them as "file
                                         // name (id)".
                                         exporttest::Merlo2Awake7(study);
                                         TQuelvinProPatientData data = study.GetPatientData();
                                         data.Name = patient;
                                         data.ID = id;
                                         study.SetPatientData(data);
                                     });
        return path;
    }
    // Each row of the attachment list is converted with ToCp1252, so expectations compare byte
    // strings.
    std::vector<std::string> Lines(TDlgExport& dialog) const {
        std::vector<std::string> lines;
        for (int i = 0; i < dialog.Form().lbAttachments->count(); ++i)
            lines.push_back(ToCp1252(dialog.Form().lbAttachments->item(i)->text()));
        return lines;
    }
    // Writes an export_ascii command file with CRLF line ends and Automatic Dialog=1, loads it as
    // ActionFile, and opens the patient for editing; if the study does not open, a failure is
    // recorded and the helper returns early.
    void UseCommandFile(const std::string& patient, const std::string& output) {
        std::ofstream(Path("cmd.ini"), std::ios::binary)
            << "[Action]\r\nAction=export_ascii\r\nAutomatic Dialog=1\r\nPatient File=" << patient
            << "\r\nOutput File=" << output << "\r\n";
        ActionFile = std::make_unique<TActionFile>(Path("cmd.ini"));
        ASSERT_EQ(TheStudyAccess().OpenForEdit(patient, 1), StudyAccess::OpenResult::Opened);
    }
};

// PickedFiles is left empty, so the file browser recorder returns nothing; ShowExportDialog then
// returns 2, and no box is shown.
TEST_F(ExportDialogTest, NothingPickedClosesAfterTheTimersTick) {
    EXPECT_EQ(ShowExportDialog(*window, false, true), 2);
    EXPECT_EQ(Calls, std::vector<std::string>{"SelectPatientFiles Export Patient Files offer"});
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ExportDialogTest, PickedFilesAreListedAndExportedIntoTheChosenFolder) {
    // There are two studies, and the second has two tests, so three export files are expected
    // (a001, b001, b002); the gauge counts studies and ends at 2.
    PickedFiles = {Study("a.qvp", "Jane Doe", "A1"), Study("b.qvp", "John Roe", "B2", 2)};
    ChosenFolder = QString::fromStdString(Path("out"));
    TDlgExport dialog(*window, window.get());
    dialog.Prepare(false, true);
    dialog.FormActivate();
    EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"a.qvp   Jane Doe (A1)", "b.qvp   John Roe (B2)"}));
    EXPECT_FALSE(dialog.Form().cbExportGDT->isChecked());
    // FormActivate has already armed the action timer before the dialog is shown.
    EXPECT_TRUE(dialog.ActionTimer().isActive());
    dialog.show();
    // Setting QUELVIN_EXPORT_DIALOG_PNG to a path saves a picture of the shown dialog there;
    // without it the test runs the same.
    if (const char* keep = std::getenv("QUELVIN_EXPORT_DIALOG_PNG"))
        dialog.grab().save(QString::fromLocal8Bit(keep));

    dialog.Form().btExport->click();
    EXPECT_EQ(dialog.result(), 1);
    // 21 is the length of "All Edited Readings\r\n" (19 letters plus CR LF), so only each file's
    // opening line is compared.
    for (const char* name : {"out/a001.txt", "out/b001.txt", "out/b002.txt"})
        EXPECT_EQ(readBytes(Path(name)).substr(0, 21), "All Edited Readings\r\n") << name;
    const QProgressBar& gauge = *dialog.Form().Gauge;
    EXPECT_EQ(gauge.maximum(), 2);
    EXPECT_EQ(gauge.value(), 2);
    // After the export finishes, the export button and the GDT box are enabled again.
    EXPECT_TRUE(dialog.Form().btExport->isEnabled());
    EXPECT_TRUE(dialog.Form().cbExportGDT->isEnabled());
    EXPECT_EQ(Calls, (std::vector<std::string>{"SelectPatientFiles Export Patient Files offer",
                                               "ChooseFolder Choose the folder for the export files"}));
    EXPECT_TRUE(Boxes.empty());

    // Cancel in the folder dialog leaves the dialog as it was.
    ChosenFolder.clear();
    // The result is reset to 0 so the check below shows whether the second click accepted the
    // dialog; with ChosenFolder empty, the folder recorder answers as a cancel.
    dialog.setResult(0);
    dialog.Form().btExport->click();
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(ExportDialogTest, SettingsDialogReloadsTheOptionsOnlyOnOK) {
    PickedFiles = {Study("a.qvp", "Jane Doe", "A1")};
    // The settings recorder always saves ';' as the delimiter and returns answer: 2 first, then 1,
    // so the first check proves a non-1 answer leaves the dialog's options unreloaded.
    int answer = 2;
    Services.On.ShowSetupDialog = [&](TfrmMain&, const std::string& page) {
        Calls.push_back("ShowSetupDialog " + page);
        TExportOptions options;
        ConfigFile().GetExportOptions(options);
        options.Delimiter = ';';
        ConfigFile().SetExportOptions(options);
        return answer;
    };
    TDlgExport dialog(*window, window.get());
    dialog.Prepare(false, true);
    dialog.FormActivate();
    dialog.Form().btConfigure_Export->click();
    // The delimiter is still the tab read when the dialog was prepared, although the config now
    // holds ';'.
    EXPECT_EQ(dialog.Run().Options().Delimiter, '\t');
    answer = 1;
    dialog.Form().btConfigure_Export->click();
    EXPECT_EQ(dialog.Run().Options().Delimiter, ';');
    EXPECT_EQ(Calls.back(), "ShowSetupDialog tabExport");
}

TEST_F(ExportDialogTest, FailuresAreNamedInOneWarning) {
    const std::string good = Study("a.qvp", "Jane Doe", "A1");
    // gone.qvp is never created, so one of the two exports fails; a.qvp is still written, the
    // result is still 1, and the single warning names only the missing file.
    PickedFiles = {good, Path("gone.qvp")};
    ChosenFolder = QString::fromStdString(Path("out"));
    TDlgExport dialog(*window, window.get());
    dialog.Prepare(false, true);
    dialog.FormActivate();
    // With GDT checked, the good study is written as a001.gdt instead of a .txt file; only its
    // first 13 bytes are compared.
    dialog.Form().cbExportGDT->setChecked(true);
    dialog.Form().btExport->click();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(Boxes, std::vector<std::string>{"These exports could not be written:\n" + Path("gone.qvp")});
    EXPECT_EQ(readBytes(Path("out/a001.gdt")).substr(0, 13), "01380006310\r\n");
}

TEST_F(ExportDialogTest, FileNamesOutsideASCIIAreShownAsTheyAre) {
    // File names are the file system's UTF-8 bytes; the list and the box show their letters.
    PickedFiles = {Study("M\xC3\xBCller.qvp", "Jane Doe", "A1"), Path("G\xC3\xB4ne.qvp")};
    // The list row is compared as a QString, and the box is turned back into letters with
    // FromCp1252, so both checks work on letters rather than on raw bytes.
    ChosenFolder = QString::fromStdString(Path("out"));
    TDlgExport dialog(*window, window.get());
    dialog.Prepare(false, true);
    dialog.FormActivate();
    EXPECT_EQ(dialog.Form().lbAttachments->item(0)->text(),
              QStringLiteral("M\u00FCller.qvp   Jane Doe (A1)"));
    dialog.Form().btExport->click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(FromCp1252(Boxes[0]), QStringLiteral("These exports could not be written:\n") +
                                        QString::fromStdString(Path("G\xC3\xB4ne.qvp")));
    // The export file takes the study file's stem and appends the test number, 001.
    EXPECT_TRUE(std::filesystem::exists(Path("out/M\xC3\xBCller001.txt")));
}

TEST_F(ExportDialogTest, CommandFileExportRunsByItselfAndRaisesItsFailure) {
    // First run: the command file names a separate output file, so the dialog runs by itself,
    // returns 1 and calls no recorder.
    const std::string patient = Study("p.qvp", "Jane Doe", "A1");
    UseCommandFile(patient, Path("out.txt"));
    EXPECT_EQ(ShowExportDialog(*window, true, false), 1);
    EXPECT_EQ(readBytes(Path("out.txt")).substr(0, 21), "All Edited Readings\r\n");
    EXPECT_TRUE(Calls.empty());

    // The study is closed so UseCommandFile can open it again for the second command file.
    TheStudyAccess().Close();
    // Second run: the output names the study itself, so ShowExportDialog throws with the refusal
    // message, and the study's bytes must stay unchanged.
    UseCommandFile(patient, patient);
    const std::string before = readBytes(patient);
    try {
        ShowExportDialog(*window, true, false);
        // This is reached only if ShowExportDialog returned instead of throwing.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Export failed: " + patient + ": Output file refused: " + patient);
    }
    EXPECT_EQ(readBytes(patient), before);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Calls.empty());
}

}  // namespace
