#pragma once
// TDlgAmuConfig: the monitor-configuration view. Shows, read-only, how the monitor was programmed for the
// study's current test (MonitorConfigLines); one instance is made on first use and kept.

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class DlgAmuConfig;
}

namespace quelvin {

class TQuelvinProFile;
class TfrmMain;

class TDlgAmuConfig : public QDialog {
    Q_OBJECT
public:
    // Localises the form once when a language library is loaded.
    explicit TDlgAmuConfig(QWidget* parent = nullptr);
    ~TDlgAmuConfig() override;

    // The second-generation model's name for the first line (the main window's model text).
    void SetModelText(std::function<std::string()> modelText) { modelText_ = std::move(modelText); }

    // ShowConfig, then the view modally; always 1.
    int Execute(TQuelvinProFile& study);
    // Fills the label from the study's current test.
    void ShowConfig(TQuelvinProFile& study);
    // The text shown, as the label holds it.
    QString Text() const;

    void btDoneClick();

public slots:
    void reject() override;  // Escape and the close box: as Done

private:
    std::unique_ptr<Ui::DlgAmuConfig> ui_;
    std::function<std::string()> modelText_;
};

// The program's view, made on first use as a child of `owner` and kept while it lives.
TDlgAmuConfig& DlgAmuConfig(QWidget* owner);
// The main window's command: the view on the shown study.
void ViewMonitorConfig(TfrmMain& window);

}  // namespace quelvin
