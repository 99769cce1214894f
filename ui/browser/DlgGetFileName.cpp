/*
 * Asks for a new study file's name, with the edit filtered as it is typed. OK or Enter runs
 * CheckName, which cleans the name and builds the full path in the patient-file folder with the
 * caller's prefix. The dialog closes with 1 only when nothing exists at that path.
 * AskPatientFileName shows it modally and copies the path out on OK.
 */
#include "ui/browser/DlgGetFileName.h"

#include "ui_DlgGetFileName.h"

#include "core/fs/Paths.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/text/Format.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/SlotGuard.h"
#include "ui/FileCommands.h"
#include "ui/browser/FileNameFilter.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace quelvin {

namespace {

constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
constexpr int kTextStudyExt = 178;
constexpr int kTextExists = 436;
constexpr int kTextEmptyName = 438;

// Converts with QFile::encodeName, Qt's encoding for file names, so the result can be handed to
// std::filesystem and the path helpers.
std::string PathBytes(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

}  // namespace

TdlgGetFileName::TdlgGetFileName(const std::string& fileName, const std::string& prefix, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::dlgGetFileName>()), prefix_(prefix) {
    ui_->setupUi(this);
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    ui_->edFileName->setValidator(new FileNameFilter(ui_->edFileName));
    ui_->edFileName->setText(PathQ(fileName));
    connect(ui_->btOkay, &QPushButton::clicked, this, Guarded([this](bool) { btOkayClick(); }));
    connect(ui_->btCancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    // Enter in the edit acts as OK.
    connect(ui_->edFileName, &QLineEdit::returnPressed, this, Guarded([this] { btOkayClick(); }));
}

TdlgGetFileName::~TdlgGetFileName() = default;

void TdlgGetFileName::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui_->edFileName->setFocus();
}

void TdlgGetFileName::reject() {
    done(kModalCancel);
}

// The prefix goes between the folder part and the file name, so "/p/a.x" with "n_" gives
// "/p/n_a.x".
std::string TdlgGetFileName::PrefixFileName(const std::string& path, const std::string& prefix) {
    return ExtractFilePath(path) + prefix + ExtractFileName(path);
}

bool TdlgGetFileName::CheckName() {
    // The filter has seen typing and pasting; a text set any other way is checked here again.
    QString typed = FileNameFilter::Filtered(ui_->edFileName->text()).trimmed();
    // A name that begins with "." would be a hidden file, which the browser never lists, or, after the
    // extension is replaced, the extension alone.
    while (typed.startsWith(QLatin1Char('.'))) typed = typed.mid(1).trimmed();
    if (typed.isEmpty()) {
        ShowWarning("", GetResourceString(kTextEmptyName));
        ui_->edFileName->setFocus();
        return false;
    }
    // The extension is replaced first, then the name is joined to the patient folder. The prefix
    // is applied to the joined path, so it lands in front of the final name part.
    const std::string name = ChangeFileExt(PathBytes(typed), GetResourceString(kTextStudyExt));
    const std::string path = PrefixFileName(ConfigFile().GetPatientFilePath() + name, prefix_);
    std::error_code error;
    // symlink_status also counts a dangling link as taken. With the error_code form, a path whose
    // status cannot be read counts as free instead of throwing.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        ShowWarning("", Format(GetResourceString(kTextExists), {PathText(path)}));
        ui_->edFileName->setFocus();
        return false;
    }
    // result_ is set only here, once a new name has passed every check.
    result_ = path;
    return true;
}

void TdlgGetFileName::btOkayClick() {
    if (CheckName()) done(kModalOk);
}

bool AskPatientFileName(std::string& fileName, const std::string& prefix, QWidget* parent) {
    TdlgGetFileName dialog(fileName, prefix, parent);
    // Cancel, Escape and the close button all give 2, so anything but 1 leaves fileName as the
    // caller passed it.
    if (dialog.exec() != kModalOk) return false;
    fileName = dialog.Result();
    return true;
}

}  // namespace quelvin
