/*
 * Moves TExportOptions to and from the page. The delimiter buttons sit in a button group whose ids
 * are their character codes, so checkedId is the stored code itself. The ten content boxes are
 * reached through a table of member pointers, which LoadSettings, SaveSettings and SetDefaults all
 * walk in the same order.
 */
#include "ui/settings/FrameExport.h"

#include "core/settings/ConfigFile.h"
#include "ui/settings/ExportDelimiter.h"
#include "ui_FrameExport.h"

#include <QButtonGroup>

#include <array>

namespace quelvin {

namespace {

// The character code written as the enclosure when a quote box is checked.
constexpr int32_t kQuote = 34;

// The content boxes and the fields they edit, in the record's order.
using FlagField = bool TExportOptions::*;
struct FlagBox {
    QCheckBox* Ui::FrameExport::*Box;
    FlagField Field;
};
// Each entry pairs a check box member of the form with the bool field it edits.
constexpr std::array<FlagBox, 10> kFlagBoxes = {{
    {&Ui::FrameExport::cbAllEditedBPs, &TExportOptions::AllEdited},
    {&Ui::FrameExport::cbAwakeEditedBPs, &TExportOptions::AwakeEdited},
    {&Ui::FrameExport::cbAsleepEditedBPs, &TExportOptions::AsleepEdited},
    {&Ui::FrameExport::cbAllOmittedBPs, &TExportOptions::AllOmitted},
    {&Ui::FrameExport::cbAwakeOmittedBPs, &TExportOptions::AwakeOmitted},
    {&Ui::FrameExport::cbAsleepOmittedBPs, &TExportOptions::AsleepOmitted},
    {&Ui::FrameExport::cbAMUConfig, &TExportOptions::AMUConfig},
    {&Ui::FrameExport::cbStatistics, &TExportOptions::Statistics},
    {&Ui::FrameExport::cbDemographics, &TExportOptions::Demographics},
    {&Ui::FrameExport::cbGDTSummary, &TExportOptions::GDTSummary},
}};

}  // namespace

TFrameExport::TFrameExport(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::FrameExport>()), delimiters_(new QButtonGroup(this)) {
    ui_->setupUi(this);
    delimiters_->addButton(ui_->cbTabDelimited, 9);
    delimiters_->addButton(ui_->cbSpaceDelimited, 32);
    delimiters_->addButton(ui_->cbCommaDelimited, 44);
}

TFrameExport::~TFrameExport() = default;

void TFrameExport::CheckDelimiter(int32_t code) {
    // An exclusive group cannot be emptied by unchecking its button.
    delimiters_->setExclusive(false);
    // Each button is set from its own id. A code such as 59 matches none, so all three stay
    // unchecked.
    for (QAbstractButton* button : delimiters_->buttons())
        button->setChecked(delimiters_->id(button) == code);
    delimiters_->setExclusive(true);
}

void TFrameExport::LoadSettings(TConfigFile& config) {
    // The page always opens on the delimited-text tab.
    ui_->PageControl1->setCurrentWidget(ui_->tabExportAscii);
    TExportOptions options;
    config.GetExportOptions(options);
    // The loaded code is remembered so that SaveSettings can keep a code that no button shows.
    loadedDelimiter_ = options.Delimiter;
    CheckDelimiter(options.Delimiter);
    // Any non-zero enclosure shows as checked, but saving writes kQuote, so a stored 39 is saved
    // back as 34.
    ui_->cbQuotedStrings->setChecked(options.StringEnclosure != 0);
    ui_->cbQuotedNumbers->setChecked(options.NumberEnclosure != 0);
    for (const FlagBox& flag : kFlagBoxes) (ui_.get()->*flag.Box)->setChecked(options.*flag.Field);
}

void TFrameExport::SaveSettings(TConfigFile& config) {
    TExportOptions options;
    // checkedId is -1 when no button is checked, and it becomes 0 before DelimiterToStore. For
    // example, a loaded 59 is saved as 59, and a loaded 0 is saved as 9.
    const int checked = delimiters_->checkedId();
    options.Delimiter = DelimiterToStore(checked > 0 ? checked : 0, loadedDelimiter_);
    options.StringEnclosure = ui_->cbQuotedStrings->isChecked() ? kQuote : 0;
    options.NumberEnclosure = ui_->cbQuotedNumbers->isChecked() ? kQuote : 0;
    for (const FlagBox& flag : kFlagBoxes) options.*flag.Field = (ui_.get()->*flag.Box)->isChecked();
    config.SetExportOptions(options);
}

void TFrameExport::SetDefaults() {
    CheckDelimiter(TabDelimiter);
    ui_->cbQuotedStrings->setChecked(false);
    ui_->cbQuotedNumbers->setChecked(false);
    // The defaults check every content box.
    for (const FlagBox& flag : kFlagBoxes) (ui_.get()->*flag.Box)->setChecked(true);
}

}  // namespace quelvin
