/*
 * Builds a medications frame on a host dialog inside a temporary folder that holds three CRLF
 * dictionary files, then drives it with typed keys and clicks. Make writes the dictionaries and
 * creates the frame with FormCreate on that folder. It also installs an OnAddMedication callback
 * that records each (text, mode) pair and appends the text to the memo, and it focuses the
 * medicine field. Each test checks the search list's rows, size, position and focus, or checks
 * what Add hands to the host. Closing the host writes the dictionaries back, and FileLines reads
 * those files for comparison.
 */
#include "ui/patient/FrameMedications.h"

#include "core/runtime/Log.h"
#include "tests/support/KeyInput.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempDir.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quelvin {
namespace {

using Lines = std::vector<std::string>;
using testsupport::PressKey;
using testsupport::Settle;
using testsupport::TypeText;

// Twelve entries begin with "asp" in some letter case ("Aspirin" sorts before "aspirin 02"); two others
// sort before them, so list rows and dictionary positions differ.
constexpr const char* kMedicines =
    "Aardvark tonic\r\nAcetone\r\nAsp 01\r\naspirin 02\r\nASPIRIN 03\r\nAsp 04\r\nAsp 05\r\nAsp 06\r\n"
    "Asp 07\r\nAsp 08\r\nAsp 09\r\nAsp 10\r\nAsp 11\r\nAspirin\r\nParacetamol\r\n";

// Splits a file written by the frame into its CRLF-ended lines, so "a\r\n\r\nb\r\n" gives {"a",
// "", "b"} and an empty file gives no lines; every line is expected to end with CRLF.
Lines FileLines(const std::string& path) {
    Lines lines;
    std::string bytes = testsupport::readBytes(path);
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", start);
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The frame on a host dialog, as the patient dialog holds it: the medications memo below it takes each line.
class MedicationsTest : public ::testing::Test, protected testsupport::QtAppFirst {
protected:
    // With withMedicines false the medicine dictionary file is never created, while the dosage and
    // frequency files are written in every case; the folder path passed to FormCreate ends in "/".
    void Make(bool withMedicines = true) {
        if (withMedicines) dir.write("lbMedicationsDictionary.txt", kMedicines);
        dir.write("lbDosageDictionary.txt", "100 mg\r\n500 mg\r\n");
        dir.write("lbFreqDictionary.txt", "daily\r\ntwice daily\r\n");
        host = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(host.get());
        frame = new TfrmMedications(host.get());
        frame->setObjectName("medTool");
        memo = new QPlainTextEdit(host.get());
        layout->addWidget(frame);
        layout->addWidget(memo);
        host->resize(520, 360);
        frame->FormCreate(host.get(), dir.path().string() + "/");
        // The callback checks that the frame passes itself as sender, then records the pair so
        // tests can compare the exact text and mode of each Add.
        frame->OnAddMedication = [this](TfrmMedications& sender, const QString& text, int mode) {
            EXPECT_EQ(&sender, frame);
            calls.push_back({text.toStdString(), mode});
            memo->appendPlainText(text);
        };
        host->show();
        // The host is made the active window so that focus and the keys that TypeText and PressKey
        // send reach the medicine field; the final assertion stops Make, not the test, if focus
        // landed elsewhere.
        QApplication::setActiveWindow(host.get());
        frame->comboMeds()->setFocus();
        Settle();
        ASSERT_EQ(QApplication::focusWidget(), frame->comboMeds());
    }
    // Closing the host is the end of the frame's life: the dictionaries go to their files.
    void CloseHost() {
        // Deleting the dialog also deletes the frame and memo it parents, so the frame pointer is
        // cleared to keep it from dangling.
        host.reset();
        frame = nullptr;
    }
    QListWidget* List() const { return frame->SearchList(); }
    // Item texts in row order, for comparing the whole list at once.
    std::vector<std::string> ListTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < List()->count(); ++i) texts.push_back(List()->item(i)->text().toStdString());
        return texts;
    }

    // Owns the dictionary files and the log for the length of one test.
    testsupport::TempDir dir;
    std::unique_ptr<QDialog> host;
    TfrmMedications* frame = nullptr;
    QPlainTextEdit* memo = nullptr;
    // One (text, mode) pair per OnAddMedication call, in call order.
    std::vector<std::pair<std::string, int>> calls;
};

// Matching is by case-insensitive prefix, and rows come in case-insensitive order, so "Aspirin"
// comes before "aspirin 02" even though the file has it last.
TEST_F(MedicationsTest, TypingListsTheMatchesUnderTheFieldTenRowsTall) {
    Make();
    TypeText("asp");
    EXPECT_EQ(frame->comboMeds()->text(), "asp");
    ASSERT_TRUE(List()->isVisible());
    EXPECT_EQ(ListTexts(), (Lines{"Asp 01", "Asp 04", "Asp 05", "Asp 06", "Asp 07", "Asp 08", "Asp 09",
                                  "Asp 10", "Asp 11", "Aspirin", "aspirin 02", "ASPIRIN 03"}));
    // Twelve matches, yet the height covers only ten rows, and the scroll bar's range above zero
    // shows that the other two scroll.
    EXPECT_EQ(List()->height(), 10 * List()->sizeHintForRow(0) + 8);
    EXPECT_GT(List()->verticalScrollBar()->maximum(), 0);
    // Under the field, over the memo, the field's width less 2.
    const QPoint field = frame->comboMeds()->mapTo(host.get(), QPoint(0, 0));
    EXPECT_EQ(List()->x(), field.x() + 5);
    EXPECT_EQ(List()->y(), frame->geometry().bottom() + 1);
    EXPECT_EQ(List()->width(), frame->comboMeds()->width() - 2);
    // The list's parent is the host, not the frame, which lets it lie over the memo below the
    // frame.
    EXPECT_EQ(List()->parentWidget(), host.get());
    EXPECT_TRUE(List()->property("setByCode").toBool());

    // "asp" plus "irin " leaves "aspirin " as the prefix; "Aspirin" has no trailing blank, so only
    // the two numbered entries match and the height shrinks to two rows.
    TypeText("irin ");
    EXPECT_EQ(ListTexts(), (Lines{"aspirin 02", "ASPIRIN 03"}));
    EXPECT_TRUE(List()->isVisible());
    EXPECT_EQ(List()->height(), 2 * List()->sizeHintForRow(0) + 8);
    // "aspirin x" matches nothing, and an empty list is hidden instead of shown with no rows.
    TypeText("x");
    EXPECT_EQ(ListTexts(), (Lines{}));
    EXPECT_FALSE(List()->isVisible());
}

TEST_F(MedicationsTest, DownThenEnterTakesTheEntryAndMovesOn) {
    Make();
    TypeText("para");
    ASSERT_EQ(ListTexts(), (Lines{"Paracetamol"}));
    // Down moves focus from the field into the list and selects row 0.
    PressKey(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), List());
    EXPECT_EQ(List()->currentRow(), 0);
    // Return takes the row's text into the field, closes the list and moves on to the dosage
    // field, and the host dialog does not treat the key as its own.
    PressKey(Qt::Key_Return);
    EXPECT_EQ(frame->comboMeds()->text(), "Paracetamol");
    EXPECT_FALSE(List()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), frame->comboDosage());
    EXPECT_TRUE(host->isVisible());
}

TEST_F(MedicationsTest, EscapeAndUpOnTheFirstItemHideTheList) {
    Make();
    TypeText("asp");
    ASSERT_TRUE(List()->isVisible());
    // Escape is used up by the open list and does not reach the dialog.
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(List()->isVisible());
    EXPECT_TRUE(host->isVisible());  // the dialog stays

    PressKey(Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), List());
    // Up on row 0 leaves the list, and the caret ends after the three typed letters.
    PressKey(Qt::Key_Up);
    EXPECT_FALSE(List()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), frame->comboMeds());
    EXPECT_EQ(frame->comboMeds()->cursorPosition(), 3);

    // The field's button toggles the list.
    QAction* button = frame->comboMeds()->actions().value(0);
    ASSERT_NE(button, nullptr);
    button->trigger();
    EXPECT_TRUE(List()->isVisible());
    button->trigger();
    EXPECT_FALSE(List()->isVisible());
}

TEST_F(MedicationsTest, AddHandsTheLineToTheHostAndKeepsTheNewWords) {
    Make();
    frame->comboMeds()->setText("Aspirin");
    frame->comboFreq()->setText("daily");
    // The dosage is empty, so the line is medicine and frequency joined by two blanks, with no gap
    // left for the missing dosage; mode 0 is passed.
    frame->btAdd()->click();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0], (std::pair<std::string, int>{"Aspirin  daily", 0}));
    EXPECT_EQ(memo->toPlainText(), "Aspirin  daily");
    EXPECT_EQ(frame->comboMeds()->text(), "");
    EXPECT_EQ(frame->comboFreq()->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), frame->comboMeds());

    // Unlike "Aspirin", "Ibuprofen" and "250 mg" are not in their dictionaries yet.
    frame->comboMeds()->setText("Ibuprofen");
    frame->comboDosage()->setText("250 mg");
    frame->btAdd()->click();
    EXPECT_EQ(memo->toPlainText(), "Aspirin  daily\nIbuprofen  250 mg");
    CloseHost();
    // Each medicine appears once: the new one is added, and an existing one is not added twice.
    const Lines medicines = FileLines(dir.file("lbMedicationsDictionary.txt"));
    EXPECT_EQ(std::count(medicines.begin(), medicines.end(), "Ibuprofen"), 1);
    EXPECT_EQ(std::count(medicines.begin(), medicines.end(), "Aspirin"), 1);
    // The new dosage is stored in sorted order between the two already there, while "daily" was
    // known, so the frequency file is unchanged.
    EXPECT_EQ(FileLines(dir.file("lbDosageDictionary.txt")), (Lines{"100 mg", "250 mg", "500 mg"}));
    EXPECT_EQ(FileLines(dir.file("lbFreqDictionary.txt")), (Lines{"daily", "twice daily"}));
}

TEST_F(MedicationsTest, TwoDeletionsInARowRemoveTheTwoEntriesSelected) {
    Make();
    TypeText("asp");
    PressKey(Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), List());
    // Row 1 is "Asp 04" in the list order "Asp 01", "Asp 04", "Asp 05" and so on.
    List()->setCurrentRow(1);
    PressKey(Qt::Key_Delete);  // "Asp 04"
    EXPECT_EQ(List()->count(), 11);
    List()->setCurrentRow(1);
    PressKey(Qt::Key_Delete);  // "Asp 05", now in row 1
    // The context menu's item does the same, on the item a right click selected.
    const QPoint at = List()->visualItemRect(List()->item(9)).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, List()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(List()->viewport(), &menu);
    EXPECT_EQ(List()->currentRow(), 9);
    EXPECT_TRUE(frame->miDelete()->isEnabled());
    // The popup the right click opened is hidden, and its delete action is triggered directly
    // instead of clicked.
    frame->menuPopup()->hide();
    frame->miDelete()->trigger();  // "ASPIRIN 03"
    EXPECT_EQ(ListTexts(), (Lines{"Asp 01", "Asp 06", "Asp 07", "Asp 08", "Asp 09", "Asp 10", "Asp 11",
                                  "Aspirin", "aspirin 02"}));
    CloseHost();
    // Only the three deleted entries are missing from the file, and the rest are written in the
    // same case-insensitive order the list uses.
    EXPECT_EQ(FileLines(dir.file("lbMedicationsDictionary.txt")),
              (Lines{"Aardvark tonic", "Acetone", "Asp 01", "Asp 06", "Asp 07", "Asp 08", "Asp 09", "Asp 10",
                     "Asp 11", "Aspirin", "aspirin 02", "Paracetamol"}));
}

TEST_F(MedicationsTest, EachDictionaryIsWrittenOnItsOwn) {
    // The log is installed to show that closing without a medicine file reports nothing.
    Make(/*withMedicines=*/false);
    TLog log(dir.file("quellog.txt"));
    InstallProgramLog(&log);
    frame->comboMeds()->setText("Aspirin");
    frame->comboDosage()->setText("250 mg");
    frame->comboFreq()->setText("hourly");
    frame->btAdd()->click();
    // With no medicine file the medicine field searches nothing.
    frame->comboMeds()->setFocus();
    TypeText("a");
    EXPECT_FALSE(List()->isVisible());
    CloseHost();
    InstallProgramLog(nullptr);
    // An Add naming a medicine still creates no medicine file when none was loaded, while the
    // other two files gain their new entries in sorted order.
    EXPECT_FALSE(std::filesystem::exists(dir.file("lbMedicationsDictionary.txt")));
    EXPECT_EQ(FileLines(dir.file("lbDosageDictionary.txt")), (Lines{"100 mg", "250 mg", "500 mg"}));
    EXPECT_EQ(FileLines(dir.file("lbFreqDictionary.txt")), (Lines{"daily", "hourly", "twice daily"}));
    EXPECT_EQ(testsupport::readBytes(dir.file("quellog.txt")), "");
}

TEST_F(MedicationsTest, AFailedWriteIsLoggedAndTheNextStillWritten) {
    Make();
    TLog log(dir.file("quellog.txt"));
    InstallProgramLog(&log);
    // Leaving only the owner's read permission makes the dosage file fail to write when the host
    // closes.
    std::filesystem::permissions(dir.file("lbDosageDictionary.txt"), std::filesystem::perms::owner_read);
    frame->comboDosage()->setText("250 mg");
    frame->comboFreq()->setText("hourly");
    frame->btAdd()->click();
    CloseHost();
    InstallProgramLog(nullptr);
    // The failed dosage file keeps its old contents, the frequency file after it is still written,
    // and the log names the file that was not saved.
    EXPECT_EQ(FileLines(dir.file("lbDosageDictionary.txt")), (Lines{"100 mg", "500 mg"}));
    EXPECT_EQ(FileLines(dir.file("lbFreqDictionary.txt")), (Lines{"daily", "hourly", "twice daily"}));
    EXPECT_NE(testsupport::readBytes(dir.file("quellog.txt"))
                  .find("Dictionary not saved: " + dir.file("lbDosageDictionary.txt")),
              std::string::npos);
}

TEST_F(MedicationsTest, MaskCharactersAreRefusedAsTypedAndLiteralWhenPasted) {
    Make();
    // All three characters are refused at the key level, so the field stays empty.
    TypeText("*[]");
    EXPECT_EQ(frame->comboMeds()->text(), "");
    QApplication::clipboard()->setText("[");
    // A pasted "[" is kept and matched as plain text, so no entry matches and the list stays
    // hidden.
    frame->comboMeds()->paste();
    Settle();
    EXPECT_EQ(frame->comboMeds()->text(), "[");
    EXPECT_EQ(List()->count(), 0);
    EXPECT_FALSE(List()->isVisible());
}

TEST_F(MedicationsTest, DictionariesNamedLaterReplaceTheProgramFolderOnes) {
    Make();
    // The blank second line of the file is not kept as an entry.
    const std::string other = dir.write("other.txt", "Zinc\r\n\r\n");
    EXPECT_TRUE(frame->LoadMedsDictionary(other));
    // An empty name and a missing file both return false and leave the "Zinc" dictionary loaded
    // before them in place.
    EXPECT_FALSE(frame->LoadMedsDictionary(""));
    EXPECT_FALSE(frame->LoadMedsDictionary(dir.file("missing.txt")));
    EXPECT_EQ(frame->Dictionary(TfrmMedications::Field::Meds).Entries(), (Lines{"Zinc"}));
    frame->comboMeds()->setText("x");
    // Clear empties the field and makes the medicine field the current one.
    frame->Clear();
    EXPECT_EQ(frame->comboMeds()->text(), "");
    EXPECT_EQ(frame->CurrentField(), frame->comboMeds());
}

}  // namespace
}  // namespace quelvin
