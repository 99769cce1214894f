#include "ui/browser/BrowserEntries.h"

#include "clinic/download/DownloadRoad.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowEntries.h"
#include "ui/browser/DlgSelectPatient.h"
#include "ui/download/MonitorCommandsView.h"

#include <QPointer>

namespace quelvin {

TdlgSelectPatient& SelectPatientDialog(TfrmMain& window) {
    static QPointer<TdlgSelectPatient> kept;
    TdlgSelectPatient* dialog = kept.data();
    if (dialog != nullptr && dialog->parentWidget() == &window) return *dialog;
    delete dialog;
    dialog = new TdlgSelectPatient(&window);
    const QPointer<TfrmMain> owner(&window);
    dialog->Scanner().Splitter.FindCandidate = [owner](std::string& fileName) {
        return owner && owner->MonitorCommands().Road().FindSplitCandidate(fileName);
    };
    dialog->Scanner().Splitter.Run = [owner](const std::string& fileName) {
        return owner && owner->MonitorCommands().Road().RunStudySplitter(fileName);
    };
    kept = dialog;
    return *dialog;
}

void RegisterBrowserEntries(MainWindowEntries& entries) {
    entries.OpenPatientFile = [](TfrmMain& window) {
        return SelectPatientDialog(window).OpenPatientFile(true) == 1;
    };
    entries.SelectPatientFiles = [](TfrmMain& window, const std::string& caption, bool offerConversion,
                                    std::vector<std::string>& files) {
        return SelectPatientDialog(window).SelectPatientFiles(files, caption, offerConversion) == 1;
    };
}

}  // namespace quelvin
