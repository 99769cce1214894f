/*
 * Runs the diagnostics dialog around TFrameAppSettings. Each non-spontaneous show loads the frame
 * from the config. OK saves it and closes with 1, while Cancel, Escape and closing the window end
 * in 2 without writing. ShowAppSettings sets the help topic first and reduces exec's result to
 * those two codes.
 */
#include "ui/settings/DlgAppSettings.h"

#include "ui_DlgAppSettings.h"

#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "platform/Localizer.h"
#include "platform/SlotGuard.h"
#include "ui/settings/EnterOnButton.h"
#include "ui/settings/FrameAppSettings.h"
#include "ui/widgets/BitBtnWithColor.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace quelvin {

namespace {

constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;

}  // namespace

TdlgAppSettings::TdlgAppSettings(TConfigFile& config, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::dlgAppSettings>()), config_(config) {
    ui_->setupUi(this);
    // With no language library loaded, the form keeps the texts it was built with.
    if (ResourceObject != nullptr) {
        LocalizeForm(*ResourceObject, this);
        LocalizeFrame(*ResourceObject, ui_->FrameAppSettings);
    }
    SetStandardGlyph(*ui_->btOkay, TBitBtnWithColorKind::bkOK);
    SetStandardGlyph(*ui_->btCancel, TBitBtnWithColorKind::bkCancel);
    SetStandardGlyph(*ui_->btHelp, TBitBtnWithColorKind::bkHelp);
    connect(ui_->btOkay, &QPushButton::clicked, this, Guarded([this](bool) { btOkayClick(); }));
    // Cancel goes through reject, so it ends the same way as Escape and the close button.
    connect(ui_->btCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ui_->btHelp, &QPushButton::clicked, this, Guarded([this](bool) { btHelpClick(); }));
}

TdlgAppSettings::~TdlgAppSettings() = default;

TFrameAppSettings& TdlgAppSettings::Frame() const {
    return *ui_->FrameAppSettings;
}

void TdlgAppSettings::FormShow() {
    Frame().LoadSettings(config_);
}

// A failed write raises out of here: the dialog stays open and the file as it was.
void TdlgAppSettings::btOkayClick() {
    Frame().SaveSettings(config_);
    // This is reached only when SaveSettings returns normally.
    done(kModalOk);
}

void TdlgAppSettings::btHelpClick() {
    if (HelpSystem != nullptr) HelpSystem->ShowTopic(kAppSettingsHelpTopic);
}

// No button is the default, so Enter in a field presses nothing; on a focused button it presses that one.
void TdlgAppSettings::keyPressEvent(QKeyEvent* event) {
    // Keys the helper does not take, Escape among them, get the dialog's normal handling.
    if (!PressFocusedButtonOnEnter(*this, *event)) QDialog::keyPressEvent(event);
}

void TdlgAppSettings::reject() {
    done(kModalCancel);
}

void TdlgAppSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as the window system restoring the dialog, does not reload, so the
    // user's unsaved edits stay.
    if (!event->spontaneous()) FormShow();
}

int ShowAppSettings(QWidget* parent) {
    if (HelpSystem != nullptr) HelpSystem->SetTopic(kAppSettingsHelpTopic);
    TdlgAppSettings dialog(ConfigFile(), parent);
    // Any other result of exec, including 0, becomes 2.
    return dialog.exec() == kModalOk ? kModalOk : kModalCancel;
}

}  // namespace quelvin
