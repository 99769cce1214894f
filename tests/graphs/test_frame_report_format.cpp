// The report-format frame offscreen, localised with the shipped language library, over a settings file in a
// temporary folder.
#include "graphs/FrameReportFormat.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/settings/ConfigFile.h"
#include "platform/RadioGroup.h"
#include "platform/ResourceLoader.h"

#include "support/QtApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <cstdlib>
#include <string>

using namespace quelvin;

namespace {

// Tests the report-format settings frame, shown offscreen, over a configuration file that the
// fixture writes into a temporary folder, with its texts loaded from the shipped language library.
// SetUp writes the file, opens and selects its config, builds and shows the frame, then calls
// LoadFromConfig. TearDown releases the frame before the library and then resets the built-in
// keys. Each test finds controls by object name and drives them with clicks, row changes and
// synthetic key presses. It then checks the widgets, the frame's Model and, after SaveToConfig,
// what the configuration file reads back.
std::string FormatLines(const std::string& name, const std::string& pages) {
    // Every key of a format ends in the format's name; pages is a string of ten 0/1 characters,
    // one per report page in order.
    std::string lines =
        "RptFmt Name " + name + "=" + name + "\r\nRptFmt Pages " + name + "=" + pages + "\r\n";
    // Five empty titles, one per row of the title grid.
    for (int t = 1; t <= 5; ++t) lines += "RptFmt Title" + std::to_string(t) + " " + name + "=\r\n";
    // GraphType 1 and SummaryType 2 are the radio indexes the first test expects to see checked;
    // GraphScale 0 is what the save test turns into 1.
    return lines + "RptFmt GraphType" + name + "=1\r\nRptFmt GraphScale" + name + "=0\r\nRptFmt SummaryType" +
           name + "=2\r\n";
}

// Config P names "Weekly" as its current format and stores a sight line count of 0, which the
// frame shows as an unchecked sight-line box with a disabled spin box at 5.
const std::string kFile =
    "[Defaults]\r\nPrevious Config=P\r\n[Config P]\r\nReport Format=Weekly\r\n"
    "Sight Line Count=0\r\n" +
    FormatLines("Complete Report", "1111111111") + FormatLines("Weekly", "1010000001");

class FrameReportFormat : public ::testing::Test, public testsupport::QtAppFirst {
protected:
    // The config must be open and its section selected before the frame is built over it;
    // LoadFromConfig then fills the already shown controls from that section.
    void SetUp() override {
        dll = LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        path = dir.write("quelcfg32.ini", kFile);
        config.Open(path);
        // If the "Config P" section cannot be selected, the test stops here, before any frame
        // exists.
        ASSERT_TRUE(config.SelectConfig("P"));
        frame = std::make_unique<TFrameReportFormat>(config);
        frame->resize(480, 440);
        frame->show();
        frame->LoadFromConfig();
    }
    void TearDown() override {
        // Released in the reverse order of SetUp, so the frame is gone before the language library
        // it took its texts from.
        frame.reset();
        dll.reset();
        SetBuiltInKeys({});
    }

    template <class W>
    W* Child(const char* name) const {
        return frame->findChild<W*>(QString::fromLatin1(name));
    }
    QListWidget* Names() const { return Child<QListWidget>("lbReportNames"); }
    // The line edit placed over the current list item during in-place renaming, or nullptr when no
    // item is being edited.
    QLineEdit* NameEditor() const {
        return qobject_cast<QLineEdit*>(Names()->indexWidget(Names()->currentIndex()));
    }
    // Only a key press is sent, straight to the target, with no release and no event loop in
    // between.
    static void Key(QWidget* target, Qt::Key key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    }
    static void Type(QWidget* target, const QString& text) {
        // The key code comes from the upper-case character and the text from the character itself,
        // so "w" sends Qt::Key_W with the text "w".
        for (const QChar c : text) Key(target, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c));
    }
    QStringList ListTexts() const {
        QStringList texts;
        for (int i = 0; i < Names()->count(); ++i) texts << Names()->item(i)->text();
        return texts;
    }

    std::unique_ptr<TResourceDLL> dll;
    testsupport::TempDir dir;
    std::string path;
    TConfigFile config;
    std::unique_ptr<TFrameReportFormat> frame;
};

}  // namespace

TEST_F(FrameReportFormat, ComponentsBearTheirNamesAndTexts) {
    auto* pages = Child<QTabWidget>("PageControl");
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->widget(0)->objectName(), "tabReportFormat1");
    EXPECT_EQ(pages->widget(1)->objectName(), "tabReportFormat2");
    EXPECT_EQ(pages->tabText(0), "Pages");
    EXPECT_EQ(pages->tabText(1), "Titles and Graph");
    for (const char* name : {"btNewReport", "btDeleteReport"})
        EXPECT_NE(Child<QPushButton>(name), nullptr) << name;
    EXPECT_EQ(Child<QPushButton>("btNewReport")->text(), "New");
    auto* titleBox = Child<QGroupBox>("gbReportTitle");
    auto* nameBox = Child<QGroupBox>("gbReportNames");
    ASSERT_NE(titleBox, nullptr);
    ASSERT_NE(nameBox, nullptr);
    EXPECT_EQ(titleBox->title(), "Report title");

    auto* grid = titleBox->findChild<QTableWidget*>("gridReportTitle");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->columnCount(), 1);
    EXPECT_TRUE(grid->horizontalHeader()->isHidden() && grid->verticalHeader()->isHidden())
        << "no fixed cells";
    for (int r = 0; r < 5; ++r) EXPECT_EQ(grid->item(r, 0)->textAlignment(), Qt::AlignCenter) << r;
    EXPECT_TRUE(grid->property("setByCode").toBool());

    auto* names = nameBox->findChild<QListWidget*>("lbReportNames");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(names->property("setByCode").toBool());

    auto* check = Child<TRadioGroup>("cbReportPages");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->checkBoxes());
    EXPECT_EQ(check->title(), "Report Pages");
    ASSERT_EQ(check->items().size(), 10);
    EXPECT_EQ(check->items()[3], "Caliper Statistics");
    EXPECT_NE(qobject_cast<QCheckBox*>(check->button(0)), nullptr);
    for (const char* name : {"rgReportGraphType", "rgReportGraphScale", "rgReportSummaryFields"}) {
        auto* group = Child<TRadioGroup>(name);
        ASSERT_NE(group, nullptr) << name;
        EXPECT_FALSE(group->checkBoxes()) << name;
        EXPECT_GE(group->items().size(), 2) << name;
    }
    EXPECT_EQ(Child<TRadioGroup>("rgReportGraphType")->itemIndex(), 1)
        << "the stored value chooses the radio";
    EXPECT_EQ(Child<TRadioGroup>("rgReportSummaryFields")->itemIndex(), 2);
    EXPECT_NE(Child<QLabel>("lblSightLines"), nullptr);
    auto* sight = Child<QCheckBox>("cbSightLines");
    auto* count = Child<QSpinBox>("edSightLineCount");
    ASSERT_NE(sight, nullptr);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(std::tuple(count->minimum(), count->maximum()), std::tuple(3, 50));
    EXPECT_FALSE(sight->isChecked()) << "a stored 0";
    EXPECT_EQ(count->value(), 5);
    EXPECT_FALSE(count->isEnabled());
    sight->click();
    EXPECT_TRUE(count->isEnabled());

    // Looked at once: QUELVIN_FRAME_PNG names a folder to keep both pages as pictures.
    if (const char* folder = std::getenv("QUELVIN_FRAME_PNG")) {
        frame->grab().save(QString::fromLocal8Bit(folder) + "/frame_report_format_1.png");
        pages->setCurrentIndex(1);
        frame->grab().save(QString::fromLocal8Bit(folder) + "/frame_report_format_2.png");
    }
}

TEST_F(FrameReportFormat, TheCheckListShowsTheSelectedFormatsPagesInReportOrder) {
    EXPECT_EQ(ListTexts(), (QStringList{"Complete Report", "Weekly"}));
    EXPECT_EQ(Names()->currentRow(), 1) << "\"Report Format\" is selected";
    auto* check = Child<TRadioGroup>("cbReportPages");
    // "1010000001": pages 1, 3 and 10, which the list shows as items 0, 2 and 3.
    const bool weekly[10] = {true, false, true, true, false, false, false, false, false, false};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(check->isChecked(i), weekly[i]) << i;

    // setCurrentRow changes the selection the same way a click does, which makes the frame load
    // that format into the check list.
    Names()->setCurrentRow(0);  // as a click selects
    EXPECT_EQ(frame->Model().CurrentName, "Complete Report");
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(check->isChecked(i)) << i;

    // Checking item 4 of Weekly turns on page 4; showing another format changes no flag.
    Names()->setCurrentRow(1);
    // Item 4 of the check list maps to page 4, which is PageFlags[3] because the flags are indexed
    // from zero.
    check->button(4)->click();
    Names()->setCurrentRow(0);
    Names()->setCurrentRow(1);
    EXPECT_TRUE(check->isChecked(4));
    EXPECT_EQ(frame->Model().Formats()[1].PageFlags[3], true);
    EXPECT_EQ(frame->Model().Formats()[0].PageFlags,
              (std::array<bool, 10>{true, true, true, true, true, true, true, true, true, true}));
}

TEST_F(FrameReportFormat, NewStartsInPlaceEditingThatRefusesBreakingCharacters) {
    // New appends a third row, opens its editor at once and starts the new format with all ten
    // pages checked.
    Child<QPushButton>("btNewReport")->click();
    QLineEdit* editor = NameEditor();
    ASSERT_NE(editor, nullptr) << "editing in place";
    EXPECT_EQ(Names()->currentRow(), 2);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(Child<TRadioGroup>("cbReportPages")->isChecked(i)) << "every page";

    Type(editor, "Week");
    // Each of the three characters is refused as it is typed, so the text stays "Week".
    Type(editor, "=[]");
    EXPECT_EQ(editor->text(), "Week") << "\"=\", \"[\", \"]\" are refused as typed";
    editor->clear();
    Type(editor, ";");
    EXPECT_EQ(editor->text(), "") << "a leading \";\" is refused";
    Type(editor, "weekly");
    // Return commits the typed name. The commit only happens after the editor has handled the key,
    // hence the processEvents.
    Key(editor, Qt::Key_Return);
    QApplication::processEvents();  // the editor commits after its own handling of the key
    EXPECT_EQ(NameEditor(), nullptr);
    // "weekly" matches the stored "Weekly" except for case, so the new format is named "weekly 1"
    // instead.
    EXPECT_EQ(ListTexts(), (QStringList{"Complete Report", "Weekly", "weekly 1"})) << "the clash is numbered";
    EXPECT_EQ(Names()->currentItem()->text(), "weekly 1");
    EXPECT_EQ(frame->Model().CurrentName, "weekly 1");

    // The stored names are never edited in place; Escape still names the new format.
    Names()->setCurrentRow(0);
    EXPECT_FALSE(Names()->currentItem()->flags().testFlag(Qt::ItemIsEditable));
    Child<QPushButton>("btNewReport")->click();
    ASSERT_NE(NameEditor(), nullptr);
    Key(NameEditor(), Qt::Key_Escape);
    // Escape ends the editing but still keeps the new format, under the default name "Report".
    EXPECT_EQ(ListTexts(), (QStringList{"Complete Report", "Weekly", "weekly 1", "Report"}));
}

TEST_F(FrameReportFormat, OkSavesThroughSaveToConfig) {
    // Edits through the controls: a title, the graph scale, sight lines, a new format still being typed.
    auto* grid = Child<QTableWidget>("gridReportTitle");
    grid->item(0, 0)->setText("Clinic");
    // The cell text has its line break turned into a space, because a value in the settings file
    // has to fit on one line.
    grid->item(1, 0)->setText("Pasted\nlines");  // the cell editor keeps line breaks; the file cannot
    EXPECT_EQ(grid->item(1, 0)->text(), "Pasted lines");
    Child<TRadioGroup>("rgReportGraphScale")->button(1)->click();
    Child<QCheckBox>("cbSightLines")->click();
    Child<QSpinBox>("edSightLineCount")->setValue(9);
    Names()->setCurrentRow(0);
    // Deleting the first format, "Complete Report", is refused, so the list keeps both entries.
    Child<QPushButton>("btDeleteReport")->click();
    EXPECT_EQ(ListTexts().size(), 2) << "text 191 is not deleted";
    Child<QPushButton>("btNewReport")->click();
    ASSERT_NE(NameEditor(), nullptr);
    Type(NameEditor(), "Monthly");

    // Counting commits before and after checks that SaveToConfig writes all of its changes in
    // exactly one commit.
    const uint64_t before = config.the_file().Document().DocumentCounters().Commits;
    // The format whose name is still being typed is committed by the save and becomes the current
    // format.
    frame->SaveToConfig();
    EXPECT_EQ(config.the_file().Document().DocumentCounters().Commits, before + 1);
    EXPECT_EQ(ListTexts(), (QStringList{"Complete Report", "Weekly", "Monthly"}));
    std::vector<std::string> stored;
    config.GetReportFormatNames(stored);
    EXPECT_EQ(stored, (std::vector<std::string>{"Complete Report", "Weekly", "Monthly"}));
    // The new format "Monthly" is stored as the current format because it was selected when the
    // save ran.
    EXPECT_EQ(config.GetReportFormat(), "Monthly");
    EXPECT_EQ(config.GetSightLineCount(), 9);
    TReportFormat weekly;
    ASSERT_TRUE(config.ReadReportFormat("Weekly", weekly));
    EXPECT_EQ(weekly.Titles[0], "Clinic");
    EXPECT_EQ(weekly.Titles[1], "Pasted lines");
    EXPECT_EQ(weekly.GraphScale, 1);
}

TEST_F(FrameReportFormat, DefaultReplacesTheFactoryFormatsAndShowsThem) {
    // Calling it twice still leaves four formats, so the second call adds no duplicates, and the
    // selection stays on "Weekly".
    frame->AddDefaultFormats();
    frame->AddDefaultFormats();
    EXPECT_EQ(ListTexts(), (QStringList{"Complete Report", "Weekly", "Summary Report", "Standard Report"}));
    EXPECT_EQ(Names()->currentItem()->text(), "Weekly");
}
