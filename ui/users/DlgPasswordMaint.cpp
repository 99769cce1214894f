#include "ui/users/DlgPasswordMaint.h"

#include "ui_DlgPasswordMaint.h"

#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/text/CharSet.h"
#include "core/text/Cp1252.h"
#include "core/text/Format.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "ui/users/UserNameEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>

namespace quelvin {

namespace {

constexpr int kYes = 6;
constexpr int kMaxAutoLogoffMinutes = 240;
constexpr const char* kHelpTopic = "Topics\\8._Administrative_tools\\Managing_user_accounts.htm";
// The level code of a row (column 0).
constexpr int kLevelCodeRole = Qt::UserRole;

QPointer<TfrmPasswordMaint> openDialog;

std::string Text(int number) {
    return GetResourceString(number);
}

void Warn(int number) {
    ShowWarning("", Text(number));
}

bool AskAbout(int number, const std::string& name) {
    return AskYesNo("", Format(Text(number), {name})) == kYes;
}

}  // namespace

TfrmPasswordMaint::TfrmPasswordMaint(std::string userName, std::string fileName, std::string defaultPassword,
                                     QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::frmPasswordMaint>()),
      userName_(std::move(userName)),
      defaultPassword_(std::move(defaultPassword)),
      file_(std::move(fileName)) {
    ui_->setupUi(this);
    ui_->edName->setValidator(new UserNameFilter(ui_->edName));
    Localize();
    SetEditMode(false);

    const auto on = [this](QAbstractButton* button, void (TfrmPasswordMaint::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                Guarded([this, handler](bool) { (this->*handler)(); }));
    };
    on(ui_->btNewUser, &TfrmPasswordMaint::btNewUserClick);
    on(ui_->btOkay_Edit, &TfrmPasswordMaint::AddNewUser);
    on(ui_->btCancel_Edit, &TfrmPasswordMaint::btCancel_EditClick);
    on(ui_->btDeleteUser, &TfrmPasswordMaint::btDeleteUserClick);
    on(ui_->btResetUserPassword, &TfrmPasswordMaint::btResetUserPasswordClick);
    on(ui_->btChangeUserLevel, &TfrmPasswordMaint::btChangeUserLevelClick);
    on(ui_->btDone, &TfrmPasswordMaint::btDoneClick);
    on(ui_->btCancel, &TfrmPasswordMaint::btCancelClick);
    on(ui_->btHelp, &TfrmPasswordMaint::btHelpClick);
    on(ui_->cbPasswordsInUse, &TfrmPasswordMaint::cbPasswordsInUseClick);
    on(ui_->cbAutoLogoffEnabled, &TfrmPasswordMaint::cbAutoLogoffEnabledClick);
    // Enter in the name edit acts as OK of the edit panel.
    connect(ui_->edName, &QLineEdit::returnPressed, this, Guarded([this] { AddNewUser(); }));
}

TfrmPasswordMaint::~TfrmPasswordMaint() = default;

void TfrmPasswordMaint::Localize() {
    if (ResourceObject == nullptr) return;
    LocalizeForm(*ResourceObject, this);
    setWindowIcon(LoadIcon(*ResourceObject, "QUELVIN"));
}

void TfrmPasswordMaint::LoadFile() {
    file_.Load();  // a file that does not load leaves the list empty; Done then asks for an administrator
    FillUserList();
    ShowProtectionSettings();
}

void TfrmPasswordMaint::FillUserList() {
    QTreeWidget* list = ui_->lbUsers;
    const int selected = list->indexOfTopLevelItem(list->currentItem());
    struct Row {
        std::string name;
        std::string key;  // the name without letter case
        LoginLevel level;
    };
    std::vector<Row> rows;
    std::string name;
    std::string field;  // the stored password field: read because GetUser gives it, never shown
    LoginLevel level = LoginLevel::None;
    for (int i = 0; file_.GetUser(i, name, level, field); ++i)
        rows.push_back({name, Cp1252Lower(name), level});
    field.clear();
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });

    list->clear();
    for (const Row& row : rows) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, FromCp1252(row.name));
        const int text = row.level == LoginLevel::User            ? 419
                         : row.level == LoginLevel::Administrator ? 420
                                                                  : 421;
        item->setText(1, FromCp1252(Text(text)));
        item->setData(0, kLevelCodeRole, QString::fromStdString(LevelToCode(row.level)));
    }
    const int count = list->topLevelItemCount();
    if (count == 0) return;
    list->setCurrentItem(list->topLevelItem(selected >= 0 && selected < count ? selected : count - 1));
}

bool TfrmPasswordMaint::ParseUserRow(const QTreeWidgetItem* row, std::string& name, LoginLevel& level) const {
    name.clear();
    level = LoginLevel::None;
    if (row == nullptr) return false;
    const QVariant code = row->data(0, kLevelCodeRole);
    if (!code.isValid()) return false;
    name = ToCp1252(row->text(0));
    level = LevelFromCode(code.toString().toStdString());
    return true;
}

void TfrmPasswordMaint::ShowProtectionSettings() {
    ui_->cbPasswordsInUse->setChecked(file_.PasswordsInUse);
    ui_->cbAutoLogoffEnabled->setEnabled(ui_->cbPasswordsInUse->isChecked());
    ui_->edAutoLogoffTime->setRange(-kMaxAutoLogoffMinutes, kMaxAutoLogoffMinutes);
    ui_->edAutoLogoffTime->setValue(file_.AutoLogoffMinutes);
    ShowAutoLogoff(file_.AutoLogoffMinutes >= 0);
}

void TfrmPasswordMaint::ShowAutoLogoff(bool on) {
    ui_->cbAutoLogoffEnabled->setChecked(on);
    ui_->lblAutoLogoff->setVisible(on);
    ui_->edAutoLogoffTime->setVisible(on);
    QSpinBox* minutes = ui_->edAutoLogoffTime;
    int value = std::abs(minutes->value());
    if (on) {
        if (value == 0) value = 5;
        minutes->setRange(1, kMaxAutoLogoffMinutes);
        minutes->setValue(value);
    } else {
        // The last minutes chosen survive, negated, in the file.
        minutes->setRange(-kMaxAutoLogoffMinutes, kMaxAutoLogoffMinutes);
        minutes->setValue(-value);
    }
}

void TfrmPasswordMaint::SetEditMode(bool on) {
    ui_->pnlEdit->setVisible(on);
    for (QWidget* button :
         {static_cast<QWidget*>(ui_->btDone), static_cast<QWidget*>(ui_->btCancel),
          static_cast<QWidget*>(ui_->btDeleteUser), static_cast<QWidget*>(ui_->btNewUser),
          static_cast<QWidget*>(ui_->btResetUserPassword), static_cast<QWidget*>(ui_->btChangeUserLevel)})
        button->setEnabled(!on);
    if (on) ui_->edName->setFocus();
}

void TfrmPasswordMaint::AddNewUser() {
    const std::string name = TrimBlanksAndControls(ToCp1252(ui_->edName->text()));
    std::string field;
    LoginLevel level = LoginLevel::None;
    if (name.empty()) {
        Warn(414);
        ui_->edName->setFocus();
        return;
    }
    if (file_.FindUser(name, field, level)) {
        Warn(432);
        ui_->edName->setFocus();
        return;
    }
    if (IsOwnAccount(name)) {
        Warn(411);
        return;
    }
    file_.AddUser(name, defaultPassword_, LoginLevel::User);
    FillUserList();
    SetEditMode(false);
    SelectUser(name);
}

void TfrmPasswordMaint::ApplyToFile() {
    std::string name;
    LoginLevel level = LoginLevel::None;
    for (int i = 0; i < ui_->lbUsers->topLevelItemCount(); ++i) {
        if (ParseUserRow(ui_->lbUsers->topLevelItem(i), name, level)) file_.SetLevel(name, level);
    }
    file_.AutoLogoffMinutes = ui_->edAutoLogoffTime->value();
    file_.PasswordsInUse = ui_->cbPasswordsInUse->isChecked();
}

void TfrmPasswordMaint::btNewUserClick() {
    ui_->edName->clear();
    SetEditMode(true);
}

void TfrmPasswordMaint::btCancel_EditClick() {
    SetEditMode(false);
}

void TfrmPasswordMaint::btDeleteUserClick() {
    std::string name;
    LoginLevel level = LoginLevel::None;
    if (!SelectedOtherUser(410, name, level)) return;
    if (!AskAbout(430, name)) return;
    file_.DeleteUser(name);
    FillUserList();
}

void TfrmPasswordMaint::btResetUserPasswordClick() {
    std::string name;
    LoginLevel level = LoginLevel::None;
    if (!SelectedOtherUser(422, name, level)) return;
    if (!AskAbout(431, name)) return;
    file_.SetPassword(name, defaultPassword_);
    ShowInformation("", Text(425));
}

void TfrmPasswordMaint::btChangeUserLevelClick() {
    std::string name;
    LoginLevel level = LoginLevel::None;
    if (!SelectedOtherUser(411, name, level)) return;
    file_.SetLevel(name, level == LoginLevel::User ? LoginLevel::Administrator : LoginLevel::User);
    FillUserList();
}

void TfrmPasswordMaint::btDoneClick() {
    ApplyToFile();
    if (file_.CountUsers(LoginLevel::Administrator) == 0) {
        Warn(412);
        return;
    }
    // An administrator whose entry is damaged cannot log in: saved so, the file would have no one to mend it.
    if (!file_.HasUsableAdministrator()) {
        std::string names;
        for (const std::string& name : file_.DamagedUsers(LoginLevel::Administrator))
            names += (names.empty() ? "" : ", ") + name;
        ShowWarning("", Text(412) + "\n\n" + Format(UsersNoUsableAdministratorText, {names}));
        return;
    }
    // Always written: the switches and the minutes are no change of the user lists. A failed save raises
    // and leaves the dialog open.
    SaveUsersFile(file_);
    done(1);
}

void TfrmPasswordMaint::btCancelClick() {
    if (file_.Modified() && AskYesNo("", Text(429)) != kYes) return;
    done(2);
}

void TfrmPasswordMaint::btHelpClick() {
    if (HelpSystem != nullptr) HelpSystem->ShowTopic(kHelpTopic);
}

void TfrmPasswordMaint::cbPasswordsInUseClick() {
    const bool protection = ui_->cbPasswordsInUse->isChecked();
    ui_->cbAutoLogoffEnabled->setEnabled(protection);
    ShowAutoLogoff(ui_->cbAutoLogoffEnabled->isChecked() && protection);
}

void TfrmPasswordMaint::cbAutoLogoffEnabledClick() {
    ShowAutoLogoff(ui_->cbAutoLogoffEnabled->isChecked());
}

void TfrmPasswordMaint::reject() {
    Guarded([this] { btCancelClick(); })();
}

bool TfrmPasswordMaint::SelectedUser(std::string& name, LoginLevel& level) const {
    const QList<QTreeWidgetItem*> selected = ui_->lbUsers->selectedItems();
    if (selected.isEmpty() || !ParseUserRow(selected.front(), name, level)) {
        Warn(413);
        return false;
    }
    return true;
}

bool TfrmPasswordMaint::IsOwnAccount(const std::string& name) const {
    return SameTextCp1252(name, userName_);
}

bool TfrmPasswordMaint::SelectedOtherUser(int ownAccountWarning, std::string& name, LoginLevel& level) const {
    if (!SelectedUser(name, level)) return false;
    if (!IsOwnAccount(name)) return true;
    Warn(ownAccountWarning);
    return false;
}

void TfrmPasswordMaint::SelectUser(const std::string& name) {
    std::string rowName;
    LoginLevel level = LoginLevel::None;
    for (int i = 0; i < ui_->lbUsers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui_->lbUsers->topLevelItem(i);
        if (ParseUserRow(item, rowName, level) && SameTextCp1252(rowName, name)) {
            ui_->lbUsers->setCurrentItem(item);
            return;
        }
    }
}

bool ShowUserMaintenance(const std::string& userName) {
    return ShowUserMaintenance(userName, PasswordFileName());
}

bool ShowUserMaintenance(const std::string& userName, const std::string& fileName) {
    TfrmPasswordMaint dialog(userName, fileName, ConfigFile().GetDefaultUserPassword());
    dialog.LoadFile();
    openDialog = &dialog;
    const int result = dialog.exec();
    openDialog = nullptr;
    return result == 1;
}

TfrmPasswordMaint* UserMaintenanceHandle() {
    return openDialog.data();
}

void CancelUserMaintenanceForLock() {
    if (TfrmPasswordMaint* dialog = UserMaintenanceHandle()) dialog->done(2);
}

}  // namespace quelvin
