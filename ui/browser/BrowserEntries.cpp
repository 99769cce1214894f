#include "ui/browser/BrowserEntries.h"

#include "ui/MainWindow.h"
#include "ui/MainWindowEntries.h"
#include "ui/browser/DlgGetFileName.h"
#include "ui/browser/DlgSelectPatient.h"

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
        return owner && owner->FindSplitCandidate(fileName);
    };
    dialog->Scanner().Splitter.Run = [owner](const std::string& fileName) {
        return owner && owner->RunStudySplitter(fileName);
    };
    kept = dialog;
    return *dialog;
}

void RegisterBrowserEntries(MainWindowEntries& entries) {
    entries.OpenPatientFile = [](TfrmMain& window) {
        return SelectPatientDialog(window).OpenPatientFile(true) == 1;
    };
    entries.PickPatientFile = [](TfrmMain& window, std::string& path) {
        return SelectPatientDialog(window).PickPatientFile(path);
    };
    entries.SelectPatientFiles = [](TfrmMain& window, const std::string& caption, bool offerConversion,
                                    std::vector<std::string>& files) {
        return SelectPatientDialog(window).SelectPatientFiles(files, caption, offerConversion) == 1;
    };
    entries.AskPatientFileName = [](TfrmMain& window, const std::string& prefix, std::string& fileName) {
        return AskPatientFileName(fileName, prefix, &window);
    };
}

}  // namespace quelvin
