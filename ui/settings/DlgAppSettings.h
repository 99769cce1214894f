#pragma once
// TdlgAppSettings: the diagnostics dialog, the page `tabDiagnostics` holding TFrameAppSettings. The switches
// are read each time the dialog shows; OK writes both, Cancel and Escape write nothing.

#include "core/settings/ConfigFile.h"

#include <QDialog>

#include <memory>

namespace Ui {
class dlgAppSettings;
}

namespace quelvin {

class TFrameAppSettings;

inline constexpr const char* kAppSettingsHelpTopic =
    "Topics\\7._Configuring_Quelvin_Pro_v3\\9._Using_diagnostics.htm";

class TdlgAppSettings : public QDialog {
    Q_OBJECT
public:
    // Localises the form and its frame when a language library is loaded.
    explicit TdlgAppSettings(TConfigFile& config, QWidget* parent = nullptr);
    ~TdlgAppSettings() override;

    TFrameAppSettings& Frame() const;

    void FormShow();
    void btOkayClick();
    void btHelpClick();

public slots:
    void reject() override;  // Cancel, Escape and the close button: 2, nothing written

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::dlgAppSettings> ui_;
    TConfigFile& config_;
};

// Sets the help topic, runs the dialog on the program's settings and frees it: 1 OK, 2 Cancel or Escape.
int ShowAppSettings(QWidget* parent = nullptr);

}  // namespace quelvin
