/*
 * Shows the program's modal boxes through one function, Show, which turns the code-page texts into
 * QStrings, lets an installed responder answer in place of a window or else runs a TdlgYesNo, then
 * calls the after-box hook. The responder and the hook live in function-local statics, so setting
 * either changes every later box. Each public entry point pairs its button captions with the
 * result codes the buttons return; TdlgYesNo builds one button per pair, and the first one is the
 * default.
 */
#include "platform/MessageBoxes.h"

#include "core/runtime/ResourceDLL.h"
#include "platform/Localizer.h"
#include "platform/TextCodec.h"
#include "platform/TransientOwner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quelvin {
namespace {

MessageResponder& Responder() {
    static MessageResponder responder;
    return responder;
}

std::function<void()>& AfterHook() {
    static std::function<void()> hook;
    return hook;
}

// Captions come from the loaded language library; with none loaded every button gets an empty
// caption.
QString ButtonCaption(const char* name) {
    return ResourceObject != nullptr ? GetLineQ(*ResourceObject, name, 0) : QString();
}

int Show(MessageKind kind, std::string_view caption, std::string_view text, const QStringList& buttons,
         const QList<int>& results) {
    // An empty caption is shown as a single space.
    const QString title = caption.empty() ? QStringLiteral(" ") : FromCp1252(caption);
    const QString message = FromCp1252(text);
    int result = 2;
    if (Responder()) {
        // The responder sees the captions but not the result codes, so it must return codes such
        // as 6, 7 or 1 itself.
        result = Responder()({kind, title, message, buttons});
    } else {
        // Without a parent, so that a disabled main window (a report runs) leaves it usable, and above the
        // window that owns the report's windows while one does.
        TdlgYesNo box;
        KeepAbove(box, TransientOwner());
        box.Setup(kind, title, message, buttons, results);
        result = box.exec();
    }
    // The hook runs on both paths, also when a responder answered.
    if (AfterHook()) AfterHook()();
    return result;
}

}  // namespace

void SetMessageResponder(MessageResponder responder) {
    Responder() = std::move(responder);
}

MessageResponder CurrentMessageResponder() {
    return Responder();
}

void SetAfterMessageHook(std::function<void()> hook) {
    AfterHook() = std::move(hook);
}

int AskYesNo(std::string_view caption, std::string_view text, int /*flags*/) {
    // Yes comes first and so is the default; Yes gives 6, No 7.
    return Show(MessageKind::Confirmation, caption, text, {ButtonCaption("btYes"), ButtonCaption("btNo")},
                {6, 7});
}

int ShowWarning(std::string_view caption, std::string_view text) {
    return Show(MessageKind::Warning, caption, text, {ButtonCaption("btOkay")}, {1});
}

int ShowInformation(std::string_view caption, std::string_view text) {
    return Show(MessageKind::Information, caption, text, {ButtonCaption("btOkay")}, {1});
}

TdlgYesNo::TdlgYesNo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgYesNo"));
    setModal(true);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("MsgBox"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    auto* row = new QHBoxLayout();
    icon_ = new QLabel(box);
    text_ = new QLabel(box);
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    row->addWidget(icon_);
    row->addWidget(text_, 1);
    layout->addLayout(row);
    buttonRow_ = new QHBoxLayout();
    buttonRow_->addStretch();
    layout->addLayout(buttonRow_);
    // Localising runs before Setup adds the buttons, so it sees only the widgets built here.
    if (ResourceObject != nullptr) {
        LocalizeForm(*ResourceObject, this);
        const QIcon icon = LoadIcon(*ResourceObject, "QUELVIN");
        if (!icon.isNull()) setWindowIcon(icon);
    }
}

void TdlgYesNo::Setup(MessageKind kind, const QString& caption, const QString& text,
                      const QStringList& buttons, const QList<int>& results) {
    setWindowTitle(caption);
    text_->setText(text);
    // Indexed in MessageKind's order: Confirmation 0 gets the question icon, Warning 1 the warning
    // icon, Information 2 the information icon.
    const QStyle::StandardPixmap pictures[] = {QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxWarning,
                                               QStyle::SP_MessageBoxInformation};
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon_->setPixmap(
        style()->standardIcon(pictures[static_cast<int>(kind)], nullptr, this).pixmap(size, size));
    // Buttons and results pair by position, and entries beyond the shorter list are dropped. With
    // autoDefault off, Enter presses the first button even when another one has focus.
    for (int i = 0; i < buttons.size() && i < results.size(); ++i) {
        auto* button = new QPushButton(buttons[i], this);
        button->setObjectName(QStringLiteral("qt_button_%1").arg(i));
        button->setAutoDefault(false);
        if (i == 0) button->setDefault(true);
        const int result = results[i];
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttonRow_->addWidget(button);
        buttons_.append(button);
    }
    // With a stretch before and after them, the buttons sit centred in their row.
    buttonRow_->addStretch();
}

QString TdlgYesNo::MessageText() const {
    return text_->text();
}

void TdlgYesNo::reject() {
    // QDialog's own reject would end the box with 0; this makes it 2, the same code Show starts
    // from.
    done(2);
}

}  // namespace quelvin
