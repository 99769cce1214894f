/*
 * Keeps one patient browser in a static guarded pointer and remakes it when the window asking
 * differs from the one it was made for. The browser's splitter and comparison-test hooks are wired
 * to that window.
 */
#include "ui/browser/BrowserEntries.h"

#include "clinic/download/DownloadRoad.h"
#include "ui/MainWindow.h"
#include "ui/WindowServices.h"
#include "ui/browser/DlgSelectPatient.h"
#include "ui/download/MonitorCommandsView.h"

#include <QPointer>

namespace quelvin {

TdlgSelectPatient& SelectPatientDialog(TfrmMain& window) {
    // The QPointer empties itself when the dialog is destroyed along with its parent, so a
    // dangling dialog is never returned.
    static QPointer<TdlgSelectPatient> kept;
    TdlgSelectPatient* dialog = kept.data();
    if (dialog != nullptr && dialog->parentWidget() == &window) return *dialog;
    delete dialog;
    dialog = new TdlgSelectPatient(&window);
    // The hooks hold a QPointer to the window. Once the window is gone they answer false, or 2 for
    // the test pick, instead of touching it.
    const QPointer<TfrmMain> owner(&window);
    dialog->Scanner().Splitter.FindCandidate = [owner](std::string& fileName) {
        return owner && owner->MonitorCommands().Road().FindSplitCandidate(fileName);
    };
    dialog->Scanner().Splitter.Run = [owner](const std::string& fileName) {
        return owner && owner->MonitorCommands().Road().RunStudySplitter(fileName);
    };
    dialog->PickTest = [owner](TQuelvinProFile& study, TDateTime leaveOut) {
        TfrmMain* shown = owner.data();
        return shown != nullptr ? shown->Services().SelectComparisonTest(study, leaveOut) : 2;
    };
    kept = dialog;
    return *dialog;
}

}  // namespace quelvin
