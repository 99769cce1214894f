#pragma once
// TdlgSetupConfig: the settings dialog of the current profile, seven pages from DlgSetupConfig.ui:
// monitor port and model, data folder and file-name options, colours, comments, e-mail
// and encryption, report formats, export. Nothing is written while it is open (except the factory report
// formats of the report page's Default button); OK writes every page in one commit, Cancel nothing.

#include "core/settings/ConfigFile.h"
#include "ui/settings/PortListRefresher.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace Ui {
class dlgSetupConfig;
}

namespace quelvin {

class GraphColorsHost;
class PrefixInputFilter;
class TFrameEditComments;
class TFrameExport;
class TFrameInternetOptions;
class TFrameReportFormat;
class TFrameSelectColors;
class TFrameSelectPort;

// Asks the user for a folder, starting at `start`; empty when the user cancels.
using FolderPicker = std::function<QString(QWidget* parent, const QString& start)>;

// The help topic of each page, by the page's component name; empty for a name of no page.
std::string SetupPageHelpTopic(const std::string& page);

class TdlgSetupConfig : public QDialog {
    Q_OBJECT
public:
    // FormCreate: localises the form and its six frames when a language library is loaded. `graphs` (may be
    // null) takes the colours OK saved.
    explicit TdlgSetupConfig(TConfigFile& config, GraphColorsHost* graphs = nullptr,
                             QWidget* parent = nullptr);
    ~TdlgSetupConfig() override;

    // Replaces the link library, cable and catalogue calls of the port list (tests); before Prepare.
    void SetPortListServices(TPortListRefresher::Services services);
    // The folder dialog of the data page; QFileDialog unless replaced.
    FolderPicker ChooseFolder;

    // Execute's steps before showing: every page loads, the page named `tabName` (exactly) or the data page
    // becomes active, help topic and caption.
    void Prepare(const std::string& tabName);
    // Prepare, then modal: 1 after OK, 2 after Cancel or Escape.
    int Execute(const std::string& tabName);

    void btOkayClick();
    void btHelpClick();
    void PageControlChange();
    void cbFileNamePrependClick();
    void btBrowseClick();
    void btDefault_HardwareSettingsClick();
    void btDefault_PathsClick();
    void btDefault_ColorsClick();
    void btDefault_CommentsClick();
    void btDefault_ReportsClick();
    void btDefault_ExportClick();
    void RefreshPortList();

    // The folder the data page shows, as it will be stored (the file system's bytes).
    const std::string& DataFolder() const { return dataFolder_; }

    TFrameSelectPort& FrameSelectPort() const;
    TFrameSelectColors& FrameSelectColors() const;
    TFrameEditComments& FrameEditComments() const;
    TFrameInternetOptions& FrameInternetOptions() const;
    TFrameReportFormat& FrameReportFormat() const;
    TFrameExport& FrameExport() const;
    TPortListRefresher& PortList() const { return *portList_; }

public slots:
    void done(int result) override;  // the port list stops hearing the link library
    void reject() override;          // Escape and the close button give 2

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadDataPage();
    void ShowDataFolder(const std::string& folder);
    // Every page's settings, in the save order, inside the caller's batch.
    void SaveAll();
    void SaveDataPage();

    std::unique_ptr<Ui::dlgSetupConfig> ui_;
    TConfigFile& config_;
    GraphColorsHost* graphs_;
    TFrameReportFormat* reportFormat_;
    PrefixInputFilter* prefixFilter_;
    std::unique_ptr<TPortListRefresher> portList_;
    std::string dataFolder_;
};

// Creates the dialog on the program's settings, runs it at the page named `tabName` and frees it: 1 OK, 2
// Cancel.
int ShowSetupDialog(const std::string& tabName, GraphColorsHost* graphs = nullptr, QWidget* parent = nullptr);

}  // namespace quelvin
