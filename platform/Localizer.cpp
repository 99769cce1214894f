/*
 * Localizes forms by walking each form's named objects, choosing one rule per object from its
 * "kind" property or its exact Qt class, and filling texts from the resource library through
 * TResourceDLL's GetLine and GetLines. Resource names come from ResourceNameOf applied to the
 * objectName. A hint is looked up under the resource name followed by the design hint, which is
 * read once and kept in the "designHint" property. A frame is listed but not entered, and its own
 * rule localises its inside. Glyphs and icons are decoded from the library's PNG bytes.
 */
#include "platform/Localizer.h"

#include "platform/Panel.h"
#include "platform/RadioGroup.h"
#include "platform/TextCodec.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

#include <string>
#include <unordered_map>

namespace quelvin {
namespace {

// One entry per way of filling an object; None leaves it untouched.
enum class Rule {
    None,
    CaptionHint,
    Label,
    Lines,
    Group,
    SpeedBar,
    SpeedItem,
    Grid,
    Header,
    ListHeader,
    Frame
};

// An unlisted kind gives Rule::None even when the object's Qt class has a rule, since RuleOf does
// not fall back once "kind" is set.
Rule RuleOfKind(const QString& kind) {
    static const std::unordered_map<std::string, Rule> kRules = {{"TButton", Rule::CaptionHint},
                                                                 {"TLMDSpeedButton", Rule::CaptionHint},
                                                                 {"TBitBtnWithColor", Rule::CaptionHint},
                                                                 {"TRadioButton", Rule::CaptionHint},
                                                                 {"TCheckBox", Rule::CaptionHint},
                                                                 {"TLMDCheckBox", Rule::CaptionHint},
                                                                 {"TMenuItem", Rule::CaptionHint},
                                                                 {"TGroupBox", Rule::CaptionHint},
                                                                 {"TEdit", Rule::CaptionHint},
                                                                 {"TMemo", Rule::Lines},
                                                                 {"TLabel", Rule::Label},
                                                                 {"TTabSheet", Rule::CaptionHint},
                                                                 {"TPanel", Rule::CaptionHint},
                                                                 {"TSpeedBar", Rule::SpeedBar},
                                                                 {"TSpeedItem", Rule::SpeedItem},
                                                                 {"TListBox", Rule::Lines},
                                                                 {"TComboBox", Rule::Lines},
                                                                 {"TRadioGroup", Rule::Group},
                                                                 {"TAdvStringGrid", Rule::Grid},
                                                                 {"THeaderControl", Rule::Header},
                                                                 {"TLMDCheckGroup", Rule::Group},
                                                                 {"TLMDRadioGroup", Rule::Group},
                                                                 {"TLMDGroupBox", Rule::CaptionHint},
                                                                 {"TLMDListBox", Rule::ListHeader},
                                                                 {"TfrmMedications", Rule::Frame}};
    const auto it = kRules.find(kind.toStdString());
    return it == kRules.end() ? Rule::None : it->second;
}

// A page of a QTabWidget sits in the tab widget's internal QStackedWidget, so both parents are
// checked; indexOf confirms the page is one of the tabs.
bool IsTabPage(const QObject* object) {
    const auto* page = qobject_cast<const QWidget*>(object);
    if (page == nullptr) return false;
    const auto* stack = qobject_cast<const QStackedWidget*>(page->parentWidget());
    if (stack == nullptr) return false;
    const auto* tabs = qobject_cast<const QTabWidget*>(stack->parentWidget());
    return tabs != nullptr && tabs->indexOf(const_cast<QWidget*>(page)) >= 0;
}

// Toolbar items are told from plain actions only by the presence of glyphName, whatever its value.
bool IsSpeedItem(const QObject* object) {
    return qobject_cast<const QAction*>(object) != nullptr && object->property("glyphName").isValid();
}

// Exact class names only: a QLabel is a QFrame, and our radio group is a QGroupBox.
Rule RuleOfClass(const QObject* object) {
    // TEdit and QLineEdit get CaptionHint, so localising replaces an editor's text with its
    // resource line.
    static const std::unordered_map<std::string, Rule> kRules = {
        {"QPushButton", Rule::CaptionHint},
        {"QToolButton", Rule::CaptionHint},
        {"quelvin::TBitBtnWithColor", Rule::CaptionHint},
        {"QRadioButton", Rule::CaptionHint},
        {"QCheckBox", Rule::CaptionHint},
        {"QMenu", Rule::CaptionHint},
        {"QGroupBox", Rule::CaptionHint},
        {"QLineEdit", Rule::CaptionHint},
        {"QPlainTextEdit", Rule::Lines},
        {"QLabel", Rule::Label},
        {"quelvin::TPanel", Rule::CaptionHint},
        {"QToolBar", Rule::SpeedBar},
        {"QListWidget", Rule::Lines},
        {"QComboBox", Rule::Lines},
        {"quelvin::TRadioGroup", Rule::Group},
        {"QTableWidget", Rule::Grid},
        {"QHeaderView", Rule::Header},
        {"QTreeWidget", Rule::ListHeader},
        {"quelvin::TfrmMedications", Rule::Frame}};
    const std::string name = object->metaObject()->className();
    // QAction and plain QWidget depend on context: a plain QWidget is localised only as a tab
    // page, where its caption is the tab text.
    if (name == "QAction") return IsSpeedItem(object) ? Rule::SpeedItem : Rule::CaptionHint;
    if (name == "QWidget") return IsTabPage(object) ? Rule::CaptionHint : Rule::None;
    const auto it = kRules.find(name);
    return it == kRules.end() ? Rule::None : it->second;
}

Rule RuleOf(const QObject* object) {
    const QVariant kind = object->property("kind");
    // A set "kind" always wins, even when empty or unknown, and RuleOfClass is then not asked.
    if (kind.isValid()) return RuleOfKind(kind.toString());
    return RuleOfClass(object);
}

// TFrame is recognised only by kind; the medications frame by kind or by class.
bool IsFrame(const QObject* object) {
    const QString kind = object->property("kind").toString();
    return kind == QLatin1String("TFrame") || kind == QLatin1String("TfrmMedications") ||
           std::string(object->metaObject()->className()) == "quelvin::TfrmMedications";
}

QString ActionToolTip(const QAction* action) {
    // QAction reports its text as tool tip when none was set.
    QString plain = action->text();
    // Example: text "&Open" with no tool tip set gives tip "Open", equal to the stripped text, so
    // the design hint is empty.
    plain.remove(QLatin1Char('&'));
    const QString tip = action->toolTip();
    return tip == plain ? QString() : tip;
}

// Tab pages are checked before plain widgets because their visible hint is the tab's tool tip, not
// the page's.
QString CurrentHint(const QObject* object) {
    if (const auto* action = qobject_cast<const QAction*>(object)) return ActionToolTip(action);
    if (IsTabPage(object)) {
        const auto* page = static_cast<const QWidget*>(object);
        const auto* tabs = static_cast<const QTabWidget*>(page->parentWidget()->parentWidget());
        return tabs->tabToolTip(tabs->indexOf(const_cast<QWidget*>(page)));
    }
    if (const auto* widget = qobject_cast<const QWidget*>(object)) return widget->toolTip();
    return {};
}

// The hint as designed: read once, kept in a property, so a second localisation looks up the same name.
std::string DesignHint(QObject* object) {
    QVariant kept = object->property("designHint");
    if (!kept.isValid()) {
        kept = CurrentHint(object);
        object->setProperty("designHint", kept);
    }
    // Kept as the design text, so the key stays the same even after SetHint changes the tool tip.
    return ToCp1252(kept.toString());
}

// The caption's target depends on the class, tested in this order; QAbstractButton covers push,
// tool, radio and check buttons. A plain widget takes the text only as a window title, otherwise
// it is dropped.
void SetCaption(QObject* object, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(object))
        box->setTitle(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(object))
        edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(object)) {
        // Plain text, so a resource line containing "<" is not read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    } else if (auto* action = qobject_cast<QAction*>(object))
        action->setText(text);
    else if (auto* menu = qobject_cast<QMenu*>(object))
        menu->setTitle(text);
    else if (auto* panel = qobject_cast<TPanel*>(object))
        panel->setCaption(text);
    else if (IsTabPage(object)) {
        auto* page = static_cast<QWidget*>(object);
        auto* tabs = static_cast<QTabWidget*>(page->parentWidget()->parentWidget());
        tabs->setTabText(tabs->indexOf(page), text);
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
        if (widget->isWindow()) widget->setWindowTitle(text);
    }
}

void SetHint(QObject* object, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setToolTip(text);
        // Actions also show the text in the status bar while hovered.
        action->setStatusTip(text);
    } else if (IsTabPage(object)) {
        auto* page = static_cast<QWidget*>(object);
        auto* tabs = static_cast<QTabWidget*>(page->parentWidget()->parentWidget());
        tabs->setTabToolTip(tabs->indexOf(page), text);
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
        widget->setToolTip(text);
    }
}

std::string NameOf(const QObject* object) {
    return ResourceNameOf(object->objectName().toStdString());
}

void ApplyHint(TResourceDLL& res, QObject* object, const std::string& r) {
    SetHint(object, FromCp1252(res.GetLine(r + DesignHint(object), 1)));
}

void CaptionAndHint(TResourceDLL& res, QObject* object) {
    const std::string r = NameOf(object);
    // Taken before the caption changes, so the kept hint is the one the form was designed with.
    DesignHint(object);
    SetCaption(object, FromCp1252(res.GetLine(r, 0)));
    ApplyHint(res, object, r);
}

void LabelRule(TResourceDLL& res, QObject* object) {
    const std::string r = NameOf(object);
    DesignHint(object);
    const std::string caption = res.GetLine(r, 0);
    if (caption.empty()) return;
    SetCaption(object, FromCp1252(caption));
    ApplyHint(res, object, r);
}

void LinesRule(TResourceDLL& res, QObject* object) {
    // Items are replaced, not merged, so a resource with no lines leaves the list empty.
    const QStringList lines = GetLinesQ(res, NameOf(object));
    if (auto* list = qobject_cast<QListWidget*>(object)) {
        list->clear();
        list->addItems(lines);
    } else if (auto* combo = qobject_cast<QComboBox*>(object)) {
        combo->clear();
        combo->addItems(lines);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(object)) {
        memo->setPlainText(lines.join(QLatin1Char('\n')));
    }
}

void GroupRule(TResourceDLL& res, QObject* object) {
    auto* group = qobject_cast<TRadioGroup*>(object);
    if (group == nullptr) return;
    QStringList items = GetLinesQ(res, NameOf(object));
    if (!items.isEmpty()) group->setTitle(items.takeFirst());
    group->setItems(items);
}

void SpeedItemRule(TResourceDLL& res, QObject* object) {
    const std::string r = NameOf(object);
    DesignHint(object);
    SetCaption(object, FromCp1252(res.GetLine(r, 0)));
    ApplyHint(res, object, r);
}

void SpeedBarRule(TResourceDLL& res, QObject* object) {
    auto* bar = qobject_cast<QToolBar*>(object);
    if (bar == nullptr) return;
    // Separators are skipped; every other action is looked up by its own name, not the bar's.
    for (QAction* action : bar->actions())
        if (!action->isSeparator()) SpeedItemRule(res, action);
}

void HeaderRule(TResourceDLL& res, QObject* object) {
    auto* header = qobject_cast<QHeaderView*>(object);
    if (header == nullptr || header->model() == nullptr) return;
    const QStringList lines = GetLinesQ(res, NameOf(object));
    // Only sections that both the resource and the header have are set; extra lines are ignored
    // and missing ones leave the header text.
    const int n = std::min(static_cast<int>(lines.size()), header->count());
    for (int i = 0; i < n; ++i) header->model()->setHeaderData(i, header->orientation(), lines[i]);
}

void ListHeaderRule(TResourceDLL& res, QObject* object) {
    auto* tree = qobject_cast<QTreeWidget*>(object);
    if (tree == nullptr) return;
    const QStringList lines = GetLinesQ(res, NameOf(object));
    // Texts go to the tree's header item column by column, up to the smaller of the line count and
    // the column count.
    for (int i = 0; i < lines.size() && i < tree->columnCount(); ++i)
        tree->headerItem()->setText(i, lines[i]);
}

void GridHeaders(QTableWidget* grid, const QStringList& lines, Qt::Orientation orientation) {
    const int count = orientation == Qt::Horizontal ? grid->columnCount() : grid->rowCount();
    for (int i = 0; i < count; ++i) {
        // Unlike the header and tree rules, sections beyond the resource lines are blanked rather
        // than kept.
        const QString text = i < lines.size() ? lines[i] : QString();
        QTableWidgetItem* item =
            orientation == Qt::Horizontal ? grid->horizontalHeaderItem(i) : grid->verticalHeaderItem(i);
        if (item == nullptr) {
            // The table takes ownership of a header item it is given.
            item = new QTableWidgetItem(text);
            if (orientation == Qt::Horizontal)
                grid->setHorizontalHeaderItem(i, item);
            else
                grid->setVerticalHeaderItem(i, item);
        } else {
            item->setText(text);
        }
    }
}

// A grid over an item model: the model keeps its header texts.
void GridHeaders(QTableView* grid, const QStringList& lines, Qt::Orientation orientation) {
    // A QTableWidget goes through its header items rather than writing header data to its model.
    if (auto* strings = qobject_cast<QTableWidget*>(grid)) {
        GridHeaders(strings, lines, orientation);
        return;
    }
    QAbstractItemModel* model = grid->model();
    // Without a model there is nothing to name.
    if (model == nullptr) return;
    const int count = orientation == Qt::Horizontal ? model->columnCount() : model->rowCount();
    for (int i = 0; i < count; ++i)
        model->setHeaderData(i, orientation, i < lines.size() ? lines[i] : QString(), Qt::DisplayRole);
}

void DoLocalize(TResourceDLL& res, QObject* object) {
    switch (RuleOf(object)) {
        case Rule::None:
            break;
        case Rule::CaptionHint:
            CaptionAndHint(res, object);
            break;
        case Rule::Label:
            LabelRule(res, object);
            break;
        case Rule::Lines:
            LinesRule(res, object);
            break;
        case Rule::Group:
            GroupRule(res, object);
            break;
        case Rule::SpeedBar:
            SpeedBarRule(res, object);
            break;
        case Rule::SpeedItem:
            SpeedItemRule(res, object);
            break;
        case Rule::Grid:
            // Needs a QTableView; an object of another class under kind TAdvStringGrid is left
            // alone.
            if (auto* grid = qobject_cast<QTableView*>(object)) LocalizeStringGrid(res, grid);
            break;
        case Rule::Header:
            HeaderRule(res, object);
            break;
        case Rule::ListHeader:
            ListHeaderRule(res, object);
            break;
        case Rule::Frame:
            if (auto* frame = qobject_cast<QWidget*>(object)) LocalizeFrame(res, frame);
            break;
    }
}

void Collect(QObject* parent, std::vector<QObject*>& out) {
    for (QObject* child : parent->children()) {
        const QString name = child->objectName();
        // Unnamed and "qt_" objects are not localised, but their children are still searched, so a
        // named action inside an unnamed container is found.
        const bool own = !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
        if (own) out.push_back(child);
        // A frame is listed but not entered: its own rule localises its inside, and entering it
        // too would localise those components twice.
        if (!IsFrame(child)) Collect(child, out);
    }
}

}  // namespace

std::vector<QObject*> OwnedComponents(QObject* root) {
    std::vector<QObject*> out;
    if (root != nullptr) Collect(root, out);
    return out;
}

void LocalizeForm(TResourceDLL& resources, QWidget* form) {
    if (form == nullptr) return;
    // The title is set even when the line is empty.
    form->setWindowTitle(FromCp1252(resources.GetLine(NameOf(form), 0)));
    LocalizeFrame(resources, form);
}

void LocalizeFrame(TResourceDLL& resources, QWidget* frame) {
    if (frame == nullptr) return;
    // The frame itself is not in the list, since Collect starts at its children.
    for (QObject* component : OwnedComponents(frame)) LocalizeComponent(resources, component);
}

void LocalizeComponent(TResourceDLL& resources, QObject* component) {
    if (component != nullptr) DoLocalize(resources, component);
}

void LocalizeColorButton(TResourceDLL& resources, QWidget* button) {
    if (button != nullptr) CaptionAndHint(resources, button);
}

void LocalizeStringGrid(TResourceDLL& resources, QTableView* grid) {
    if (grid == nullptr) return;
    const int tag = grid->property("tag").toInt();
    // A positive tag picks another resource set: tag 2 reads "<name>Cols2" and "<name>Rows2",
    // while tag 0 or less reads "<name>Cols" and "<name>Rows".
    const std::string suffix = tag > 0 ? std::to_string(tag) : std::string();
    const std::string r = NameOf(grid);
    // A hidden header is left as it is, and its resource is not read.
    if (!grid->horizontalHeader()->isHidden())
        GridHeaders(grid, GetLinesQ(resources, r + "Cols" + suffix), Qt::Horizontal);
    if (!grid->verticalHeader()->isHidden())
        GridHeaders(grid, GetLinesQ(resources, r + "Rows" + suffix), Qt::Vertical);
}

void LoadFormGlyphs(TResourceDLL& resources, QWidget* form) {
    for (QObject* component : OwnedComponents(form)) LoadComponentGlyph(resources, component);
}

void LoadComponentGlyph(TResourceDLL& resources, QObject* component) {
    if (component == nullptr) return;
    // A toolbar item always has its icon replaced: a glyph that cannot be loaded leaves it with no
    // icon rather than the old one.
    if (auto* action = qobject_cast<QAction*>(component); action != nullptr && IsSpeedItem(action)) {
        QPixmap pixmap;
        const std::string name = ToCp1252(action->property("glyphName").toString());
        action->setIcon(LoadBitmap(resources, name, pixmap) ? QIcon(pixmap) : QIcon());
        return;
    }
    // Pictures are looked up by the full objectName, not by the resource name NameOf gives.
    if (component->property("kind").toString() == QLatin1String("TImage")) {
        if (auto* label = qobject_cast<QLabel*>(component)) {
            QPixmap pixmap;
            if (LoadBitmap(resources, component->objectName().toStdString(), pixmap))
                label->setPixmap(pixmap);
        }
    }
}

bool LoadBitmap(const TResourceDLL& resources, std::string_view name, QPixmap& pixmap) {
    const ResourceBytes bytes = resources.BitmapBytes(name);
    if (bytes.empty()) return false;
    // Decoded into a local pixmap, PNG only, so a failure leaves the caller's pixmap as it was.
    QPixmap loaded;
    if (!loaded.loadFromData(bytes.data(), static_cast<uint>(bytes.size()), "PNG")) return false;
    pixmap = loaded;
    return true;
}

QIcon LoadIcon(const TResourceDLL& resources, std::string_view name) {
    const ResourceBytes bytes = resources.IconBytes(name);
    QPixmap pixmap;
    if (bytes.empty() || !pixmap.loadFromData(bytes.data(), static_cast<uint>(bytes.size()), "PNG"))
        return {};
    return QIcon(pixmap);
}

QStringList GetLinesQ(TResourceDLL& resources, std::string_view name) {
    QStringList out;
    // Each line is decoded from Windows-1252 on its own.
    for (const std::string& line : resources.GetLines(name)) out.append(FromCp1252(line));
    return out;
}

QString GetLineQ(TResourceDLL& resources, std::string_view name, int lineNumber) {
    return FromCp1252(resources.GetLine(name, lineNumber));
}

}  // namespace quelvin
