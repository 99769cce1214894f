/*
 * Shows a ProfileChooserModel in a list widget and turns list events into model calls: a row
 * change selects a profile, New appends an item and opens its editor, and the end of an in-place
 * edit, by Enter, Escape or FinishEditing, reaches lbConfigNamesEditDone, where the model names
 * the item. Changes the frame makes to the list itself run with the list's signals blocked, so
 * only the user's choices reach ItemSelected.
 */
#include "ui/profiles/FrameSelectConfig.h"

#include "ui_FrameSelectConfig.h"

#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "ui/profiles/ProfileNameEdit.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace quelvin {

// The list's in-place editor: drops the characters a name cannot hold, and hands the text to the frame's
// end-of-editing rule, which decides what the item shows.
class ProfileNameDelegate : public QStyledItemDelegate {
public:
    ProfileNameDelegate(TFrameSelectConfig* frame, QObject* parent)
        : QStyledItemDelegate(parent), frame_(frame) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setValidator(new ProfileNameValidator(line));
        // Records the row so FinishEditing and EditAbandoned can find the open editor.
        frame_->EditorOpened(index.row());
        return editor;
    }

    // The model argument is not written; the frame sets the item's text itself, to the name the
    // rule returns.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QString text = line != nullptr ? line->text() : QString();
        Guarded([&] { frame_->lbConfigNamesEditDone(index.row(), text); })();
    }

private:
    TFrameSelectConfig* frame_;
};

TFrameSelectConfig::TFrameSelectConfig(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::FrameSelectConfig>()) {
    ui_->setupUi(this);
    auto* delegate = new ProfileNameDelegate(this, ui_->lbConfigNames);
    ui_->lbConfigNames->setItemDelegate(delegate);
    // Escape ends the edit too: the item keeps the text it had (none for a new one) and the rule runs on it.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // On Escape setModelData is not called, so the rule runs here on the item's
                // unchanged text: for a new item an empty one, which becomes the blank name.
                if (hint == QAbstractItemDelegate::RevertModelCache) Guarded([this] { EditAbandoned(); })();
            });
    connect(ui_->lbConfigNames, &QListWidget::currentRowChanged, this,
            Guarded([this](int row) { lbConfigNamesSelChange(row); }));
    // Queued: the list finishes the double click first, which cancels the edit its first click may have
    // started, before the settings dialog runs its own loop.
    connect(ui_->lbConfigNames, &QListWidget::itemDoubleClicked, this,
            Guarded([this](QListWidgetItem*) { btEditConfigClick(); }), Qt::QueuedConnection);
}

TFrameSelectConfig::~TFrameSelectConfig() = default;

QListWidget* TFrameSelectConfig::lbConfigNames() const {
    return ui_->lbConfigNames;
}

void TFrameSelectConfig::LoadNames(TConfigFile& config) {
    // A fresh model each call, which is why the blank name and setup must be set on the frame
    // before LoadNames.
    model_ = std::make_unique<ProfileChooserModel>(config);
    model_->SetBlankName(blankName_);
    model_->SetFirstRunSetup(firstRunSetup_);
    Fill(model_->LoadNames());
}

void TFrameSelectConfig::Fill(int selected) {
    QListWidget* list = ui_->lbConfigNames;
    // Blocked so that clearing and refilling do not fire currentRowChanged, each of which would
    // make a profile current.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const std::string& name : model_->Names()) {
        auto* item = new QListWidgetItem(FromCp1252(name), list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    Select(selected);
}

// Selects without making the profile current again: the model has done that.
void TFrameSelectConfig::Select(int row) {
    QListWidget* list = ui_->lbConfigNames;
    const QSignalBlocker quiet(list);
    if (row < 0) {
        list->setCurrentRow(-1);
        list->clearSelection();
        return;
    }
    list->setCurrentRow(row);
}

void TFrameSelectConfig::lbConfigNamesSelChange(int row) {
    if (model_) model_->ItemSelected(row);
}

void TFrameSelectConfig::btNewConfigClick() {
    if (!model_) return;
    FinishEditing();
    const int row = model_->NewItem();
    QListWidget* list = ui_->lbConfigNames;
    auto* item = new QListWidgetItem(QString(), list);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // Not blocked: ItemSelected gets the row but ignores it, as it equals the model's edit index.
    list->setCurrentRow(row);  // the new item: no profile change
    list->editItem(item);
}

void TFrameSelectConfig::DeleteSelected() {
    QListWidget* list = ui_->lbConfigNames;
    const int row = list->currentRow();
    // After Select(-1) the current item can be unselected; that counts as no selection.
    if (!model_ || row < 0 || list->currentItem() == nullptr || !list->currentItem()->isSelected()) return;
    const int selected = model_->Delete(row);
    {
        const QSignalBlocker quiet(list);
        // Removed with signals blocked so the row change does not make a neighbour current; Select
        // then shows the model's choice.
        delete list->takeItem(row);
    }
    Select(selected);
}

void TFrameSelectConfig::btEditConfigClick() {
    if (editSettings_) editSettings_();
}

void TFrameSelectConfig::lbConfigNamesEditDone(int row, QString& text) {
    // Reset before anything else, so a second end of the same edit finds no row.
    editingRow_ = -1;
    if (!model_) return;
    text = FromCp1252(model_->EditDone(row, ToCp1252(text)));
    if (QListWidgetItem* item = ui_->lbConfigNames->item(row)) {
        const QSignalBlocker quiet(ui_->lbConfigNames);
        item->setText(text);
    }
}

void TFrameSelectConfig::EditAbandoned() {
    const int row = editingRow_;
    QListWidgetItem* item = ui_->lbConfigNames->item(row);
    if (item == nullptr) return;
    QString text = item->text();
    lbConfigNamesEditDone(row, text);
}

void TFrameSelectConfig::FinishEditing() {
    QListWidget* list = ui_->lbConfigNames;
    if (editingRow_ < 0) return;
    QWidget* editor = list->indexWidget(list->model()->index(editingRow_, 0));
    if (editor == nullptr) return;
    QAbstractItemDelegate* delegate = list->itemDelegate();
    // commitData makes the view call setModelData, which runs the rule; the close that follows
    // carries SubmitModelCache, so the Escape path in the constructor does not run it again.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
}

}  // namespace quelvin
