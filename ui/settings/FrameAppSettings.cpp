/*
 * Mirrors the two diagnostics switches of the configuration in two check boxes: LoadSettings
 * copies the stored values into them, and SaveSettings writes both back while one IniBatch is
 * open.
 */
#include "ui/settings/FrameAppSettings.h"

#include "ui_FrameAppSettings.h"

#include "core/ini/IniFile.h"

namespace quelvin {

TFrameAppSettings::TFrameAppSettings(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::FrameAppSettings>()) {
    ui_->setupUi(this);
}

TFrameAppSettings::~TFrameAppSettings() = default;

void TFrameAppSettings::LoadSettings(TConfigFile& config) {
    ui_->cbLogEnabled->setChecked(config.GetLogEnabled());
    ui_->cbExtraInfoEnabled->setChecked(config.GetExtraInfoEnabled());
}

void TFrameAppSettings::SaveSettings(TConfigFile& config) {
    // Both setters run while this batch object is alive, which is the scope their single commit
    // covers.
    IniBatch batch(config.the_file());
    config.SetLogEnabled(LogEnabled());
    config.SetExtraInfoEnabled(ExtraInfoEnabled());
}

bool TFrameAppSettings::LogEnabled() const {
    return ui_->cbLogEnabled->isChecked();
}

bool TFrameAppSettings::ExtraInfoEnabled() const {
    return ui_->cbExtraInfoEnabled->isChecked();
}

}  // namespace quelvin
