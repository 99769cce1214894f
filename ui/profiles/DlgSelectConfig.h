#pragma once
// TdlgSelectConfig: the configuration-profile chooser. Its choices take effect at once, so OK and Escape
// both close it with 1 (the main window then applies the settings); the close box gives 2.

#include "core/settings/ConfigRecords.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class dlgSelectConfig;
}

namespace quelvin {

class TConfigFile;
class TFrameSelectConfig;
class TfrmMain;

// What the chooser asks of the main window.
struct ProfileChooserHooks {
    // After each end of editing, for the profile then current.
    std::function<void()> FirstRunSetup;
    // The settings dialog on its hardware page for the current profile.
    std::function<void()> EditSettings;
    // OK: the current profile's graph colours for the readings graph.
    std::function<void(const TGraphColors&)> ApplyGraphColors;
};

class TdlgSelectConfig : public QDialog {
    Q_OBJECT
public:
    TdlgSelectConfig(TConfigFile& config, ProfileChooserHooks hooks, QWidget* parent = nullptr);
    ~TdlgSelectConfig() override;

    // Lists the profiles and shows the chooser modally: 1 after OK or Escape, 2 when closed otherwise.
    int Execute();
    // The list as Execute fills it, without showing the dialog.
    void LoadNames();

    TFrameSelectConfig& Frame() const;
    Ui::dlgSelectConfig& Form() const { return *ui_; }

    void btOkayClick();
    void btHelpClick();
    void FrameSelectConfigbtNewConfigClick();
    void FrameSelectConfigbtDeleteConfigClick();
    void FrameSelectConfigbtEditConfigClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::dlgSelectConfig> ui_;
    TConfigFile& config_;
    ProfileChooserHooks hooks_;
};

// The chooser over the program's settings for the main window: its first-run setup, the settings-dialog
// entry and its readings graph.
int SelectConfiguration(TfrmMain& window);

}  // namespace quelvin
