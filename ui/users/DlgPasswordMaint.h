#pragma once
// The users dialog (form frmPasswordMaint): the logged-in administrator adds, deletes and resets users,
// changes their level and sets the protection switch and the auto-logoff minutes. The dialog edits its own
// PasswordFile in memory and writes the file only on Done. Rows hold name and level text, the level code as
// item data; no password field ever reaches a widget.

#include "clinic/users/PasswordFile.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>

class QTreeWidgetItem;

namespace Ui {
class frmPasswordMaint;
}

namespace quelvin {

class TfrmPasswordMaint : public QDialog {
    Q_OBJECT
public:
    // `userName` is the logged-in user; `defaultPassword` is what new and reset users get.
    TfrmPasswordMaint(std::string userName, std::string fileName, std::string defaultPassword,
                      QWidget* parent = nullptr);
    ~TfrmPasswordMaint() override;

    // Captions from the language library and the icon "QUELVIN".
    void Localize();
    // Loads the file (a failed load leaves the list empty), fills the list and shows the settings.
    void LoadFile();

    void FillUserList();
    // Name and level of a row; false, with an empty name and None, when the row holds no user.
    bool ParseUserRow(const QTreeWidgetItem* row, std::string& name, LoginLevel& level) const;
    void ShowProtectionSettings();
    void ShowAutoLogoff(bool on);
    void SetEditMode(bool on);
    void AddNewUser();
    void ApplyToFile();

    const PasswordFile& File() const { return file_; }

    // The bottom buttons' actions; btCancelClick asks when users were changed.
    void btDoneClick();
    void btCancelClick();
    void reject() override;  // Escape and the close button act as Cancel

private:
    void btNewUserClick();
    void btCancel_EditClick();
    void btDeleteUserClick();
    void btResetUserPasswordClick();
    void btChangeUserLevelClick();
    void btHelpClick();
    void cbPasswordsInUseClick();
    void cbAutoLogoffEnabledClick();

    // The selected row's user; false, after warning 413, when no row is selected.
    bool SelectedUser(std::string& name, LoginLevel& level) const;
    bool IsOwnAccount(const std::string& name) const;
    // The selected row's user when it is not the logged-in one; that one gets the warning given.
    bool SelectedOtherUser(int ownAccountWarning, std::string& name, LoginLevel& level) const;
    void SelectUser(const std::string& name);

    std::unique_ptr<Ui::frmPasswordMaint> ui_;
    std::string userName_;
    std::string defaultPassword_;
    PasswordFile file_;
};

// Shows the users dialog modally on the users file beside the program (or on `fileName`) for the logged-in
// user; true when it was closed with Done.
bool ShowUserMaintenance(const std::string& userName);
bool ShowUserMaintenance(const std::string& userName, const std::string& fileName);

// The open users dialog, null otherwise.
TfrmPasswordMaint* UserMaintenanceHandle();
// Closes an open users dialog with 2, without a question and without saving (the auto-logoff's lock).
void CancelUserMaintenanceForLock();

}  // namespace quelvin
