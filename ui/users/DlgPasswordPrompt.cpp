/*
 * Runs the two-page login and change-password form and checks what was typed against the users
 * file. ShowLoginPrompt and ShowChangePassword each build the form on the stack and register it
 * through PromptHandleScope so LoginPromptHandle can return it. They run exec, and only after OK
 * do they read the edits, through TakeLogin or ChangePassword. Each check loads a fresh
 * PasswordFile, and the file is saved only when a password is actually set.
 */
#include "ui/users/DlgPasswordPrompt.h"

#include "ui_DlgPasswordPrompt.h"

#include "core/runtime/HelpSystem.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/text/CharSet.h"
#include "core/text/Format.h"
#include "platform/Localizer.h"
#include "platform/TextCodec.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>

#include <exception>

namespace quelvin {

namespace {

// Heights in pixels of the page area and of the whole form for each page; FormShow puts the button
// panel below the pages with the difference as its height, e.g. 191 − 115 = 76 on the login page.
constexpr int kLoginPagesHeight = 115;
constexpr int kLoginFormHeight = 191;
constexpr int kChangePagesHeight = 129;
constexpr int kChangeFormHeight = 205;

// A function-local static holds the registration; QPointer turns null by itself if the registered
// form is destroyed.
QPointer<TfrmPasswordPrompt>& OpenPrompt() {
    static QPointer<TfrmPasswordPrompt> prompt;
    return prompt;
}

// Makes the prompt reachable program-wide while an entry routine has it open.
class PromptHandleScope {
public:
    explicit PromptHandleScope(TfrmPasswordPrompt& prompt) { OpenPrompt() = &prompt; }
    // Clears the registration to null on leaving, whichever prompt it held.
    ~PromptHandleScope() { OpenPrompt() = nullptr; }
    PromptHandleScope(const PromptHandleScope&) = delete;
    PromptHandleScope& operator=(const PromptHandleScope&) = delete;
};

// The edit's text as code-page bytes; the edit is emptied, its undo history with it.
std::string TakeText(QLineEdit* edit) {
    std::string text = ToCp1252(edit->text());
    edit->setText(QString());
    return text;
}

bool IsEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A login whose entry is plain or hashed with fewer iterations is stored again with a fresh hash. The login
// stands whatever becomes of the save.
void RehashAfterLogin(PasswordFile& file, const std::string& userName, const std::string& password) {
    // Entries that are already current are never rewritten. The save runs only when SetPassword
    // succeeds, and its exceptions are logged rather than passed on, so the login result is never
    // affected.
    if (!file.NeedsRehash(userName)) return;
    try {
        if (file.SetPassword(userName, password)) SaveUsersFile(file);
    } catch (const std::exception& error) {
        LogInfo(Format("Users file not updated: %s", {error.what()}));
    }
}

}  // namespace

bool IsAcceptablePassword(std::string_view password) {
    // Counts bytes, e.g. "abcdef" (6) passes and "abcde" (5) does not.
    return password.size() > 5 && password.size() <= 10000;
}

TfrmPasswordPrompt::TfrmPasswordPrompt(Page page, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::frmPasswordPrompt>()), page_(page) {
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    ui_->Pages->setCurrentWidget(page == Page::EnterPassword ? ui_->EnterPassword : ui_->ChangePassword);
    // Fixes the designer size first; FormShow later fixes the height again for the chosen page.
    setFixedSize(size());
    if (ResourceObject != nullptr) {
        LocalizeForm(*ResourceObject, this);
        setWindowIcon(LoadIcon(*ResourceObject, "QUELVIN"));
    }
    // Filters all five edits of both pages, since eventFilter decides what to do from which edit
    // sent the key.
    for (QLineEdit* edit : {ui_->edUserName, ui_->edUserPassword, ui_->edOldPassword, ui_->edNewPassword,
                            ui_->edConfirmPassword})
        edit->installEventFilter(this);
    // 1 and 2 are the results the entry routines test for OK and Cancel.
    connect(ui_->btOkay, &QPushButton::clicked, this, [this] { done(1); });
    connect(ui_->btCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(ui_->btHelp, &QPushButton::clicked, this, [this] { btHelpClick(); });
}

TfrmPasswordPrompt::~TfrmPasswordPrompt() = default;

void TfrmPasswordPrompt::SetOffsets(int vertical, int horizontal) {
    verticalOffset_ = vertical;
    horizontalOffset_ = horizontal;
}

void TfrmPasswordPrompt::reject() {
    done(2);
}

void TfrmPasswordPrompt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();  // not again when the window system restores it
}

// Centred on the primary screen by the size the form has now, then moved by the offsets; then the page's
// heights, which fix the form's size.
void TfrmPasswordPrompt::FormShow() {
    QRect desktop(0, 0, 0, 0);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) desktop = screen->geometry();
    // Centring example: on a 1920-pixel screen with a 300-pixel form, left is (1920 − 300) / 2 =
    // 810, plus the horizontal offset.
    const int left = desktop.left() + (desktop.width() - width()) / 2 + horizontalOffset_;
    const int top = desktop.top() + (desktop.height() - height()) / 2 + verticalOffset_;
    move(left, top);

    const bool login = page_ == Page::EnterPassword;
    const int pagesHeight = login ? kLoginPagesHeight : kChangePagesHeight;
    const int formHeight = login ? kLoginFormHeight : kChangeFormHeight;
    ui_->Pages->setGeometry(0, 0, width(), pagesHeight);
    ui_->pnlButtons->setGeometry(0, pagesHeight, width(), formHeight - pagesHeight);
    setFixedSize(width(), formHeight);
    (login ? ui_->edUserName : ui_->edOldPassword)->setFocus();
}

// Enter moves on to the next edit, or acts as OK in the page's last edit; the key goes no further.
bool TfrmPasswordPrompt::eventFilter(QObject* watched, QEvent* event) {
    // Only Enter key presses are handled here; every other event goes to the base filter.
    if (!IsEnter(event)) return QDialog::eventFilter(watched, event);
    if (watched == ui_->edUserName)
        ui_->edUserPassword->setFocus();
    else if (watched == ui_->edOldPassword)
        ui_->edNewPassword->setFocus();
    else if (watched == ui_->edNewPassword)
        ui_->edConfirmPassword->setFocus();
    else if (watched == ui_->edUserPassword || watched == ui_->edConfirmPassword)
        ui_->btOkay->click();
    else
        return QDialog::eventFilter(watched, event);
    return true;
}

void TfrmPasswordPrompt::btHelpClick() {
    if (HelpSystem == nullptr) return;
    HelpSystem->ShowTopic(page_ == Page::EnterPassword ? kLoginHelpTopic : kChangePasswordHelpTopic);
}

void TfrmPasswordPrompt::TakeLogin(std::string& userName, std::string& password) {
    // The name is read but left in its edit; only the password edit is cleared.
    userName = TrimBlanksAndControls(ToCp1252(ui_->edUserName->text()));
    password = TrimBlanksAndControls(TakeText(ui_->edUserPassword));
}

bool TfrmPasswordPrompt::ChangePassword(const std::string& userName) {
    // Only the old password is trimmed, so blanks around the new one stay part of it and count
    // toward its length.
    const std::string oldPassword = TrimBlanksAndControls(TakeText(ui_->edOldPassword));
    const std::string newPassword = TakeText(ui_->edNewPassword);
    const std::string confirmation = TakeText(ui_->edConfirmPassword);
    // All three edits are already cleared, so each refusal leaves no password in a widget. The
    // checks run in order: mismatch, length, old password, then SetPassword.
    if (newPassword != confirmation) return false;
    if (!IsAcceptablePassword(newPassword)) return false;
    PasswordFile file(PasswordFileName());
    file.Load();
    if (!file.CheckPassword(userName, oldPassword)) return false;
    if (!file.SetPassword(userName, newPassword)) return false;
    // Exceptions from the save are not caught here.
    SaveUsersFile(file);
    return true;
}

LoginLevel ShowLoginPrompt(std::string& userName, bool& mustChange, int verticalOffset,
                           int horizontalOffset) {
    TfrmPasswordPrompt form(TfrmPasswordPrompt::Page::EnterPassword);
    form.SetOffsets(verticalOffset, horizontalOffset);
    int result = 0;
    {
        // The scope ends with exec, so LoginPromptHandle is null again while the entry is read and
        // checked.
        const PromptHandleScope handle(form);
        result = form.exec();
    }
    // Cancel, Escape and the close button all give None and leave userName and mustChange
    // untouched.
    if (result != 1) return LoginLevel::None;
    std::string name;
    std::string password;
    form.TakeLogin(name, password);
    PasswordFile file(PasswordFileName());
    file.Load();  // a file that does not load makes every name unknown
    const LoginLevel level = file.Verify(name, password);
    // Only a successful check can rewrite the file; a wrong password never does.
    if (level == LoginLevel::User || level == LoginLevel::Administrator)
        RehashAfterLogin(file, name, password);
    userName = name;
    // This is set from the trimmed password even when Verify fails.
    mustChange = !IsAcceptablePassword(password);
    return level;
}

int ShowChangePassword(const std::string& userName) {
    TfrmPasswordPrompt form(TfrmPasswordPrompt::Page::ChangePassword);
    form.setWindowTitle(FromCp1252(userName));
    // This registration lasts until return, so it also covers ChangePassword.
    const PromptHandleScope handle(form);
    const int result = form.exec();
    if (result != 1) return result;
    // Every refusal in ChangePassword gives 7; any exec result other than 1 is returned unchanged.
    return form.ChangePassword(userName) ? 1 : 7;
}

TfrmPasswordPrompt* LoginPromptHandle() {
    return OpenPrompt().data();
}

}  // namespace quelvin
