/*
 * Runs a modal editor for one diary comment: an editable combo box lists the predefined choices
 * and starts with the current comment as its text. EditDiaryComment builds the dialog on the
 * stack, runs it and copies the combo text back only on a result of 1, converting between
 * code-page bytes and QString in both directions.
 */
#include "ui/dialogs/DlgSetComment.h"

#include "ui_DlgSetComment.h"

#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "platform/Localizer.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"

namespace quelvin {

namespace {

constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
constexpr const char* kHelpTopic = "Topics\\4._Editing_patient_files\\Entering_diary_comments.htm";

}  // namespace

TdlgSetComment::TdlgSetComment(const std::string& comment, const std::vector<std::string>& choices,
                               QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::dlgSetComment>()) {
    ui_->setupUi(this);
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    QComboBox* combo = ui_->comboComment;
    combo->clear();
    for (const std::string& choice : choices) combo->addItem(FromCp1252(choice));
    // No list entry is selected, so the shown text is only the comment set on the next line; this
    // step comes before setEditText so that clearing the selection cannot blank that text.
    combo->setCurrentIndex(-1);
    combo->setEditText(FromCp1252(comment));
    combo->setFocus();
    connect(ui_->btOkay, &QPushButton::clicked, this, [this] { done(kModalOk); });
    connect(ui_->btCancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    connect(ui_->btHelp, &QPushButton::clicked, this, Guarded([this](bool) { btHelpClick(); }));
}

TdlgSetComment::~TdlgSetComment() = default;

std::string TdlgSetComment::Comment() const {
    return ToCp1252(ui_->comboComment->currentText());
}

void TdlgSetComment::btHelpClick() {
    if (HelpSystem != nullptr) HelpSystem->ShowTopic(kHelpTopic);
}

// Replaces QDialog's default result of 0, so exec gives 2, the same Cancel code that
// EditDiaryComment tests for.
void TdlgSetComment::reject() {
    done(kModalCancel);
}

int EditDiaryComment(std::string& comment, const std::vector<std::string>& choices, QWidget* parent) {
    TdlgSetComment dialog(comment, choices, parent);
    if (dialog.exec() != kModalOk) return kModalCancel;
    comment = dialog.Comment();
    return kModalOk;
}

}  // namespace quelvin
