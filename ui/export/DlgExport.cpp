/*
 * Runs the export dialog. The constructor localises the form, wires the buttons and sets up two
 * timers. Prepare seeds the list, and the first activation (or first showing) reloads the options,
 * may open the browser, and lists the files. It then starts either the close timer, when there is
 * nothing to export, or the action timer, which presses Export by itself in an automatic
 * command-file run. Export hands the list to ExportRun with a progress callback that drives the
 * gauge, then closes with 1. Failures go to a warning box or to commandFileFailure_, which
 * ShowExportDialog raises once exec has returned.
 */
#include "ui/export/DlgExport.h"

#include "ui_DlgExport.h"

#include "core/commandfile/ActionFile.h"
#include "core/fs/Paths.h"
#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Exceptions.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "ui/FileCommands.h"
#include "ui/MainWindow.h"
#include "ui/widgets/BitBtnWithColor.h"

#include <QFile>
#include <QLocale>
#include <QShowEvent>

namespace quelvin {

namespace {

// Dialog results: done(1) follows an export, even one with failures; every other way out uses
// done(2).
constexpr int kModalExported = 1;
constexpr int kModalCancel = 2;
// The close timer ends an empty dialog 100 ms after activation. The action timer lets the
// automatic export start from the event loop, after the activation handling has returned.
constexpr int kTimerMs = 100;
constexpr int kActionTimerMs = 1;

// Decimal cells take the user's decimal separator; nothing else of the locale reaches the export.
FormatSettings LocaleFormat() {
    FormatSettings format;
    format.DecimalSeparator = ToCp1252(QLocale::system().decimalPoint());
    return format;
}

}  // namespace

// run_ receives ActionFile.get(), which is null outside a command-file run. Each timer tick builds
// a Guarded wrapper and calls it at once, while the button slots are connected to the wrapper
// itself. Cancel alone goes straight to reject.
TDlgExport::TDlgExport(TfrmMain& window, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::DlgExport>()),
      window_(window),
      run_(ConfigFile(), ActionFile.get()) {
    ui_->setupUi(this);
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    SetStandardGlyph(*ui_->btCancel, TBitBtnWithColorKind::bkCancel);
    SetStandardGlyph(*ui_->btHelp, TBitBtnWithColorKind::bkHelp);
    ui_->Gauge->setValue(0);
    run_.SetFormatSettings(LocaleFormat());
    timer_.setInterval(kTimerMs);
    actionTimer_.setInterval(kActionTimerMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Guarded([this] { TimerTick(); })(); });
    connect(&actionTimer_, &QTimer::timeout, this, [this] { Guarded([this] { ActionTimerTick(); })(); });
    connect(ui_->btExport, &QPushButton::clicked, this, Guarded([this](bool) { btExportClick(); }));
    connect(ui_->btEdit, &QPushButton::clicked, this, Guarded([this](bool) { btEditClick(); }));
    connect(ui_->btConfigure_Export, &QPushButton::clicked, this,
            Guarded([this](bool) { btConfigureClick(); }));
    connect(ui_->btCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ui_->btHelp, &QPushButton::clicked, this, Guarded([this](bool) { btHelpClick(); }));
}

TDlgExport::~TDlgExport() = default;

// Clears any earlier list and rearms the first-activation setup. The current study contributes its
// own test number here; files picked later in the browser get test number 0.
void TDlgExport::Prepare(bool addCurrent, bool pickFiles) {
    pickFiles_ = pickFiles;
    exportList_.clear();
    TQuelvinProFile& study = StudyFile();
    if (addCurrent && study.IsOpen()) exportList_.push_back({study.FileName(), study.TestNumber()});
    firstActivation_ = true;
}

void TDlgExport::LoadOptions() {
    run_.LoadOptions();
}

// The browser opens with the listed paths preselected. A cancel or an empty choice leaves the list
// untouched and returns false. Otherwise the chosen files replace the list.
bool TDlgExport::PickFiles() {
    std::vector<std::string> files;
    for (const ExportItem& item : exportList_) files.push_back(item.Path);
    if (!window_.Services().SelectPatientFiles(window_, GetResourceString(187), true, files) || files.empty())
        return false;
    exportList_.clear();
    for (const std::string& file : files) exportList_.push_back({file, 0});
    return true;
}

// Options are reloaded on every activation, so changes made in the setup dialog show up. The
// result of PickFiles is not checked here: a cancelled pick that leaves the list empty is caught
// by the test below.
void TDlgExport::FormActivate() {
    LoadOptions();
    if (!firstActivation_) return;
    firstActivation_ = false;
    if (pickFiles_) PickFiles();
    // With nothing to export, the close timer ends the dialog with 2 instead of closing it from
    // inside the activation.
    if (exportList_.empty()) {
        timer_.start();
        return;
    }
    ListFiles();
    actionTimer_.start();
}

// One line per file: its name, the patient's name and ID. A file that cannot be read shows its name alone;
// the export names it among the failures.
void TDlgExport::ListFiles() {
    ui_->lbAttachments->clear();
    const std::string pattern = GetResourceString(155);
    // Any std::exception from Open or GetSparsePatientData leaves the name and ID empty, so the
    // line still appears.
    TQuelvinProFile study;
    for (const ExportItem& item : exportList_) {
        TQuelvinProSparsePatientData patient;
        try {
            study.Open(item.Path);
            patient = study.GetSparsePatientData();
        } catch (const std::exception&) {
            patient = {};
        }
        ui_->lbAttachments->addItem(
            FromCp1252(Format(pattern, {PathText(ExtractFileName(item.Path)), patient.Name, patient.ID})));
    }
}

void TDlgExport::EnableButtons(bool enable) {
    // These are every control that could start another action while an export is running.
    for (QWidget* control :
         {static_cast<QWidget*>(ui_->btExport), static_cast<QWidget*>(ui_->btEdit),
          static_cast<QWidget*>(ui_->btConfigure_Export), static_cast<QWidget*>(ui_->btCancel),
          static_cast<QWidget*>(ui_->btHelp), static_cast<QWidget*>(ui_->cbExportGDT)})
        control->setEnabled(enable);
}

void TDlgExport::ExportAll(const std::string& folder) {
    EnableButtons(false);
    // Restore's destructor re-enables the buttons on every way out, including an exception thrown
    // by the export.
    struct Restore {
        TDlgExport& dialog;
        ~Restore() { dialog.EnableButtons(true); }
    } restore{*this};
    QProgressBar& gauge = *ui_->Gauge;
    // The export returns only when it is done, so repaint draws the gauge at once rather than
    // waiting for the event loop.
    const auto progress = [&gauge](int position, int maximum) {
        gauge.setMaximum(maximum);
        gauge.setValue(position);
        gauge.repaint();
    };
    std::vector<ExportFailure> failures =
        run_.ExportAll(exportList_, ui_->cbExportGDT->isChecked(), folder, progress);
    if (failures.empty()) return;
    // A command-file run keeps only the first failure and shows no box; an interactive run lists
    // every failure, with names passed through PathText.
    if (ActionFile != nullptr) {
        commandFileFailure_ = Format(ExportFailedText, {failures.front().Name, failures.front().Message});
        return;
    }
    for (ExportFailure& failure : failures) failure.Name = PathText(failure.Name);
    ShowWarning(ToCp1252(windowTitle()), FailureReport(failures));
}

void TDlgExport::btExportClick() {
    std::string folder;
    // A command-file run asks for no folder and passes an empty one. An interactive cancel returns
    // and keeps the dialog open. The chosen path is converted with QFile's file-name encoding.
    if (ActionFile == nullptr) {
        const QString chosen = window_.Services().ChooseFolder(this, FromCp1252(GetResourceString(399)));
        if (chosen.isEmpty()) return;
        folder = QFile::encodeName(chosen).toStdString();
    }
    ExportAll(folder);
    done(kModalExported);
}

// Cancelling the browser here closes the whole dialog with 2, not just the browser.
void TDlgExport::btEditClick() {
    if (PickFiles())
        ListFiles();
    else
        done(kModalCancel);
}

void TDlgExport::btConfigureClick() {
    // Options are reloaded only when the setup dialog returns 1.
    if (window_.Services().ShowSetupDialog(window_, "tabExport") == 1) LoadOptions();
}

void TDlgExport::btHelpClick() {
    if (HelpSystem != nullptr) HelpSystem->ShowHelp();
}

void TDlgExport::TimerTick() {
    // Stopping first makes the close happen once.
    timer_.stop();
    done(kModalCancel);
}

void TDlgExport::ActionTimerTick() {
    actionTimer_.stop();
    // Without an automatic dialog in the command file, the dialog waits for the user.
    if (ActionFile != nullptr && ActionFile->GetAutomaticDialog()) btExportClick();
}

void TDlgExport::reject() {
    // Sends every rejection to 2 instead of QDialog's Rejected (0).
    done(kModalCancel);
}

// Offscreen and some window managers never activate a dialog: its first showing counts as one.
void TDlgExport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a showing the program caused, and only before the first activation, queues
    // FormActivate. The flag is checked again when the zero-delay timer fires, because a real
    // activation may have run it first.
    if (!event->spontaneous() && firstActivation_)
        QTimer::singleShot(0, this, Guarded([this] {
                               if (firstActivation_) FormActivate();
                           }));
}

void TDlgExport::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Every activation goes to FormActivate, which reloads the options each time but does its
    // setup only once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Guarded([this] { FormActivate(); })();
}

int ShowExportDialog(TfrmMain& window, bool addCurrent, bool pickFiles) {
    if (HelpSystem != nullptr) HelpSystem->SetTopic(kExportHelpTopic);
    TDlgExport dialog(window, &window);
    dialog.Prepare(addCurrent, pickFiles);
    // Any exec result other than 1, including 0, is reported as 2.
    const int result = dialog.exec() == kModalExported ? kModalExported : kModalCancel;
    // The failure is raised after exec, so the dialog is already closed; the dialog is destroyed
    // during unwinding.
    if (!dialog.CommandFileFailure().empty()) throw Exception(dialog.CommandFileFailure());
    return result;
}

}  // namespace quelvin
