/*
 * Wraps the profile list frame in a modal dialog: the constructor passes the main window's hooks
 * to the frame and connects the dialog's buttons and the frame's New, Delete and Edit buttons,
 * found by object name, to the click handlers here. Each handler that acts on the list first calls
 * FinishEditing, so a rename still open is committed before the settings are read or a question is
 * asked. SelectConfiguration builds the hooks from the main window and runs the dialog.
 */
#include "ui/profiles/DlgSelectConfig.h"

#include "ui_DlgSelectConfig.h"

#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/text/Format.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/SlotGuard.h"
#include "ui/MainWindow.h"
#include "ui/profiles/FrameSelectConfig.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace quelvin {

namespace {

constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kTextDeleteQuestion = 166;
constexpr int kTextDeleteCaption = 167;
constexpr int kTextBlankProfile = 190;
constexpr const char* kHelpTopic = "Topics\\7._Configuring_Quelvin_Pro_v3\\Configuring_Quelvin_Pro_v3.htm";

}  // namespace

TdlgSelectConfig::TdlgSelectConfig(TConfigFile& config, ProfileChooserHooks hooks, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::dlgSelectConfig>()),
      config_(config),
      hooks_(std::move(hooks)) {
    ui_->setupUi(this);
    // Without the resource object the form keeps the texts of its setup.
    if (ResourceObject != nullptr) {
        LocalizeForm(*ResourceObject, this);
        LocalizeFrame(*ResourceObject, ui_->FrameSelectConfig);
    }
    TFrameSelectConfig& frame = Frame();
    frame.SetFirstRunSetup(hooks_.FirstRunSetup);
    frame.SetEditSettings(hooks_.EditSettings);
    connect(ui_->btOkay, &QPushButton::clicked, this, Guarded([this](bool) { btOkayClick(); }));
    connect(ui_->btHelp, &QPushButton::clicked, this, Guarded([this](bool) { btHelpClick(); }));
    auto* frameUi = ui_->FrameSelectConfig;
    connect(frameUi->findChild<QPushButton*>("btNewConfig"), &QPushButton::clicked, this,
            Guarded([this](bool) { FrameSelectConfigbtNewConfigClick(); }));
    connect(frameUi->findChild<QPushButton*>("btDeleteConfig"), &QPushButton::clicked, this,
            Guarded([this](bool) { FrameSelectConfigbtDeleteConfigClick(); }));
    connect(frameUi->findChild<QPushButton*>("btEditConfig"), &QPushButton::clicked, this,
            Guarded([this](bool) { FrameSelectConfigbtEditConfigClick(); }));
}

TdlgSelectConfig::~TdlgSelectConfig() = default;

TFrameSelectConfig& TdlgSelectConfig::Frame() const {
    return *ui_->FrameSelectConfig;
}

void TdlgSelectConfig::LoadNames() {
    Frame().SetBlankName(GetResourceString(kTextBlankProfile));
    Frame().LoadNames(config_);
}

int TdlgSelectConfig::Execute() {
    LoadNames();
    // Any result of exec other than OK, including one from QDialog's own reject, is reported as 2.
    return exec() == kModalOk ? kModalOk : kModalCancel;
}

void TdlgSelectConfig::btOkayClick() {
    // Commits an open rename first, since it makes the renamed profile current and the colours
    // read next come from the current profile.
    Frame().FinishEditing();
    TGraphColors colors;
    config_.GetGraphColors(colors);
    if (hooks_.ApplyGraphColors) hooks_.ApplyGraphColors(colors);
    done(kModalOk);
}

void TdlgSelectConfig::btHelpClick() {
    if (HelpSystem != nullptr) HelpSystem->ShowTopic(kHelpTopic);
}

void TdlgSelectConfig::FrameSelectConfigbtNewConfigClick() {
    Frame().btNewConfigClick();
}

void TdlgSelectConfig::FrameSelectConfigbtDeleteConfigClick() {
    Frame().FinishEditing();
    // The question names config_.CurrentConfig(); the frame then deletes its selected item, and
    // only after a Yes.
    const std::string question = Format(GetResourceString(kTextDeleteQuestion), {config_.CurrentConfig()});
    if (AskYesNo(GetResourceString(kTextDeleteCaption), question) == kAnswerYes) Frame().DeleteSelected();
}

void TdlgSelectConfig::FrameSelectConfigbtEditConfigClick() {
    Frame().FinishEditing();
    Frame().btEditConfigClick();
}

// Escape is OK: every choice has taken effect already. An open in-place edit takes the key first.
void TdlgSelectConfig::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape is taken; with a modifier it, like every other key, goes to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Guarded([this] { btOkayClick(); })();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TdlgSelectConfig::closeEvent(QCloseEvent* event) {
    // Finishes a rename before the dialog ends, then closes with 2, so Execute reports the close
    // box as a cancel.
    Guarded([this] { Frame().FinishEditing(); })();
    event->accept();
    done(kModalCancel);
}

int SelectConfiguration(TfrmMain& window) {
    ProfileChooserHooks hooks;
    // The hooks capture the window by reference; the dialog lives only for this call, inside the
    // window's lifetime.
    hooks.FirstRunSetup = [&window] { window.FirstRunSetup(); };
    hooks.EditSettings = [&window] { window.Services().ShowSetupDialog(window, "tabHardwareSettings"); };
    hooks.ApplyGraphColors = [&window](const TGraphColors& colors) {
        // Nothing is applied when the main window has no readings graph.
        if (TFrameGraph* graph = window.GraphBP()) graph->Graph->Graph().Colors = colors;
    };
    TdlgSelectConfig dialog(ConfigFile(), std::move(hooks), &window);
    return dialog.Execute();
}

}  // namespace quelvin
