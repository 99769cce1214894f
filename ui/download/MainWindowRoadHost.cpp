/*
 * Builds the download road's host for the main window. Each callback holds a QPointer, which Qt
 * sets to null when the window is destroyed; from then on the callbacks do nothing and the dialog
 * callbacks return false. The dialog callbacks also return false while their entry in Entries() is
 * unset.
 */
#include "ui/download/MainWindowRoadHost.h"

#include "ui/MainWindow.h"
#include "ui/MainWindowEntries.h"
#include "ui/login/LoginView.h"

#include <QPointer>

namespace quelvin {

RoadHost MainWindowRoadHost(TfrmMain& window) {
    const QPointer<TfrmMain> w(&window);
    RoadHost host;
    host.WatchActivity = [w](bool on) {
        if (w) w->LoginState().WatchActivity(on);
    };
    host.RestartAutoLogoff = [w] {
        if (w) w->LoginState().RestartAutoLogoff();
    };
    host.PickPatientFile = [w](std::string& path) {
        const auto& pick = Entries().PickPatientFile;
        return w && pick && pick(*w, path);
    };
    host.AskPatientFileName = [w](const std::string& prefix, std::string& fileName) {
        const auto& ask = Entries().AskPatientFileName;
        return w && ask && ask(*w, prefix, fileName);
    };
    host.ShowPatientInfoDialog = [w](const std::string& name, const std::string& id) {
        const auto& dialog = Entries().ShowPatientInfoDialog;
        return w && dialog && dialog(*w, name, id, 0);
    };
    host.EnableWindow = [w](bool enabled) {
        if (w) w->setEnabled(enabled);
    };
    return host;
}

}  // namespace quelvin
