#pragma once
// TFrameAppSettings: the program's two diagnostics switches, "Log Enabled" and "Extra Info Enabled". Both
// live in section "Defaults" and so hold for every profile.

#include "core/settings/ConfigFile.h"

#include <QWidget>

#include <memory>

namespace Ui {
class FrameAppSettings;
}

namespace quelvin {

class TFrameAppSettings : public QWidget {
    Q_OBJECT
public:
    explicit TFrameAppSettings(QWidget* parent = nullptr);
    ~TFrameAppSettings() override;

    void LoadSettings(TConfigFile& config);
    // Both switches in one commit; raises what the write raises (the file is then unchanged).
    void SaveSettings(TConfigFile& config);

    bool LogEnabled() const;
    bool ExtraInfoEnabled() const;

private:
    std::unique_ptr<Ui::FrameAppSettings> ui_;
};

}  // namespace quelvin
