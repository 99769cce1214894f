// The colours, comments, internet-options and export frames of the settings dialog on the offscreen platform,
// on settings files each test makes, localised with the shipped language library; the colour dialog and the
// message boxes answered through their seams.
#include "ui/settings/FrameEditComments.h"
#include "ui/settings/FrameExport.h"
#include "ui/settings/FrameInternetOptions.h"
#include "ui/settings/FrameSelectColors.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/text/DateTime.h"
#include "graphs/TimeGraphView.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/RadioGroup.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"
#include "platform/canvas/Color.h"

#include "support/FormInput.h"
#include "support/QtApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using quelvin::TConfigFile;
using quelvin::TExportOptions;
using quelvin::TGraphColors;
using testsupport::readBytes;

// Three passes of the event loop let queued paints, layouts and slot calls run before the test
// looks at the widgets.
void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Press and release are sent straight to the target, whatever has focus. The loop then runs so
// that any queued reaction lands.
void Key(QWidget* target, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
    Settle();
}

// The point is given in the target's own coordinates and mapped to the screen for the event. The
// release reports no buttons held, as a real release does.
void Click(QWidget* target, QPoint at) {
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    Settle();
}

using testsupport::Child;

// A settings file with profile "Clinic" selected, the language library, and every message box recorded.
class FrameTest : public testsupport::QtAppFirst, public ::testing::Test {
protected:
    void SetUp() override {
        // The library must load before any frame is localised, and the assertion ends the test
        // here if it does not.
        library = quelvin::LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        ASSERT_NE(library, nullptr);
        settingsFile = dir.file("quelcfg32.ini");
        config.Open(settingsFile);
        // With "Clinic" selected, an empty profile name in later calls refers to that profile.
        ASSERT_TRUE(config.SelectConfig("Clinic"));
        // Every box is recorded and answered with 1 without showing anything, so tests can count
        // the messages and read their kind and text.
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& request) {
            messages.push_back(request);
            return 1;
        });
    }
    // The responder captures this object, so it is cleared before the object goes.
    void TearDown() override { quelvin::SetMessageResponder({}); }

    // Text of the library, as the program shows it.
    QString LibraryText(int number) { return quelvin::FromCp1252(library->GetString(number)); }

    testsupport::TempDir dir;
    std::unique_ptr<quelvin::TResourceDLL> library;
    std::string settingsFile;
    TConfigFile config;
    std::vector<quelvin::MessageRequest> messages;
};

// --- colours ---------------------------------------------------------------------------------------------

class ColorsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        frame = std::make_unique<quelvin::TFrameSelectColors>();
        quelvin::LocalizeFrame(*library, frame.get());
        frame->resize(640, 320);
        frame->show();
        Settle();
        // Replaces the colour picker. It records the colour it was offered and answers with
        // answer, where an empty answer means the user cancelled.
        frame->ColorDialog = [this](QWidget*, const QColor& initial) {
            offered.push_back(initial);
            return answer;
        };
    }

    QToolButton* Button(const char* name) { return Child<QToolButton>(frame.get(), name); }

    std::unique_ptr<quelvin::TFrameSelectColors> frame;
    std::optional<QColor> answer;
    std::vector<QColor> offered;
};

TEST_F(ColorsTest, SampleIsTheDayOfSixReadingsWithTheWhiteCoatHour) {
    // The frame builds this sample graph on its own. It has six readings: the first at 10:00 on 1
    // April 2000 with 180/100 and a rate of 92, and the last at 06:00 the next day. The white-coat
    // hour is on.
    const quelvin::TTimeGraph& graph = frame->BPGraph()->Graph();
    EXPECT_TRUE(frame->LineGraph());
    ASSERT_EQ(graph.ReadingCount(), 6);
    EXPECT_NEAR(graph.get_prs_time(0), quelvin::EncodeDate(2000, 4, 1) + quelvin::EncodeTime(10, 0, 0, 0),
                1e-9);
    EXPECT_EQ(graph.get_sys(0), 180);
    EXPECT_EQ(graph.get_dia(0), 100);
    EXPECT_EQ(graph.get_hrt(0), 92);
    EXPECT_NEAR(graph.get_prs_time(5), quelvin::EncodeDate(2000, 4, 2) + quelvin::EncodeTime(6, 0, 0, 0),
                1e-9);
    EXPECT_TRUE(graph.WhiteCoat);

    // The first hour is painted in the white-coat colour, the rest of the morning not.
    const QImage& picture = frame->BPGraph()->Picture();
    // Entry 22 of the colour table is the white-coat period, the entry that btWhiteCoatPeriodColor
    // sets further down. The picture spans 24 hours, so a twenty-fourth of its width is one hour.
    ASSERT_FALSE(picture.isNull());
    const QColor whiteCoat = quelvin::ToQColor(quelvin::DefaultGraphColors[22]);
    const int hourWidth = picture.width() / 24;
    auto countIn = [&](int x0, int x1) {
        int count = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < picture.height(); ++y)
                if (picture.pixelColor(x, y) == whiteCoat) ++count;
        return count;
    };
    // Inside the first hour, kept one pixel in from each edge so that rounding at the boundary
    // cannot matter, the white-coat colour must cover in total more than half a column's height.
    EXPECT_GT(countIn(1, hourWidth - 1), picture.height() / 2);
    // From two pixels past the first hour to the end of the second hour, no pixel may have that
    // colour.
    EXPECT_EQ(countIn(hourWidth + 2, 2 * hourWidth), 0);
}

TEST_F(ColorsTest, NewSystolicColourSetsSystolicAndDiastolicAndSwitchesToLines) {
    // The graph is switched to bars first, so that the switch back to lines can be seen.
    frame->SetLineGraph(false);
    answer = QColor(0x5F, 0x99, 0xDB);
    Button("btSysColor")->click();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], quelvin::ToQColor(quelvin::DefaultGraphColors[0]));
    const TGraphColors colors = frame->GetColors();
    // QColor(0x5F, 0x99, 0xDB) becomes 0xDB995F = 14391647, because the stored colour keeps red in
    // the low byte and blue in the high byte.
    EXPECT_EQ(colors[0], 14391647);
    EXPECT_EQ(colors[3], 14391647);
    TGraphColors expected = quelvin::DefaultGraphColors;
    // Entries 3 to 5 mirror entries 0 to 2 and have no buttons of their own, so the systolic
    // button writes both entry 0 and entry 3.
    expected[0] = expected[3] = 14391647;
    EXPECT_EQ(colors, expected);
    // The sample graph takes the same table at once, not only the frame's stored copy.
    EXPECT_EQ(frame->BPGraph()->Graph().Colors, expected);
    EXPECT_TRUE(frame->LineGraph());
    EXPECT_EQ(quelvin::TFrameSelectColors::ButtonColor(Button("btSysColor")), 14391647);

    // Each table row: its entries, and only those, take the colour.
    struct Row {
        const char* button;
        std::vector<std::size_t> entries;
    };
    const std::vector<Row> rows = {
        {"btAboveSysColor", {1, 4}},      {"btBelowSysColor", {2, 5}},   {"btHrtColor", {6}},
        {"btThreshColor", {7}},           {"btBarColor", {8}},           {"btGridColor", {9}},
        {"btSysAvgColor", {10}},          {"btDiaAvgColor", {11}},       {"btHrtAvgColor", {12}},
        {"btMAPAvgColor", {13}},          {"btPPAvgColor", {14}},        {"btPRPAvgColor", {15}},
        {"btTableBarForeColor", {16}},    {"btTableBarBackColor", {17}}, {"btTableSysForeColor", {18}},
        {"btTableSysBackColor", {19}},    {"btTableDiaForeColor", {20}}, {"btTableDiaBackColor", {21}},
        {"btWhiteCoatPeriodColor", {22}}, {"btSleepPeriodColor", {23}},
    };
    // Each button gets its own value, counting up from 1, and expected keeps all earlier changes.
    // A button that wrote another entry, or undid an earlier one, would therefore show up.
    int value = 1;
    for (const Row& row : rows) {
        answer = quelvin::ToQColor(value);
        Button(row.button)->click();
        for (std::size_t entry : row.entries) expected[entry] = value;
        EXPECT_EQ(frame->GetColors(), expected) << row.button;
        ++value;
    }
}

TEST_F(ColorsTest, SampleClickTogglesLineAndBarAndBarColourSwitchesToBars) {
    const TGraphColors before = frame->GetColors();
    QWidget* sample = frame->BPGraph();
    // A click in the middle of the sample flips between lines and bars. Two clicks come back to
    // lines and leave every colour as it was.
    Click(sample, sample->rect().center());
    EXPECT_FALSE(frame->LineGraph());
    Click(sample, sample->rect().center());
    EXPECT_TRUE(frame->LineGraph());
    EXPECT_EQ(frame->GetColors(), before);
    EXPECT_EQ(frame->BPGraph()->Graph().Colors, before);

    answer = QColor(10, 20, 30);
    Button("btBarColor")->click();
    // Picking the bar colour switches the sample to bars, where that colour is drawn.
    EXPECT_FALSE(frame->LineGraph());
    EXPECT_EQ(frame->BPGraph()->Graph().Colors[8], quelvin::FromQColor(QColor(10, 20, 30)));
}

TEST_F(ColorsTest, CancelInThePickerChangesNothing) {
    frame->SetLineGraph(false);
    // An empty answer is a cancelled picker.
    answer.reset();
    for (const char* name : {"btSysColor", "btBarColor", "btTableDiaBackColor", "btSleepPeriodColor"})
        Button(name)->click();
    // Each of the four buttons still opened the picker once.
    EXPECT_EQ(offered.size(), 4u);
    EXPECT_EQ(frame->GetColors(), quelvin::DefaultGraphColors);
    EXPECT_EQ(quelvin::TFrameSelectColors::ButtonColor(Button("btSysColor")), quelvin::DefaultGraphColors[0]);
    // The graph type stays bars, so a cancelled pick of the systolic colour does not switch to
    // lines.
    EXPECT_FALSE(frame->LineGraph());
}

TEST_F(ColorsTest, SetColorsTakesTheRecordAndDefaultsPutTheTableBack) {
    TGraphColors stored{};
    // Entry i holds 1000 + i, so each value tells which entry it came from.
    for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<quelvin::TColor>(1000 + i);
    frame->SetColors(stored);
    TGraphColors expected = stored;
    // SetColors overwrites entries 3 to 5 with copies of entries 0 to 2, whatever the record held
    // there.
    expected[3] = stored[0];
    expected[4] = stored[1];
    expected[5] = stored[2];
    EXPECT_EQ(frame->GetColors(), expected);
    // Entry 15, shown on btPRPAvgColor, is 1015.
    EXPECT_EQ(quelvin::TFrameSelectColors::ButtonColor(Button("btPRPAvgColor")), 1015);

    frame->SetLineGraph(false);
    // Defaults restore the whole table on both the frame and the sample, and the sample keeps its
    // six readings.
    frame->SetDefaultColors();
    EXPECT_EQ(frame->GetColors(), quelvin::DefaultGraphColors);
    EXPECT_EQ(frame->BPGraph()->Graph().Colors, quelvin::DefaultGraphColors);
    EXPECT_EQ(frame->BPGraph()->Graph().ReadingCount(), 6);
}

// --- comments --------------------------------------------------------------------------------------------

class CommentsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        frame = std::make_unique<quelvin::TFrameEditComments>();
        quelvin::LocalizeFrame(*library, frame.get());
        // The blank-comment name comes from library text 207. It must be set before any edit that
        // leaves a name blank.
        frame->SetBlankCommentName(LibraryText(207));
        frame->resize(400, 300);
        frame->show();
        Settle();
    }

    QListWidget* List() { return frame->lbComments(); }
    // The library's own list of comments, read under the name lbComments.
    QStringList LibraryComments() { return quelvin::GetLinesQ(*library, "lbComments"); }
    // The in-place editor that is open, with the text typed over its own, committed with Enter or left with
    // Escape.
    void TypeIntoEditor(const QString& text, int endKey = Qt::Key_Return) {
        // The in-place editor is looked for as a line edit under the list's viewport.
        auto* editor = List()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "no in-place editor open";
        editor->setText(text);
        // The key goes to the editor itself: Enter commits the edit and Escape ends it.
        Key(editor, endKey);
    }
    void SelectRow(int row) { List()->setCurrentRow(row); }

    std::unique_ptr<quelvin::TFrameEditComments> frame;
};

TEST_F(CommentsTest, StoredListReplacesTheLibrarysAndAnEmptyOneKeepsThem) {
    // The library has at least three comments, so a stored list of two cannot be mistaken for the
    // library's list.
    ASSERT_GE(LibraryComments().size(), 3);
    // An empty profile name loads the selected profile, "Clinic". It has no stored list yet, so
    // the library's list shows.
    frame->LoadComments(config, "");
    EXPECT_EQ(frame->Comments(), LibraryComments());

    config.SetComments("Clinic", {"After lunch", "Stairs"});
    config.SetComments("Other", {"Elsewhere"});
    frame->LoadComments(config, "");
    EXPECT_EQ(frame->Comments(), (QStringList{"After lunch", "Stairs"}));
    // A named profile loads its own list, whichever profile is selected.
    frame->LoadComments(config, "Other");
    EXPECT_EQ(frame->Comments(), (QStringList{"Elsewhere"}));
}

TEST_F(CommentsTest, SaveWritesTheItemsOfTheNamedProfile) {
    frame->LoadComments(config, "");
    frame->SaveComments(config, "");
    std::vector<std::string> stored;
    config.GetComments("Clinic", stored);
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(LibraryComments().size()));
    // Stored text is code page 1252 bytes, so it is converted before it is compared with the
    // library's text.
    EXPECT_EQ(quelvin::FromCp1252(stored[0]), LibraryComments()[0]);

    // Saving to "Other" and then loading that profile into a fresh frame brings back the same
    // items.
    frame->SaveComments(config, "Other");
    auto other = std::make_unique<quelvin::TFrameEditComments>();
    other->LoadComments(config, "Other");
    EXPECT_EQ(other->Comments(), LibraryComments());
}

TEST_F(CommentsTest, NewAppendsAnItemAndEditsIt) {
    frame->LoadComments(config, "");
    const int count = List()->count();
    Child<QPushButton>(frame.get(), "btNewComment")->click();
    Settle();
    ASSERT_EQ(List()->count(), count + 1);
    // The new item is placed last and made current, with its editor open.
    EXPECT_EQ(List()->currentRow(), count);
    TypeIntoEditor("  After lunch  ");
    // The typed text is stored trimmed.
    EXPECT_EQ(List()->item(count)->text(), "After lunch");

    // Left with Escape while blank, a new item takes the blank-comment name.
    Child<QPushButton>(frame.get(), "btNewComment")->click();
    Settle();
    TypeIntoEditor("", Qt::Key_Escape);
    EXPECT_EQ(List()->item(count + 1)->text(), LibraryText(207));
}

TEST_F(CommentsTest, EditedNamesFollowTheNameRule) {
    config.SetComments("Clinic", {"Sleeping", "Resting", "Working"});
    frame->LoadComments(config, "");
    const QString blank = LibraryText(207);
    struct Case {
        int row;
        QString typed;
        QString result;
    };
    // Each case edits one row of the list as the cases before it left that list. Row 1 left blank
    // takes the blank name. Row 2 left blank then clashes with row 1 and is numbered 1. Row 0
    // keeps its own text in a new case. Row 1 typed as row 0's text, in any case, gets " 1". Row 2
    // gets " 2", because "sleeping 1" matches row 1 regardless of case.
    const std::vector<Case> cases = {
        {1, "   ", blank},              // blanks take the blank-comment name
        {2, "  ", blank + " 1"},        // which is numbered when another item has it
        {0, "sleeping", "sleeping"},    // an item renamed to its own text in other case keeps it
        {1, "SLEEPING", "SLEEPING 1"},  // another item's text, whatever the case
        {2, "sleeping", "sleeping 2"},
    };
    for (const Case& c : cases) {
        SelectRow(c.row);
        // The edit button opens the editor on the selected row.
        Child<QPushButton>(frame.get(), "btEditComment")->click();
        Settle();
        TypeIntoEditor(c.typed);
        EXPECT_EQ(List()->item(c.row)->text(), c.result) << c.typed.toStdString();
    }
    EXPECT_EQ(frame->Comments(), (QStringList{"sleeping", "SLEEPING 1", "sleeping 2"}));
}

TEST_F(CommentsTest, DeleteSelectsTheItemBeforeAndDoubleClickDoesNotEdit) {
    config.SetComments("Clinic", {"A", "B", "C", "D"});
    frame->LoadComments(config, "");
    auto* deleteButton = Child<QPushButton>(frame.get(), "btDeleteComment");
    // Deleting row 2 selects row 1, the item before it. Deleting row 0, which has nothing before
    // it, selects the new row 0.
    SelectRow(2);
    deleteButton->click();
    EXPECT_EQ(frame->Comments(), (QStringList{"A", "B", "D"}));
    EXPECT_EQ(List()->currentRow(), 1);
    SelectRow(0);
    deleteButton->click();
    EXPECT_EQ(frame->Comments(), (QStringList{"B", "D"}));
    EXPECT_EQ(List()->currentRow(), 0);
    // With nothing selected, Delete changes nothing.
    List()->clearSelection();
    deleteButton->click();
    EXPECT_EQ(frame->Comments(), (QStringList{"B", "D"}));

    // The double-click handler is called directly, and it must leave no editor open.
    frame->lbCommentsDblClick();
    Settle();
    EXPECT_EQ(List()->viewport()->findChild<QLineEdit*>(), nullptr);
}

// --- internet options ------------------------------------------------------------------------------------

class InternetTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        frame = Make();
    }
    // Builds a fresh, localised frame, used to check what a reload shows.
    std::unique_ptr<quelvin::TFrameInternetOptions> Make() {
        auto made = std::make_unique<quelvin::TFrameInternetOptions>();
        quelvin::LocalizeFrame(*library, made.get());
        return made;
    }
    QLineEdit* Edit(QWidget* f, const char* name) { return Child<QLineEdit>(f, name); }

    std::unique_ptr<quelvin::TFrameInternetOptions> frame;
};

TEST_F(InternetTest, TwelveControlsRoundTrip) {
    frame->LoadSettings(config);
    QWidget* f = frame.get();
    Edit(f, "edSMTPServer")->setText("smtp.example.org");
    Edit(f, "edSMTPUserName")->setText("clinic");
    Edit(f, "edSMTPPassword")->setText("pa55word");
    Edit(f, "edSMTPFrom")->setText("abpm@example.org");
    // The recipients are typed with spaces and an empty line.
    Child<QPlainTextEdit>(f, "memoSMTPTo")->setPlainText(" a@x \n\nb@y");
    Edit(f, "edSMTPSubject")->setText("Study");
    Edit(f, "edSMTPMessage")->setText("Attached");
    Edit(f, "edEncryptionKey")->setText("own key 1");
    Child<QCheckBox>(f, "cbIncludeKey")->setChecked(false);
    Child<QCheckBox>(f, "cbSMTPAuthorize")->setChecked(true);
    Child<QCheckBox>(f, "cbSMTPAuthorizeWithoutTLS")->setChecked(true);
    Child<quelvin::TRadioGroup>(f, "rgInternetConnection")->setItemIndex(1);
    QString message;
    // Validate comes first, because SaveSettings throws when the values would not pass, as later
    // tests show.
    ASSERT_TRUE(frame->Validate(message));
    frame->SaveSettings(config);

    EXPECT_EQ(config.GetSMTPServer(), "smtp.example.org");
    EXPECT_EQ(config.GetSMTPUserName(), "clinic");
    EXPECT_EQ(config.GetSMTPPassword(), "pa55word");
    EXPECT_EQ(config.GetSMTPFrom(), "abpm@example.org");
    // The lines are joined trimmed, and the empty line is dropped.
    EXPECT_EQ(config.GetSMTPTo(), "a@x;b@y");
    EXPECT_EQ(config.GetSMTPSubject(), "Study");
    EXPECT_EQ(config.GetSMTPMessage(), "Attached");
    EXPECT_EQ(config.GetEncryptionKey(), "own key 1");
    EXPECT_FALSE(config.GetIncludeKey());
    EXPECT_TRUE(config.GetSMTPAuthorize());
    EXPECT_TRUE(config.GetSMTPAuthorizeWithoutTLS());
    EXPECT_EQ(config.GetInternetConnection(), 1);
    // The password is not kept as plain text under its key.
    EXPECT_EQ(config.get_str("SMTP Password", "").find("pa55word"), std::string::npos);

    auto again = Make();
    again->LoadSettings(config);
    QWidget* g = again.get();
    EXPECT_EQ(Edit(g, "edSMTPServer")->text(), "smtp.example.org");
    EXPECT_EQ(Edit(g, "edSMTPUserName")->text(), "clinic");
    EXPECT_EQ(Edit(g, "edSMTPPassword")->text(), "pa55word");
    EXPECT_EQ(Edit(g, "edSMTPFrom")->text(), "abpm@example.org");
    // The recipients load back one per line.
    EXPECT_EQ(Child<QPlainTextEdit>(g, "memoSMTPTo")->toPlainText(), "a@x\nb@y");
    EXPECT_EQ(Edit(g, "edSMTPSubject")->text(), "Study");
    EXPECT_EQ(Edit(g, "edSMTPMessage")->text(), "Attached");
    EXPECT_EQ(Edit(g, "edEncryptionKey")->text(), "own key 1");
    EXPECT_FALSE(Child<QCheckBox>(g, "cbIncludeKey")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(g, "cbSMTPAuthorize")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(g, "cbSMTPAuthorizeWithoutTLS")->isChecked());
    EXPECT_EQ(Child<quelvin::TRadioGroup>(g, "rgInternetConnection")->itemIndex(), 1);
    // The password and the key are masked in both fields.
    EXPECT_EQ(Edit(g, "edSMTPPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit(g, "edEncryptionKey")->echoMode(), QLineEdit::Password);
    // No message box came up anywhere in the round trip.
    EXPECT_TRUE(messages.empty());
}

// The log-in without encryption: off in a fresh file, open to change only with a log-in. The note on copies
// that carry their own key shows exactly while "Include key" is on, in the library's words.
TEST_F(InternetTest, LogInWithoutEncryptionAndTheIncludeKeyNote) {
    frame->LoadSettings(config);
    QCheckBox* authorize = Child<QCheckBox>(frame.get(), "cbSMTPAuthorize");
    QCheckBox* withoutTls = Child<QCheckBox>(frame.get(), "cbSMTPAuthorizeWithoutTLS");
    QCheckBox* includeKey = Child<QCheckBox>(frame.get(), "cbIncludeKey");
    QLabel* note = Child<QLabel>(frame.get(), "lblIncludeKeyNote");
    // In a fresh file the log-in is off. The option without encryption is off and stays disabled
    // until the log-in box is checked.
    EXPECT_FALSE(authorize->isChecked());
    EXPECT_FALSE(withoutTls->isChecked());
    EXPECT_FALSE(withoutTls->isEnabled());
    EXPECT_EQ(withoutTls->text(), quelvin::GetLineQ(*library, "cbSMTPAuthorizeWithoutTLS", 0));
    EXPECT_FALSE(withoutTls->text().isEmpty());
    authorize->setChecked(true);
    EXPECT_TRUE(withoutTls->isEnabled());

    // "Include Key" is on in a fresh file: the note says so.
    EXPECT_TRUE(includeKey->isChecked());
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), quelvin::GetLineQ(*library, "lblIncludeKeyNote", 0));
    EXPECT_TRUE(note->text().contains("Include key"));
    includeKey->setChecked(false);
    // Unchecking "Include key" hides the note at once.
    EXPECT_TRUE(note->isHidden());
    frame->SaveSettings(config);
    // The option was enabled but left unchecked, so it saves as off.
    EXPECT_FALSE(config.GetSMTPAuthorizeWithoutTLS());
    auto again = Make();
    again->LoadSettings(config);
    EXPECT_TRUE(Child<QLabel>(again.get(), "lblIncludeKeyNote")->isHidden());
    // After a reload the option is enabled, because the log-in was saved as on. The note stays
    // hidden because "Include key" was saved as off.
    EXPECT_TRUE(Child<QCheckBox>(again.get(), "cbSMTPAuthorizeWithoutTLS")->isEnabled());
}

TEST_F(InternetTest, StoredRecipientsLoadAsLines) {
    // A stored list with an empty middle piece and a trailing semicolon.
    config.SetSMTPTo(" a@x ; ; b@y;");
    frame->LoadSettings(config);
    // The empty middle piece shows as an empty line, and the trailing piece is gone.
    EXPECT_EQ(Child<QPlainTextEdit>(frame.get(), "memoSMTPTo")->toPlainText(), "a@x\n\nb@y");
    frame->SaveSettings(config);
    // Saving drops the empty line.
    EXPECT_EQ(config.GetSMTPTo(), "a@x;b@y");
}

TEST_F(InternetTest, UnreadableProtectedValuesShowEmptyFieldsAndOneMessageWithoutTheValue) {
    // A value that cannot be read as a stored protected value.
    const std::string damaged = "#not-a-stored-value#";
    config.set_str("SMTP Password", damaged);
    config.set_str("Encryption Key", damaged);
    frame->LoadSettings(config);
    EXPECT_TRUE(Edit(frame.get(), "edSMTPPassword")->text().isEmpty());
    EXPECT_TRUE(Edit(frame.get(), "edEncryptionKey")->text().isEmpty());
    // A single warning names both keys and leaves out the stored text.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Kind, quelvin::MessageKind::Warning);
    EXPECT_TRUE(messages[0].Text.contains("\"SMTP Password\""));
    EXPECT_TRUE(messages[0].Text.contains("\"Encryption Key\""));
    EXPECT_FALSE(messages[0].Text.contains(QString::fromStdString(damaged)));

    // The key must be entered again before OK saves anything.
    QString warning;
    // With the key unreadable the frame refuses: Validate fails with a warning, SaveSettings
    // throws, and the file's bytes stay as they were.
    EXPECT_FALSE(frame->Validate(warning));
    EXPECT_FALSE(warning.isEmpty());
    const std::string before = readBytes(settingsFile);
    EXPECT_THROW(frame->SaveSettings(config), quelvin::Exception);
    EXPECT_EQ(readBytes(settingsFile), before);

    messages.clear();
    // With both values cleared, a new frame loads them without any message.
    config.set_str("Encryption Key", "");
    config.SetSMTPPassword("");
    auto only = Make();
    only->LoadSettings(config);
    EXPECT_TRUE(messages.empty());
}

TEST_F(InternetTest, ClearingAnOwnKeyIsRefusedAndNothingIsSaved) {
    // The profile gets its own key, not the default one.
    ASSERT_TRUE(config.SetEncryptionKey("own key 2"));
    frame->LoadSettings(config);
    // Clearing the field while an own key is stored is refused. The server change made alongside
    // it is not saved either.
    Edit(frame.get(), "edEncryptionKey")->clear();
    Edit(frame.get(), "edSMTPServer")->setText("changed");
    QString warning;
    EXPECT_FALSE(frame->Validate(warning));
    // The warning does not repeat the stored key's text.
    EXPECT_EQ(warning.toStdString().find("own key"), std::string::npos);
    const std::string before = readBytes(settingsFile);
    EXPECT_THROW(frame->SaveSettings(config), quelvin::Exception);
    EXPECT_EQ(readBytes(settingsFile), before);
}

// Every text the frame's widgets show, hints included.
QStringList ShownTexts(QWidget* root) {
    QStringList texts;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        texts << widget->toolTip() << widget->windowTitle();
        // displayText is what the field shows, which is masked in password mode, rather than the
        // field's value.
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            texts << edit->displayText() << edit->placeholderText();
        if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) texts << memo->toPlainText();
        if (auto* group = qobject_cast<QGroupBox*>(widget)) texts << group->title();
    }
    return texts;
}

TEST_F(InternetTest, NeitherTheDefaultKeyNorAStoredKeyIsShown) {
    const QString defaultKey = QString::fromStdString(std::string(quelvin::DefaultExchangeKey()));
    frame->LoadSettings(config);
    // With the default key in use the field is empty, and no shown text contains that key.
    EXPECT_TRUE(Edit(frame.get(), "edEncryptionKey")->text().isEmpty());
    for (const QString& text : ShownTexts(frame.get()))
        EXPECT_FALSE(text.contains(defaultKey)) << text.toStdString();
    EXPECT_EQ(Child<QLabel>(frame.get(), "lblDefaultKeyNote")->text(),
              quelvin::GetLineQ(*library, "lblDefaultKeyNote", 0));

    // Saving with the field left empty keeps the default in use.
    QString warning;
    EXPECT_TRUE(frame->Validate(warning));
    frame->SaveSettings(config);
    EXPECT_TRUE(config.EncryptionKeyIsDefault());

    ASSERT_TRUE(config.SetEncryptionKey("stored secret"));
    auto stored = Make();
    stored->LoadSettings(config);
    // A stored own key appears in no shown text either, hints included.
    for (const QString& text : ShownTexts(stored.get()))
        EXPECT_FALSE(text.contains("stored secret")) << text.toStdString();

    // No text of the language library names the default key.
    std::ifstream source(std::string(SOURCE_DIR) + "/resources/lang/en/uitext.txt", std::ios::binary);
    std::stringstream whole;
    whole << source.rdbuf();
    // An empty read fails here, so the search below cannot pass on a missing file.
    ASSERT_FALSE(whole.str().empty());
    EXPECT_EQ(whole.str().find(quelvin::DefaultExchangeKey()), std::string::npos);
}

// --- export ----------------------------------------------------------------------------------------------

class ExportTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        frame = std::make_unique<quelvin::TFrameExport>();
        quelvin::LocalizeFrame(*library, frame.get());
    }
    // Checkboxes and the delimiter radio buttons are both reached as abstract buttons.
    QAbstractButton* Box(const char* name) { return Child<QAbstractButton>(frame.get(), name); }
    TExportOptions Stored() {
        TExportOptions options;
        config.GetExportOptions(options);
        return options;
    }

    std::unique_ptr<quelvin::TFrameExport> frame;
};

using FlagField = bool TExportOptions::*;
// Ties each checkbox to its field in the export options and to its settings key, so one loop can
// check the widget, the raw key and the parsed options.
struct FlagControl {
    const char* box;
    FlagField field;
    const char* key;
};
const std::array<FlagControl, 10> kFlags = {{
    {"cbAllEditedBPs", &TExportOptions::AllEdited, "Export All Edited"},
    {"cbAwakeEditedBPs", &TExportOptions::AwakeEdited, "Export Awake Edited"},
    {"cbAsleepEditedBPs", &TExportOptions::AsleepEdited, "Export Asleep Edited"},
    {"cbAllOmittedBPs", &TExportOptions::AllOmitted, "Export All Omitted"},
    {"cbAwakeOmittedBPs", &TExportOptions::AwakeOmitted, "Export Awake Omitted"},
    {"cbAsleepOmittedBPs", &TExportOptions::AsleepOmitted, "Export Asleep Omitted"},
    {"cbAMUConfig", &TExportOptions::AMUConfig, "Export AMU Config"},
    {"cbStatistics", &TExportOptions::Statistics, "Export Statistics"},
    {"cbDemographics", &TExportOptions::Demographics, "Export Demographics"},
    {"cbGDTSummary", &TExportOptions::GDTSummary, "Export GDT Summary"},
}};

TEST_F(ExportTest, EachControlToItsKeyAndBack) {
    for (const FlagControl& flag : kFlags) {
        // Each flag is stored as true and then as false. The box must show the stored value on
        // load. Saving after inverting the box must write the inverse both to the key and to the
        // options read back.
        for (const bool value : {true, false}) {
            config.set_bool(flag.key, value);
            frame->LoadSettings(config);
            EXPECT_EQ(Box(flag.box)->isChecked(), value) << flag.box;
            Box(flag.box)->setChecked(!value);
            frame->SaveSettings(config);
            EXPECT_EQ(config.get_bool(flag.key, value), !value) << flag.key;
            EXPECT_EQ(Stored().*flag.field, !value) << flag.key;
        }
    }
    struct Delimiter {
        const char* button;
        int code;
    };
    for (const Delimiter& d : {Delimiter{"cbTabDelimited", 9}, Delimiter{"cbSpaceDelimited", 32},
                               Delimiter{"cbCommaDelimited", 44}}) {
        // The stored code checks its own button and no other.
        config.set_int("Export Delimiter", d.code);
        frame->LoadSettings(config);
        for (const char* name : {"cbTabDelimited", "cbSpaceDelimited", "cbCommaDelimited"})
            EXPECT_EQ(Box(name)->isChecked(), std::string(name) == d.button) << d.code << " " << name;
        // The stored value is zeroed before saving, so the saved code must come from the checked
        // button.
        config.set_int("Export Delimiter", 0);
        frame->SaveSettings(config);
        EXPECT_EQ(config.get_int("Export Delimiter", 0), d.code);
    }
    for (const char* key : {"Export String Enclosure", "Export Number Enclosure"}) {
        const char* box =
            std::string(key) == "Export String Enclosure" ? "cbQuotedStrings" : "cbQuotedNumbers";
        // Enclosure 39 loads as checked and saves back as 34. Unchecked, the enclosure saves as 0
        // and reloads unchecked.
        config.set_int(key, 39);
        frame->LoadSettings(config);
        EXPECT_TRUE(Box(box)->isChecked()) << key;
        frame->SaveSettings(config);
        EXPECT_EQ(config.get_int(key, 0), 34) << key;
        Box(box)->setChecked(false);
        frame->SaveSettings(config);
        EXPECT_EQ(config.get_int(key, -1), 0) << key;
        frame->LoadSettings(config);
        EXPECT_FALSE(Box(box)->isChecked()) << key;
    }
}

TEST_F(ExportTest, LoadShowsTheTextExportTab) {
    auto* tabs = Child<QTabWidget>(frame.get(), "PageControl1");
    tabs->setCurrentWidget(Child<QWidget>(frame.get(), "tabExportGDT"));
    // Loading switches the tabs to the text-export page, whichever page was current.
    frame->LoadSettings(config);
    EXPECT_EQ(tabs->currentWidget()->objectName(), "tabExportAscii");
}

TEST_F(ExportTest, DefaultsCheckTenBoxesClearQuotesAndCheckTab) {
    // Everything is first set away from the defaults: comma delimiter, both enclosures on and
    // every flag off.
    config.set_int("Export Delimiter", 44);
    config.set_int("Export String Enclosure", 34);
    config.set_int("Export Number Enclosure", 34);
    for (const FlagControl& flag : kFlags) config.set_bool(flag.key, false);
    frame->LoadSettings(config);
    frame->SetDefaults();
    for (const FlagControl& flag : kFlags) EXPECT_TRUE(Box(flag.box)->isChecked()) << flag.box;
    EXPECT_FALSE(Box("cbQuotedStrings")->isChecked());
    EXPECT_FALSE(Box("cbQuotedNumbers")->isChecked());
    EXPECT_TRUE(Box("cbTabDelimited")->isChecked());
    EXPECT_FALSE(Box("cbCommaDelimited")->isChecked());
    frame->SaveSettings(config);
    // The checked tab button saves as 9.
    EXPECT_EQ(Stored().Delimiter, 9);
}

TEST_F(ExportTest, UnknownDelimiterChecksNoButtonAndIsKeptAndZeroBecomesTab) {
    // Comma is loaded first, so loading 59 after it must also clear the comma button rather than
    // leave it set from the earlier load.
    config.set_int("Export Delimiter", 44);
    frame->LoadSettings(config);
    config.set_int("Export Delimiter", 59);
    frame->LoadSettings(config);
    for (const char* name : {"cbTabDelimited", "cbSpaceDelimited", "cbCommaDelimited"})
        EXPECT_FALSE(Box(name)->isChecked()) << name;
    frame->SaveSettings(config);
    // With no button checked, the loaded 59 is kept on save.
    EXPECT_EQ(config.get_int("Export Delimiter", 0), 59);

    config.set_int("Export Delimiter", 0);
    frame->LoadSettings(config);
    frame->SaveSettings(config);
    // A loaded 0 with no button checked is saved as 9.
    EXPECT_EQ(config.get_int("Export Delimiter", 0), 9);
}

// --- the language library --------------------------------------------------------------------------------

TEST_F(FrameTest, LibraryListsOfTheFrames) {
    // The connection kinds in the order of the stored index.
    quelvin::TFrameInternetOptions internet;
    quelvin::LocalizeFrame(*library, &internet);
    // The stored connection index is the item position: 0 for network and 1 for dial-up.
    const QStringList kinds = Child<quelvin::TRadioGroup>(&internet, "rgInternetConnection")->items();
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_TRUE(kinds[0].contains("Network", Qt::CaseInsensitive));
    EXPECT_TRUE(kinds[1].contains("Dial-up", Qt::CaseInsensitive));

    // Every colour button has its label, localised.
    quelvin::TFrameSelectColors colors;
    quelvin::LocalizeFrame(*library, &colors);
    for (std::size_t i = 0; i < quelvin::GraphColorCount; ++i) {
        QToolButton* button = colors.ButtonFor(i);
        // Entries 3 to 5 mirror entries 0 to 2 and have no button.
        if (i >= 3 && i <= 5) {
            EXPECT_EQ(button, nullptr);
            continue;
        }
        ASSERT_NE(button, nullptr) << i;
        // Each button's label is named "lbl" plus the button's name after its first two
        // characters, so btSysColor pairs with lblSysColor. The label must show the library's
        // non-empty line.
        const QString label = "lbl" + button->objectName().mid(2);
        EXPECT_FALSE(quelvin::GetLineQ(*library, label.toStdString(), 0).isEmpty()) << label.toStdString();
        EXPECT_EQ(Child<QLabel>(&colors, label.toLatin1().constData())->text(),
                  quelvin::GetLineQ(*library, label.toStdString(), 0));
    }
    // Text 207 names a blank comment.
    EXPECT_FALSE(LibraryText(207).trimmed().isEmpty());
}

}  // namespace
