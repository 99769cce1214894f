#pragma once
// The login and change-password dialog (form "frmPasswordPrompt"): one small form with two pages, shown by
// ShowLoginPrompt and ShowChangePassword. Both load the users file afresh each time; no password is kept in
// a widget once it has been read.

#include "clinic/users/PasswordFile.h"

#include <QDialog>

#include <memory>
#include <string>
#include <string_view>

namespace Ui {
class frmPasswordPrompt;
}

namespace quelvin {

// Topics that btHelp opens on the two pages.
inline constexpr const char* kLoginHelpTopic = "Topics\\Logging_in\\Entering_your_user_name_and_password.htm";
inline constexpr const char* kChangePasswordHelpTopic = "Topics\\Logging_in\\Changing_your_password.htm";

// More than 5 and at most 10000 code-page characters (one byte each), counted as given.
bool IsAcceptablePassword(std::string_view password);

class TfrmPasswordPrompt : public QDialog {
    Q_OBJECT
public:
    enum class Page { EnterPassword, ChangePassword };

    explicit TfrmPasswordPrompt(Page page, QWidget* parent = nullptr);
    ~TfrmPasswordPrompt() override;

    Page CurrentPage() const { return page_; }
    // Pixels from the centred place, added when the form is shown.
    void SetOffsets(int vertical, int horizontal);

    // The login page's name and password, each trimmed; the password edit is cleared on reading.
    void TakeLogin(std::string& userName, std::string& password);
    // The change page's steps against the users file; every password edit is cleared on reading.
    bool ChangePassword(const std::string& userName);

public slots:
    void reject() override;  // Escape and the close button give 2

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void btHelpClick();

    std::unique_ptr<Ui::frmPasswordPrompt> ui_;
    Page page_;
    int verticalOffset_ = 0;
    int horizontalOffset_ = 0;
};

// 0 cancelled; otherwise PasswordFile::Verify of the trimmed name and password. On OK `userName` gets the
// trimmed name and `mustChange` is set when the trimmed password is not acceptable; on Cancel both stay.
// A user whose entry NeedsRehash is stored with a fresh hash after a successful check.
LoginLevel ShowLoginPrompt(std::string& userName, bool& mustChange, int verticalOffset, int horizontalOffset);
// 1 changed (on disk), 2 cancelled, 7 refused.
int ShowChangePassword(const std::string& userName);

// The prompt while ShowLoginPrompt or ShowChangePassword has it open; null otherwise.
TfrmPasswordPrompt* LoginPromptHandle();

}  // namespace quelvin
