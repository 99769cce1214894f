#include "ui/settings/DlgSetupConfig.h"

#include "ui_DlgSetupConfig.h"

#include "core/fs/ProgramFolder.h"
#include "core/ini/IniFile.h"
#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "graphs/FrameReportFormat.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "platform/TransientOwner.h"
#include "ui/FileCommands.h"
#include "ui/settings/EnterOnButton.h"
#include "ui/settings/FrameEditComments.h"
#include "ui/settings/FrameExport.h"
#include "ui/settings/FrameInternetOptions.h"
#include "ui/settings/FrameSelectColors.h"
#include "ui/settings/FrameSelectPort.h"
#include "ui/settings/GraphColorsHost.h"
#include "ui/settings/PrefixInput.h"
#include "ui/widgets/BitBtnWithColor.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>

#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

namespace quelvin {

namespace {

constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
constexpr int kMissingPrefixText = 437;
constexpr int kReportNameText = 206;
constexpr int kCommentNameText = 207;
constexpr int kCaptionText = 212;
constexpr const char* kPatientFilePathKey = "Patient File Path";

constexpr std::array<std::pair<const char*, const char*>, 7> kHelpTopics = {{
    {"tabHardwareSettings", "Topics\\7._Configuring_Quelvin_Pro_v3\\Hardware_settings.htm"},
    {"tabMisc", "Topics\\7._Configuring_Quelvin_Pro_v3\\Data_settings.htm"},
    {"tabColorPreferences", "Topics\\7._Configuring_Quelvin_Pro_v3\\Customizing_colors.htm"},
    {"tabComments", "Topics\\7._Configuring_Quelvin_Pro_v3\\Customizing_Comments_menu.htm"},
    {"tabInternetOptions", "Topics\\7._Configuring_Quelvin_Pro_v3\\Configuring_email.htm"},
    {"tabReportFormat", "Topics\\7._Configuring_Quelvin_Pro_v3\\Formatting_reports.htm"},
    {"tabExport", "Topics\\7._Configuring_Quelvin_Pro_v3\\Exporting_data_file.htm"},
}};

bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

std::string CurrentFolder() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

// A folder as the first run stores it: without a trailing "/" (the root keeps its one).
std::string WithoutTrailingDelimiter(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

QString DefaultFolderPicker(QWidget* parent, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, QString(), start);
}

}  // namespace

std::string SetupPageHelpTopic(const std::string& page) {
    for (const auto& [name, topic] : kHelpTopics)
        if (page == name) return topic;
    return {};
}

TdlgSetupConfig::TdlgSetupConfig(TConfigFile& config, GraphColorsHost* graphs, QWidget* parent)
    : QDialog(parent),
      ChooseFolder(DefaultFolderPicker),
      ui_(std::make_unique<Ui::dlgSetupConfig>()),
      config_(config),
      graphs_(graphs) {
    ui_->setupUi(this);
    // The report page's frame needs the settings object, which a form cannot give it.
    reportFormat_ = new TFrameReportFormat(config_, ui_->tabReportFormat);
    reportFormat_->setObjectName(QStringLiteral("FrameReportFormat"));
    reportFormat_->setProperty("kind", QStringLiteral("TFrame"));
    ui_->layout_tabReportFormat->insertWidget(0, reportFormat_, 1);

    if (ResourceObject != nullptr) {
        LocalizeForm(*ResourceObject, this);
        for (QWidget* frame : std::initializer_list<QWidget*>{reportFormat_, ui_->FrameSelectColors,
                                                              ui_->FrameSelectPort, ui_->FrameEditComments,
                                                              ui_->FrameInternetOptions, ui_->FrameExport})
            LocalizeFrame(*ResourceObject, frame);
    }
    // A dialog's push buttons default to auto-default, which lets Enter in any field press one of the
    // frames' buttons (a new comment, a port test); none is the dialog's default here.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    SetStandardGlyph(*ui_->btOkay, TBitBtnWithColorKind::bkOK);
    SetStandardGlyph(*ui_->btCancel, TBitBtnWithColorKind::bkCancel);
    SetStandardGlyph(*ui_->btHelp, TBitBtnWithColorKind::bkHelp);

    // Editing starts from the Edit button only in this dialog.
    FrameEditComments().SetEditOnDoubleClick(false);
    prefixFilter_ = new PrefixInputFilter(ui_->edFileNamePrepend);
    QPalette warning = ui_->lblPathNotFound->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    ui_->lblPathNotFound->setPalette(warning);
    ui_->lblPathNotFound->setWordWrap(true);
    ui_->lblPathNotFound->hide();
    portList_ = std::make_unique<TPortListRefresher>(FrameSelectPort(), config_);

    connect(ui_->btOkay, &QPushButton::clicked, this, Guarded([this](bool) { btOkayClick(); }));
    connect(ui_->btCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ui_->btHelp, &QPushButton::clicked, this, Guarded([this](bool) { btHelpClick(); }));
    connect(ui_->PageControl, &QTabWidget::currentChanged, this,
            Guarded([this](int) { PageControlChange(); }));
    connect(ui_->cbFileNamePrepend, &QCheckBox::clicked, this,
            Guarded([this](bool) { cbFileNamePrependClick(); }));
    connect(ui_->btBrowse_DirTree, &QPushButton::clicked, this, Guarded([this](bool) { btBrowseClick(); }));
    const std::array<std::pair<QPushButton*, void (TdlgSetupConfig::*)()>, 6> defaults = {{
        {ui_->btDefault_HardwareSettings, &TdlgSetupConfig::btDefault_HardwareSettingsClick},
        {ui_->btDefault_Paths, &TdlgSetupConfig::btDefault_PathsClick},
        {ui_->btDefault_Colors, &TdlgSetupConfig::btDefault_ColorsClick},
        {ui_->btDefault_Comments, &TdlgSetupConfig::btDefault_CommentsClick},
        {ui_->btDefault_Reports, &TdlgSetupConfig::btDefault_ReportsClick},
        {ui_->btDefault_Export, &TdlgSetupConfig::btDefault_ExportClick},
    }};
    for (const auto& [button, handler] : defaults)
        connect(button, &QPushButton::clicked, this,
                Guarded([this, handler = handler](bool) { (this->*handler)(); }));
}

TdlgSetupConfig::~TdlgSetupConfig() {
    portList_->Close();
}

void TdlgSetupConfig::SetPortListServices(TPortListRefresher::Services services) {
    portList_->Close();
    portList_ = std::make_unique<TPortListRefresher>(FrameSelectPort(), config_, std::move(services));
}

TFrameSelectPort& TdlgSetupConfig::FrameSelectPort() const {
    return *ui_->FrameSelectPort;
}
TFrameSelectColors& TdlgSetupConfig::FrameSelectColors() const {
    return *ui_->FrameSelectColors;
}
TFrameEditComments& TdlgSetupConfig::FrameEditComments() const {
    return *ui_->FrameEditComments;
}
TFrameInternetOptions& TdlgSetupConfig::FrameInternetOptions() const {
    return *ui_->FrameInternetOptions;
}
TFrameReportFormat& TdlgSetupConfig::FrameReportFormat() const {
    return *reportFormat_;
}
TFrameExport& TdlgSetupConfig::FrameExport() const {
    return *ui_->FrameExport;
}

// --- Execute -----------------------------------------------------------------------------------------------

void TdlgSetupConfig::Prepare(const std::string& tabName) {
    const std::string reportName = GetResourceString(kReportNameText);
    reportFormat_->Model().DefaultName = reportName.empty() ? "Report" : reportName;
    reportFormat_->LoadFromConfig();
    FrameInternetOptions().LoadSettings(config_);
    TGraphColors colors;
    config_.GetGraphColors(colors);
    FrameSelectColors().SetColors(colors);
    FrameEditComments().SetBlankCommentName(FromCp1252(GetResourceString(kCommentNameText)));
    FrameEditComments().LoadComments(config_, "");
    RefreshPortList();
    FrameExport().LoadSettings(config_);
    LoadDataPage();

    QWidget* page = ui_->tabMisc;
    for (int i = 0; i < ui_->PageControl->count(); ++i)
        if (ui_->PageControl->widget(i)->objectName().toStdString() == tabName)
            page = ui_->PageControl->widget(i);
    ui_->PageControl->setCurrentWidget(page);
    PageControlChange();
    setWindowTitle(FromCp1252(GetResourceString(kCaptionText) + " " + config_.CurrentConfig()));
}

int TdlgSetupConfig::Execute(const std::string& tabName) {
    Prepare(tabName);
    setResult(0);
    return exec() == kModalOk ? kModalOk : kModalCancel;
}

// Nothing is written here: a stored folder that cannot be found now (an unmounted share) is shown as it is,
// marked, and stays stored unless the user picks another.
void TdlgSetupConfig::LoadDataPage() {
    ShowDataFolder(config_.get_str(kPatientFilePathKey, ""));
    ui_->rgPathMode->setItemIndex(config_.GetPathMode());
    ui_->cbPromptForStudyStart->setChecked(config_.GetPromptForStudyDate());
    ui_->cbShowHint->setChecked(config_.GetShowHint());
    ui_->cbAutoDetectComPorts->setChecked(config_.GetAutodetectComPorts());
    ui_->cbPromptForPatientFileName->setChecked(config_.GetPromptForPatientFileName());
    ui_->cbFileNamePrepend->setChecked(config_.GetPrependPatientFileName());
    prefixFilter_->SetText(FromCp1252(config_.GetPatientFilePrependText()));
    cbFileNamePrependClick();
}

// An empty setting means the current folder, which shows greyed in the empty field.
void TdlgSetupConfig::ShowDataFolder(const std::string& folder) {
    dataFolder_ = folder;
    ui_->DirTree->setText(PathQ(folder));
    ui_->DirTree->setPlaceholderText(folder.empty() ? PathQ(config_.GetPatientFilePath()) : QString());
    ui_->DirTree->setCursorPosition(0);
    ui_->lblPathNotFound->setVisible(!folder.empty() && !IsFolder(folder));
}

void TdlgSetupConfig::btBrowseClick() {
    if (!ChooseFolder) return;
    const QString start = PathQ(IsFolder(dataFolder_) ? dataFolder_ : CurrentFolder());
    const QString chosen = ChooseFolder(this, start);
    if (chosen.isEmpty()) return;
    ShowDataFolder(QFile::encodeName(QDir::cleanPath(chosen)).toStdString());
}

void TdlgSetupConfig::cbFileNamePrependClick() {
    ui_->edFileNamePrepend->setEnabled(ui_->cbFileNamePrepend->isChecked());
}

void TdlgSetupConfig::PageControlChange() {
    if (HelpSystem == nullptr || ui_->PageControl->currentWidget() == nullptr) return;
    HelpSystem->SetTopic(SetupPageHelpTopic(ui_->PageControl->currentWidget()->objectName().toStdString()));
}

void TdlgSetupConfig::btHelpClick() {
    if (HelpSystem != nullptr) HelpSystem->ShowHelp();
}

void TdlgSetupConfig::RefreshPortList() {
    portList_->RefreshPortList();
}

// --- OK ----------------------------------------------------------------------------------------------------

void TdlgSetupConfig::btOkayClick() {
    // The prefix goes into generated file names: 1 to 4 letters and digits, whatever was pasted or stored.
    if (ui_->cbFileNamePrepend->isChecked() && !IsValidPrefix(ui_->edFileNamePrepend->text())) {
        ui_->PageControl->setCurrentWidget(ui_->tabMisc);
        ui_->edFileNamePrepend->setFocus();
        ShowWarning(ToCp1252(windowTitle()), GetResourceString(kMissingPrefixText));
        return;
    }
    if (QString message; !FrameInternetOptions().Validate(message)) {
        ui_->PageControl->setCurrentWidget(ui_->tabInternetOptions);
        ShowWarning(ToCp1252(windowTitle()), ToCp1252(message));
        return;
    }
    // One commit for every page; a write or the commit that fails raises from here with the file as it was,
    // and the dialog stays open. The report page's model counts its formats as saved when its part is
    // written; after a failed commit it takes back its state, so that deleted formats are deleted by the next
    // OK.
    const ReportFormatEditor reportsBefore = reportFormat_->Model();
    try {
        IniBatch batch(config_.the_file());
        SaveAll();
    } catch (...) {
        reportFormat_->Model().RestoreFrom(reportsBefore);
        reportFormat_->FillNameList();
        throw;
    }
    // Only colours that reached the file reach the graphs.
    if (graphs_ != nullptr) {
        graphs_->CopyGraphColors(FrameSelectColors().GetColors());
        graphs_->RepaintGraphs();
    }
    done(kModalOk);
}

void TdlgSetupConfig::SaveAll() {
    reportFormat_->SaveToConfig();
    FrameInternetOptions().SaveSettings(config_);
    config_.SetGraphColors(FrameSelectColors().GetColors());
    FrameEditComments().SaveComments(config_, "");
    FrameExport().SaveSettings(config_);
    FrameSelectPort().SaveSettings(config_);
    SaveDataPage();
}

void TdlgSetupConfig::SaveDataPage() {
    config_.SetPatientFilePath(dataFolder_);
    // A stored mode that matches no item keeps its value.
    if (const int mode = ui_->rgPathMode->itemIndex(); mode >= 0) config_.SetPathMode(mode);
    config_.SetPromptForStudyDate(ui_->cbPromptForStudyStart->isChecked());
    config_.SetShowHint(ui_->cbShowHint->isChecked());
    config_.SetAutodetectComPorts(ui_->cbAutoDetectComPorts->isChecked());
    config_.SetPromptForPatientFileName(ui_->cbPromptForPatientFileName->isChecked());
    config_.SetPrependPatientFileName(ui_->cbFileNamePrepend->isChecked());
    config_.SetPatientFilePrependText(ToCp1252(ui_->edFileNamePrepend->text()));
}

// --- Default buttons: the controls only -------------------------------------------------------------------

void TdlgSetupConfig::btDefault_HardwareSettingsClick() {
    RefreshPortList();
    FrameSelectPort().SetDefaults();
}

void TdlgSetupConfig::btDefault_PathsClick() {
    const std::string program = WithoutTrailingDelimiter(GetExeDir());
    ShowDataFolder(IsFolder(program) ? program : CurrentFolder());
    ui_->rgPathMode->setItemIndex(0);
    ui_->cbPromptForStudyStart->setChecked(false);
    ui_->cbShowHint->setChecked(true);
    ui_->cbAutoDetectComPorts->setChecked(true);
    ui_->cbPromptForPatientFileName->setChecked(false);
    ui_->cbFileNamePrepend->setChecked(false);
    prefixFilter_->SetText(QString());
    cbFileNamePrependClick();
}

void TdlgSetupConfig::btDefault_ColorsClick() {
    FrameSelectColors().SetDefaultColors();
}

void TdlgSetupConfig::btDefault_CommentsClick() {
    if (ResourceObject != nullptr) LocalizeFrame(*ResourceObject, &FrameEditComments());
}

// Stores the factory formats at once (the only write before OK).
void TdlgSetupConfig::btDefault_ReportsClick() {
    reportFormat_->AddDefaultFormats();
}

void TdlgSetupConfig::btDefault_ExportClick() {
    FrameExport().SetDefaults();
}

void TdlgSetupConfig::done(int result) {
    portList_->Close();
    QDialog::done(result);
}

// No button is the default, so Enter in a field presses nothing; on a focused button it presses that one.
void TdlgSetupConfig::keyPressEvent(QKeyEvent* event) {
    if (!PressFocusedButtonOnEnter(*this, *event)) QDialog::keyPressEvent(event);
}

void TdlgSetupConfig::reject() {
    done(kModalCancel);
}

int ShowSetupDialog(const std::string& tabName, GraphColorsHost* graphs, QWidget* parent) {
    // A report disables the main window, and with it every dialog whose parent it is (the preview's
    // Configure opens this one then): over a disabled window the dialog has no parent and stays above it.
    QWidget* owner = parent != nullptr ? parent->window() : nullptr;
    const bool ownerDisabled = owner != nullptr && !owner->isEnabled();
    TdlgSetupConfig dialog(ConfigFile(), graphs, ownerDisabled ? nullptr : parent);
    if (ownerDisabled) {
        dialog.setWindowModality(Qt::ApplicationModal);
        KeepAbove(dialog, owner);
    }
    return dialog.Execute(tabName);
}

}  // namespace quelvin
