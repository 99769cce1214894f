// The localiser over a small form made here, against the test language library.
#include "platform/Localizer.h"
#include "platform/Panel.h"
#include "platform/RadioGroup.h"
#include "platform/ResourceLoader.h"

#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

using namespace quelvin;

namespace {

// The parent owns the widget. The object name is what the lookup keys on, and the optional "kind"
// property carries the kind the rules look at (as with "TImage" and "TFrame").
template <class W>
W* Make(QWidget* parent, const char* name, const char* kind = nullptr) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (kind != nullptr) w->setProperty("kind", QString::fromLatin1(kind));
    return w;
}

// A form with one component of each kind the table below looks at.
struct TestForm : testsupport::QtAppFirst {
    // Each component gets design-time text, so the tests can tell text that was replaced from text
    // that was kept.
    TestForm() {
        dll = LoadResourceDLL(std::string(TEST_LANG_DIR) + "/lang-good/uitext.dll");
        form.setObjectName("frmTest");
        form.setWindowTitle("design");
        // Both "btOK_First" and "btOK_Second" are expected to get the caption "OK", the same one
        // the frame's plain "btOK" gets.
        ok = Make<QPushButton>(&form, "btOK_First");
        ok->setText("design");
        ok->setToolTip("Saves");
        other = Make<QPushButton>(&form, "btOK_Second");
        label = Make<QLabel>(&form, "lblTitle");
        label->setText("<b>design</b>");
        // A label with no resource: its text and hint must survive untouched.
        plainLabel = Make<QLabel>(&form, "lblNoResource");
        plainLabel->setText("keeps");
        plainLabel->setToolTip("keeps hint");
        // Its resource has only a caption, so the items "a" and "b" are expected to be cleared.
        one = new TRadioGroup(&form);
        one->setObjectName("rgOne");
        one->setTitle("design");
        one->setItems({"a", "b"});
        // The second argument is true and the kind is TLMDCheckGroup; it is expected to get the
        // title "Mode" and the items "Fast" and "Slow".
        mode = new TRadioGroup(&form, true);
        mode->setObjectName("rgMode");
        mode->setProperty("kind", "TLMDCheckGroup");
        // Without a resource, the title is expected to stay but the item "x" to go.
        missingGroup = new TRadioGroup(&form);
        missingGroup->setObjectName("rgAbsent");
        missingGroup->setTitle("kept title");
        missingGroup->setItems({"x"});
        grid = Make<QTableWidget>(&form, "gridX");
        grid->setColumnCount(4);
        grid->setRowCount(2);
        grid->setProperty("tag", 2);
        // The stale items are expected to be removed when there is no resource, while cbUnits is
        // filled with two items.
        combo = Make<QComboBox>(&form, "cbMissing");
        combo->addItems({"stale", "items"});
        units = Make<QComboBox>(&form, "cbUnits");
        list = Make<QListWidget>(&form, "lstAbsent");
        list->addItem("stale");
        memo = Make<QPlainTextEdit>(&form, "mmNotes");
        edit = Make<QLineEdit>(&form, "edName");
        check = Make<QCheckBox>(&form, "chkShow");
        panel = new TPanel(&form);
        panel->setObjectName("pnlStatus");
        tabs = Make<QTabWidget>(&form, "pcPages");
        page = new QWidget();
        page->setObjectName("tsPage");
        tabs->addTab(page, "design");
        header = new QHeaderView(Qt::Horizontal, &form);
        header->setObjectName("hdrTop");
        // The model has two columns, and the header owns it; the resource is expected to name them
        // "A" and "B".
        header->setModel(new QStandardItemModel(0, 2, header));
        tree = Make<QTreeWidget>(&form, "lvList");
        tree->setColumnCount(1);
        bar = Make<QToolBar>(&form, "sbMain");
        exitItem = new QAction(&form);
        exitItem->setObjectName("sbtExit");
        // LoadFormGlyphs finds the glyph through this property. The action below sets its own
        // icon, yet is expected to end with a null icon, unlike imgNone, which keeps its picture.
        exitItem->setProperty("glyphName", "sbtExit");
        bar->addAction(exitItem);
        noGlyph = new QAction(&form);
        noGlyph->setObjectName("sbtNoPicture");
        noGlyph->setProperty("glyphName", "sbtNoPicture");
        noGlyph->setIcon(QIcon(QPixmap(4, 4)));
        bar->addAction(noGlyph);
        menu = new QMenu(&form);
        menu->setObjectName("miFile");
        image = Make<QLabel>(&form, "imgLogo", "TImage");
        otherImage = Make<QLabel>(&form, "imgNone", "TImage");
        otherImage->setPixmap(QPixmap(3, 3));
        frame = Make<QWidget>(&form, "frmInner", "TFrame");
        // LocalizeForm must not reach this button inside the frame; only LocalizeFrame does.
        inFrame = Make<QPushButton>(frame, "btOK");
        inFrame->setText("frame's own");
    }

    std::unique_ptr<TResourceDLL> dll;
    QDialog form;
    QPushButton *ok, *other, *inFrame;
    QLabel *label, *plainLabel, *image, *otherImage;
    TRadioGroup *one, *mode, *missingGroup;
    QTableWidget* grid;
    QComboBox *combo, *units;
    QListWidget* list;
    QPlainTextEdit* memo;
    QLineEdit* edit;
    QCheckBox* check;
    TPanel* panel;
    QTabWidget* tabs;
    QWidget* page;
    QHeaderView* header;
    QTreeWidget* tree;
    QToolBar* bar;
    QAction *exitItem, *noGlyph;
    QMenu* menu;
    QWidget* frame;
};

// Gives "-" where no header item exists, so a missing item can be told from one with empty text; 4
// columns are expected to give Time, SYS, DIA and "".
QStringList Headers(QTableWidget* grid, Qt::Orientation o) {
    QStringList out;
    const int n = o == Qt::Horizontal ? grid->columnCount() : grid->rowCount();
    for (int i = 0; i < n; ++i) {
        QTableWidgetItem* item =
            o == Qt::Horizontal ? grid->horizontalHeaderItem(i) : grid->verticalHeaderItem(i);
        out << (item != nullptr ? item->text() : QString("-"));
    }
    return out;
}

}  // namespace

TEST(Localizer, AppliesEveryRuleToAForm) {
    TestForm f;
    LocalizeForm(*f.dll, &f.form);
    EXPECT_EQ(f.form.windowTitle(), "Test form");
    EXPECT_EQ(f.ok->text(), "OK");
    EXPECT_EQ(f.ok->toolTip(), "Hint found under the design hint");  // line 1 of "btOK" + "Saves"
    EXPECT_EQ(f.other->text(), "OK");
    EXPECT_EQ(f.other->toolTip(), "Accept the changes");
    EXPECT_EQ(f.label->text(), "Localised label");
    // The markup-free resource text must be shown as plain text.
    EXPECT_EQ(f.label->textFormat(), Qt::PlainText);
    EXPECT_EQ(f.label->toolTip(), "Label hint");
    EXPECT_EQ(f.plainLabel->text(), "keeps");
    EXPECT_EQ(f.plainLabel->toolTip(), "keeps hint");
    EXPECT_EQ(f.one->title(), "Only a caption");
    EXPECT_TRUE(f.one->items().isEmpty());
    EXPECT_EQ(f.mode->title(), "Mode");
    EXPECT_EQ(f.mode->items(), (QStringList{"Fast", "Slow"}));
    EXPECT_EQ(f.missingGroup->title(), "kept title");
    EXPECT_TRUE(f.missingGroup->items().isEmpty());
    EXPECT_EQ(Headers(f.grid, Qt::Horizontal), (QStringList{"Time", "SYS", "DIA", ""}));
    EXPECT_EQ(Headers(f.grid, Qt::Vertical), (QStringList{"first", ""}));
    EXPECT_EQ(f.combo->count(), 0);
    EXPECT_EQ(f.units->count(), 2);
    EXPECT_EQ(f.units->itemText(1), "kPa");
    EXPECT_EQ(f.list->count(), 0);
    EXPECT_EQ(f.memo->toPlainText(), "line 1\nline 2");
    EXPECT_EQ(f.edit->text(), "typed");
    EXPECT_EQ(f.check->text(), "Show");
    EXPECT_EQ(f.panel->caption(), "Ready");
    EXPECT_EQ(f.tabs->tabText(0), "Page one");
    EXPECT_EQ(f.tabs->tabToolTip(0), "Page hint");
    EXPECT_EQ(f.header->model()->headerData(0, Qt::Horizontal).toString(), "A");
    EXPECT_EQ(f.header->model()->headerData(1, Qt::Horizontal).toString(), "B");
    EXPECT_EQ(f.tree->headerItem()->text(0), "Name");
    EXPECT_EQ(f.tree->columnCount(), 1);
    EXPECT_EQ(f.exitItem->text(), "Exit");
    EXPECT_EQ(f.exitItem->toolTip(), "Leave the program");
    EXPECT_EQ(f.menu->title(), "&File");
    EXPECT_EQ(f.inFrame->text(), "frame's own");  // frames are not descended
}

// A second pass must not append the design hint again; the results must match the first pass.
TEST(Localizer, LocalisingTwiceGivesTheSameHints) {
    TestForm f;
    LocalizeForm(*f.dll, &f.form);
    const QString hint = f.ok->toolTip();
    const QString itemHint = f.exitItem->toolTip();
    LocalizeForm(*f.dll, &f.form);
    EXPECT_EQ(f.ok->toolTip(), hint);
    EXPECT_EQ(f.exitItem->toolTip(), itemHint);
    EXPECT_EQ(f.tabs->tabToolTip(0), "Page hint");
}

// A form with no resource gets an empty caption rather than keeping "design".
TEST(Localizer, FormWithoutResourceGetsAnEmptyCaption) {
    TestForm f;
    f.form.setObjectName("frmUnknown");
    LocalizeForm(*f.dll, &f.form);
    EXPECT_EQ(f.form.windowTitle(), "");
}

TEST(Localizer, FrameIsLocalisedOnRequestWithoutItsCaption) {
    TestForm f;
    f.frame->setWindowTitle("frame");
    LocalizeFrame(*f.dll, f.frame);
    EXPECT_EQ(f.inFrame->text(), "OK");
}

// imgLogo's picture is expected to come from the library at 160 pixels wide; LoadIcon returns a
// null icon for a name the library lacks.
TEST(Localizer, GlyphsByGlyphNameAndPicturesByName) {
    TestForm f;
    LoadFormGlyphs(*f.dll, &f.form);
    EXPECT_FALSE(f.exitItem->icon().isNull());
    EXPECT_TRUE(f.noGlyph->icon().isNull());
    EXPECT_EQ(f.image->pixmap().width(), 160);
    EXPECT_EQ(f.otherImage->pixmap().width(), 3);  // keeps its picture
    EXPECT_FALSE(LoadIcon(*f.dll, "QUELVIN").isNull());
    EXPECT_TRUE(LoadIcon(*f.dll, "NOPE").isNull());
}

// The list starts with the first child made. It reaches the tab page even though the tab widget
// re-parents it, and includes the frame but not the frame's button.
TEST(Localizer, OwnedComponentsSkipUnnamedAndQtObjectsButReachTabPages) {
    TestForm f;
    std::vector<QString> names;
    for (QObject* o : OwnedComponents(&f.form)) names.push_back(o->objectName());
    EXPECT_EQ(names.front(), "btOK_First");
    EXPECT_NE(std::find(names.begin(), names.end(), "tsPage"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "frmInner"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "btOK"), names.end());
    for (const QString& n : names) EXPECT_FALSE(n.isEmpty() || n.startsWith("qt_")) << n.toStdString();
}
