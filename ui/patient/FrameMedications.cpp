/*
 * Drives a three-field medication entry (drug, dosage, frequency), each field with a
 * TMedicationDictionary whose matches fill one shared search list. FormCreate loads the
 * dictionaries and creates that list on a host widget, so the list can lie over the widgets below
 * the frame; until FormCreate has run, the search methods return at once. Editing a field
 * schedules Search, and Enter or a double click copies the chosen entry into the field. The Add
 * button sends the composed line to OnAddMedication and adds the typed values to the dictionaries,
 * which FormDestroy saves once.
 */
#include "ui/patient/FrameMedications.h"

#include "core/runtime/Log.h"
#include "core/text/CharSet.h"
#include "platform/TextCodec.h"
#include "ui_FrameMedications.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <exception>

namespace quelvin {

namespace {

// The search list shows at most this many rows; any further matches scroll.
constexpr int kMaxListRows = 10;
// The entry's own bytes ride with each search-list item, so deleting an item always removes that entry,
// however many deletions came before.
constexpr int kEntryRole = Qt::UserRole;

// Indexed by Field, so the order must stay Meds, Dosage, Freq.
constexpr std::array<const char*, 3> kProgramFolderFiles = {"lbMedicationsDictionary.txt",
                                                            "lbDosageDictionary.txt", "lbFreqDictionary.txt"};

std::size_t IndexOf(TfrmMedications::Field field) {
    // The enum value is the index into both dictionaries_ and kProgramFolderFiles.
    return static_cast<std::size_t>(field);
}

}  // namespace

TfrmMedications::TfrmMedications(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::frmMedications>()) {
    ui_->setupUi(this);
    for (const Field field : {Field::Meds, Field::Dosage, Field::Freq}) {
        QLineEdit* edit = FieldEdit(field);
        edit->installEventFilter(this);
        // The trailing arrow toggles its field's list: an open list closes, and a closed one is
        // refilled and shown with nothing selected.
        QAction* button =
            edit->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        connect(button, &QAction::triggered, this, [this, field] {
            MakeCurrent(field);
            const bool shown = searchList_ != nullptr && searchList_->isVisible();
            ShowSearchList(!shown, -1);
        });
        // Typing, deleting and pasting all search; the timer lets the field hold the new text first.
        connect(edit, &QLineEdit::textEdited, this, [this, field] {
            MakeCurrent(field);
            QTimer::singleShot(0, this, [this] { Search(); });
        });
    }
    connect(ui_->btAdd, &QPushButton::clicked, this, [this] { btAddClick(); });
    ui_->btAdd->installEventFilter(this);

    // The popup belongs to the frame and serves right clicks on the search list; its one action
    // deletes the selected entry.
    menuPopup_ = new QMenu(this);
    menuPopup_->setObjectName(QStringLiteral("menuPopup"));
    miDelete_ = menuPopup_->addAction(QStringLiteral("&Delete"));
    miDelete_->setObjectName(QStringLiteral("miDelete"));
    connect(miDelete_, &QAction::triggered, this, [this] { DeleteSelected(); });
}

TfrmMedications::~TfrmMedications() {
    // FormDestroy sets destroyed_, so if it was already called the dictionaries are not saved a
    // second time.
    FormDestroy();
    // The list belongs to the host. If the host deleted it first, the destroyed connection has
    // already set the pointer to null, and this deletes nothing.
    delete searchList_;
}

void TfrmMedications::FormCreate(QWidget* host, const std::string& programFolder) {
    for (const Field field : {Field::Meds, Field::Dosage, Field::Freq})
        LoadDictionary(field, programFolder + kProgramFolderFiles[IndexOf(field)]);
    // A second call reloads the dictionaries but keeps the first list. With no host, no list is
    // made and searching stays off.
    if (searchList_ != nullptr || host == nullptr) return;
    searchList_ = new QListWidget(host);
    searchList_->setObjectName(QStringLiteral("lbSearch"));
    searchList_->setProperty("setByCode", true);
    searchList_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    searchList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    searchList_->setContextMenuPolicy(Qt::DefaultContextMenu);
    searchList_->installEventFilter(this);
    searchList_->viewport()->installEventFilter(this);
    connect(searchList_, &QListWidget::itemDoubleClicked, this, [this] { AcceptSelection(); });
    // Nulls the pointer when the host deletes the list, so later calls see no list.
    connect(searchList_, &QObject::destroyed, this, [this] { searchList_ = nullptr; });
    searchList_->hide();
}

void TfrmMedications::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    for (const TMedicationDictionary& dictionary : dictionaries_) {
        try {
            dictionary.SaveToFile();
        } catch (const std::exception&) {
            LogInfo("Dictionary not saved: " + dictionary.FileName());
        }
    }
}

bool TfrmMedications::LoadMedsDictionary(const std::string& fileName) {
    return LoadDictionary(Field::Meds, fileName);
}
bool TfrmMedications::LoadDosageDictionary(const std::string& fileName) {
    return LoadDictionary(Field::Dosage, fileName);
}
bool TfrmMedications::LoadFreqDictionary(const std::string& fileName) {
    return LoadDictionary(Field::Freq, fileName);
}

bool TfrmMedications::LoadDictionary(Field field, const std::string& fileName) {
    return dictionaries_[IndexOf(field)].LoadFromFile(fileName);
}

void TfrmMedications::Clear() {
    MakeCurrent(Field::Meds);
    for (const Field field : {Field::Meds, Field::Dosage, Field::Freq}) FieldEdit(field)->clear();
}

void TfrmMedications::CloseSearch(bool show) {
    ShowSearchList(show, -1);
}

void TfrmMedications::CloseSearchAndFocus() {
    CloseSearch(false);
    CurrentField()->setFocus(Qt::OtherFocusReason);
}

void TfrmMedications::Search() {
    if (searchList_ == nullptr) return;
    searchList_->clear();
    const TMedicationDictionary& dictionary = dictionaries_[IndexOf(current_)];
    if (dictionary.Loaded()) {
        // Matches gets the field's text as code-page bytes. Each match is shown decoded, and its
        // bytes are kept under kEntryRole.
        for (const std::string& entry : dictionary.Matches(ToCp1252(CurrentField()->text()))) {
            auto* item = new QListWidgetItem(FromCp1252(entry), searchList_);
            item->setData(kEntryRole, QByteArray(entry.data(), static_cast<qsizetype>(entry.size())));
        }
    }
    // Whatever state the list was in, it is shown only when something matched.
    if (searchList_->count() > 0) {
        PlaceSearchList();
        searchList_->show();
        searchList_->raise();
    } else {
        searchList_->hide();
    }
}

void TfrmMedications::ShowSearchList(bool show, int selectIndex) {
    if (searchList_ == nullptr) return;
    // The list is refilled from the current text first, so what it shows always follows the field.
    Search();
    const int count = searchList_->count();
    if (!show || count == 0) {
        searchList_->hide();
        return;
    }
    PlaceSearchList();
    searchList_->show();
    searchList_->raise();
    // Down in a field passes 0 and selects the first row. The list takes the focus on a zero
    // timer, after the current key event is done, and only if it is still visible and enabled by
    // then.
    if (selectIndex >= 0 && selectIndex < count) {
        searchList_->setCurrentRow(selectIndex);
        QTimer::singleShot(0, searchList_, [this] {
            if (searchList_ != nullptr && searchList_->isVisible() && searchList_->isEnabled())
                searchList_->setFocus(Qt::OtherFocusReason);
        });
    } else {
        searchList_->setCurrentRow(-1);
        searchList_->clearSelection();
    }
}

// Under the current field, over whatever lies below the frame.
void TfrmMedications::PlaceSearchList() {
    QWidget* host = searchList_->parentWidget();
    const QLineEdit* field = CurrentField();
    // The row height comes from the first row, or from the font when the list is empty.
    const int rowHeight =
        searchList_->count() > 0 ? searchList_->sizeHintForRow(0) : searchList_->fontMetrics().height();
    const int rows = std::min(searchList_->count(), kMaxListRows);
    const int left = field->mapTo(host, QPoint(0, 0)).x() + 5;
    const int top = mapTo(host, QPoint(0, height())).y();
    // Example: 14 matches with 16-pixel rows give 10 rows and a height of 168. The list starts 5
    // pixels right of the field, at the frame's bottom edge in host coordinates.
    searchList_->setGeometry(left, top, field->width() - 2, rows * rowHeight + 8);
}

void TfrmMedications::MakeCurrent(Field field) {
    // The early return keeps an open list open when the focus comes back to the same field.
    if (field == current_) return;
    current_ = field;
    if (searchList_ == nullptr) return;
    // Switching fields hides the list and moves it under the new field; it shows again on the next
    // edit or Down.
    searchList_->hide();
    PlaceSearchList();
}

// Enter in a field or the list, or a double click: the selected entry becomes the field's text and the
// focus moves on as a Tab would move it.
void TfrmMedications::AcceptSelection() {
    QLineEdit* field = CurrentField();
    if (searchList_ != nullptr) {
        const QListWidgetItem* item = searchList_->isVisible() ? searchList_->currentItem() : nullptr;
        // The text changes only for a visible list with a selected current item; otherwise Enter
        // just moves on.
        if (item != nullptr && item->isSelected()) {
            field->setText(item->text());
            field->end(false);
        }
        searchList_->hide();
    }
    field->setFocus(Qt::OtherFocusReason);
    // The Tab passes through eventFilter and FieldKeyPress, which let it through, so the line
    // edit's default handling moves the focus as Tab would.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &tab);
}

void TfrmMedications::EscapeFromList() {
    // Reached only from ListKeyPress, which runs only when a list exists. Clearing the row means a
    // later Enter in the field accepts nothing.
    searchList_->setCurrentRow(-1);
    searchList_->clearSelection();
    searchList_->hide();
    QLineEdit* field = CurrentField();
    field->setFocus(Qt::OtherFocusReason);
    field->end(false);
}

void TfrmMedications::DeleteSelected() {
    if (searchList_ == nullptr) return;
    QListWidgetItem* item = searchList_->currentItem();
    if (item == nullptr || !item->isSelected()) return;
    // The stored bytes, not the shown text, decide what the dictionary removes.
    const QByteArray entry = item->data(kEntryRole).toByteArray();
    dictionaries_[IndexOf(current_)].Remove(
        std::string_view(entry.constData(), static_cast<std::size_t>(entry.size())));
    // Removing the item as well keeps the open list in step with the dictionary without a new
    // search.
    delete searchList_->takeItem(searchList_->row(item));
}

void TfrmMedications::btAddClick() {
    // With no callback the button does nothing; no entries are added to the dictionaries either.
    if (!OnAddMedication) return;
    const std::string line =
        ComposeMedicationLine(ToCp1252(ui_->comboMeds->text()), ToCp1252(ui_->comboDosage->text()),
                              ToCp1252(ui_->comboFreq->text()));
    try {
        OnAddMedication(*this, FromCp1252(line), 0);
    } catch (const std::exception& e) {
        // A failing callback is only logged; the entries are still added and the fields cleared.
        LogInfo(std::string("Medication not added: ") + e.what());
    }
    for (const Field field : {Field::Meds, Field::Dosage, Field::Freq})
        dictionaries_[IndexOf(field)].Add(ToCp1252(FieldEdit(field)->text()));
    for (const Field field : {Field::Meds, Field::Dosage, Field::Freq}) FieldEdit(field)->clear();
    MakeCurrent(Field::Meds);
    ui_->comboMeds->setFocus(Qt::OtherFocusReason);
}

bool TfrmMedications::eventFilter(QObject* watched, QEvent* event) {
    for (const Field field : {Field::Meds, Field::Dosage, Field::Freq}) {
        if (watched != FieldEdit(field)) continue;
        // FocusIn makes the field current and is not swallowed; only key presses go to
        // FieldKeyPress.
        if (event->type() == QEvent::FocusIn) MakeCurrent(field);
        if (event->type() == QEvent::KeyPress) return FieldKeyPress(field, static_cast<QKeyEvent*>(event));
        return QWidget::eventFilter(watched, event);
    }
    if (watched == ui_->btAdd && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui_->btAdd->click();
            return true;
        }
    }
    // The list widget gets the key presses and its viewport gets the context-menu events, which is
    // why both are filtered.
    if (searchList_ != nullptr && watched == searchList_ && event->type() == QEvent::KeyPress)
        return ListKeyPress(static_cast<QKeyEvent*>(event));
    if (searchList_ != nullptr && watched == searchList_->viewport() &&
        event->type() == QEvent::ContextMenu) {
        // A right click first selects the item under the mouse.
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (QListWidgetItem* item = searchList_->itemAt(menuEvent->pos())) searchList_->setCurrentItem(item);
        const QListWidgetItem* current = searchList_->currentItem();
        // Delete is enabled only when a selected item is current, the same test DeleteSelected
        // makes.
        miDelete_->setEnabled(current != nullptr && current->isSelected());
        menuPopup_->popup(menuEvent->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmMedications::FieldKeyPress(Field field, QKeyEvent* key) {
    // A key press makes its field current even if no FocusIn came first.
    MakeCurrent(field);
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            AcceptSelection();
            return true;
        case Qt::Key_Escape:
            // With the list open Escape only closes it; otherwise it goes on to the dialog.
            if (searchList_ != nullptr && searchList_->isVisible()) {
                searchList_->hide();
                return true;
            }
            return false;
        case Qt::Key_Down:
            // Opens the list with its first row selected and gives it the focus.
            ShowSearchList(true, 0);
            return true;
        default:
            break;
    }
    // The mask characters; a pasted one is harmless, since the matcher takes it literally.
    const QString text = key->text();
    return text == QLatin1String("*") || text == QLatin1String("[") || text == QLatin1String("]");
}

bool TfrmMedications::ListKeyPress(QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            AcceptSelection();
            return true;
        case Qt::Key_Escape:
            EscapeFromList();
            return true;
        case Qt::Key_Up:
            // At the top row, or with no current row, Up leaves the list for the field; lower rows
            // move as usual.
            if (searchList_->currentRow() <= 0) {
                EscapeFromList();
                return true;
            }
            return false;
        case Qt::Key_Delete:
            // Delete is always swallowed, even when nothing is selected.
            DeleteSelected();
            return true;
        default:
            return false;
    }
}

QLineEdit* TfrmMedications::FieldEdit(Field field) const {
    switch (field) {
        case Field::Meds:
            return ui_->comboMeds;
        case Field::Dosage:
            return ui_->comboDosage;
        case Field::Freq:
            // Freq, and any value outside the enum, falls through to the frequency edit.
            break;
    }
    return ui_->comboFreq;
}

QLineEdit* TfrmMedications::comboMeds() const {
    return ui_->comboMeds;
}
QLineEdit* TfrmMedications::comboDosage() const {
    return ui_->comboDosage;
}
QLineEdit* TfrmMedications::comboFreq() const {
    return ui_->comboFreq;
}
QPushButton* TfrmMedications::btAdd() const {
    return ui_->btAdd;
}
QLineEdit* TfrmMedications::CurrentField() const {
    return FieldEdit(current_);
}

bool TfrmMedications::IsFrameFocus(const QWidget* widget) const {
    // The search list counts as part of the frame even though its parent is the host.
    return widget != nullptr &&
           (widget == ui_->comboMeds || widget == ui_->comboDosage || widget == ui_->comboFreq ||
            (searchList_ != nullptr && widget == searchList_));
}

const TMedicationDictionary& TfrmMedications::Dictionary(Field field) const {
    return dictionaries_[IndexOf(field)];
}
TMedicationDictionary& TfrmMedications::Dictionary(Field field) {
    return dictionaries_[IndexOf(field)];
}

}  // namespace quelvin
