/*
 * Keeps a profile's comment names in an in-place editable list, converting each name between
 * cp1252 bytes and QString on load and on save. A delegate sends every committed line-edit edit
 * through lbCommentsEditDone, which applies UniqueEntryName against the other items. The Escape
 * handler in the constructor covers an edit that is abandoned while its item is still blank. That
 * handler finds the item through editIndex_, which StartEdit sets, so New and Edit both go through
 * StartEdit.
 */
#include "ui/settings/FrameEditComments.h"

#include "core/settings/ConfigFile.h"
#include "core/text/EntryName.h"
#include "core/text/Exceptions.h"
#include "platform/TextCodec.h"
#include "ui_FrameEditComments.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QListWidget>
#include <QStyledItemDelegate>

#include <exception>
#include <vector>

namespace quelvin {

namespace {

// Runs the frame's end-of-edit rule on the typed text before the list takes it.
class CommentDelegate : public QStyledItemDelegate {
public:
    CommentDelegate(TFrameEditComments* frame, QObject* parent)
        : QStyledItemDelegate(parent), frame_(frame) {}

    // Only a QLineEdit editor gets the name rule; any other editor falls back to the base
    // behaviour.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (edit == nullptr) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        QString text = edit->text();
        // Passing the row lets the rule leave this item's own old text out of the duplicate check,
        // so the renamed text is what the model stores.
        frame_->lbCommentsEditDone(index.row(), text);
        model->setData(index, text, Qt::EditRole);
    }

private:
    TFrameEditComments* frame_;
};

// An empty profile name means the profile currently selected in the configuration.
std::string ResolvedProfile(TConfigFile& config, const std::string& profileName) {
    return profileName.empty() ? config.CurrentConfig() : profileName;
}

}  // namespace

TFrameEditComments::TFrameEditComments(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::FrameEditComments>()) {
    ui_->setupUi(this);
    auto* delegate = new CommentDelegate(this, ui_->lbComments);
    ui_->lbComments->setItemDelegate(delegate);
    // An edit left with Escape keeps the item's text; a new item still blank then takes the blank name.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // RevertModelCache is the hint for an abandoned edit; a committed edit has already
                // been renamed in setModelData.
                if (hint != QAbstractItemDelegate::RevertModelCache) return;
                QListWidgetItem* item = ui_->lbComments->item(editIndex_);
                // Only a blank item is renamed here. For example, New followed by Escape leaves an
                // empty item, which then takes the blank-comment name, while a non-blank item
                // keeps its text.
                if (item == nullptr || !item->text().trimmed().isEmpty()) return;
                QString text = item->text();
                lbCommentsEditDone(editIndex_, text);
                item->setText(text);
            });
    connect(ui_->btNewComment, &QPushButton::clicked, this, [this] { btNewCommentClick(); });
    connect(ui_->btEditComment, &QPushButton::clicked, this, [this] { btEditCommentClick(); });
    connect(ui_->btDeleteComment, &QPushButton::clicked, this, [this] { btDeleteCommentClick(); });
    connect(ui_->lbComments, &QListWidget::itemDoubleClicked, this, [this] { lbCommentsDblClick(); });
}

TFrameEditComments::~TFrameEditComments() = default;

void TFrameEditComments::LoadComments(TConfigFile& config, const std::string& profileName) {
    std::vector<std::string> lines;
    try {
        // A read that throws, or one that returns no lines, leaves the items the language library
        // created.
        config.GetComments(ResolvedProfile(config, profileName), lines);
    } catch (const std::exception&) {
        // The factory comments stay.
        return;
    }
    if (lines.empty()) return;
    ui_->lbComments->clear();
    for (const std::string& line : lines) AddItem(FromCp1252(line));
}

void TFrameEditComments::SaveComments(TConfigFile& config, const std::string& profileName) {
    std::vector<std::string> lines;
    // Items are written in list order, each converted to cp1252.
    for (const QString& comment : Comments()) lines.push_back(ToCp1252(comment));
    const std::string profile = ResolvedProfile(config, profileName);
    // A false return from SetComments becomes an exception that names the resolved profile.
    if (!config.SetComments(profile, lines))
        throw Exception("The comments cannot be saved under the profile name \"" + profile + "\".");
}

void TFrameEditComments::btNewCommentClick() {
    AddItem(QString());
    // The new item is the last row, so editing starts at count minus one.
    StartEdit(ui_->lbComments->count() - 1);
}

void TFrameEditComments::btEditCommentClick() {
    // With no current row the index is -1, and StartEdit then finds no item and does nothing.
    StartEdit(ui_->lbComments->currentRow());
}

void TFrameEditComments::btDeleteCommentClick() {
    QListWidget* list = ui_->lbComments;
    const int index = list->currentRow();
    // Deleting needs a current item that is also selected.
    if (index < 0 || list->currentItem() == nullptr || !list->currentItem()->isSelected()) return;
    delete list->takeItem(index);
    if (list->count() == 0) return;
    // After a delete, the row before the removed one is selected, or row 0 when the first row was
    // removed. It is found again by its text, so when names repeat, the first item with that text
    // is selected.
    const int before = index > 0 ? index - 1 : 0;
    const QString text = list->item(before)->text();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text) {
            list->setCurrentRow(i);
            return;
        }
    }
}

void TFrameEditComments::lbCommentsDblClick() {
    if (editOnDoubleClick_) btEditCommentClick();
}

void TFrameEditComments::lbCommentsEditDone(int index, QString& text) {
    std::vector<std::string> others;
    // Every item except the edited one is collected. With items "A", "B", "A", editing row 2 to
    // "A" is checked against {"A", "B"} and takes a numbered name.
    for (int i = 0; i < ui_->lbComments->count(); ++i)
        if (i != index) others.push_back(ToCp1252(ui_->lbComments->item(i)->text()));
    // The rule works on cp1252 bytes, so it compares names as they will be stored.
    text = FromCp1252(UniqueEntryName(ToCp1252(text), ToCp1252(blankCommentName_), others));
}

QStringList TFrameEditComments::Comments() const {
    QStringList comments;
    for (int i = 0; i < ui_->lbComments->count(); ++i) comments << ui_->lbComments->item(i)->text();
    return comments;
}

QListWidget* TFrameEditComments::lbComments() const {
    return ui_->lbComments;
}

void TFrameEditComments::AddItem(const QString& text) {
    auto* item = new QListWidgetItem(text, ui_->lbComments);
    // The editable flag is needed because editItem does nothing on an item that lacks it.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

void TFrameEditComments::StartEdit(int index) {
    QListWidgetItem* item = ui_->lbComments->item(index);
    if (item == nullptr) return;
    editIndex_ = index;
    // The language library's items come without the edit flag.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ui_->lbComments->setCurrentItem(item);
    ui_->lbComments->editItem(item);
}

}  // namespace quelvin
