// The main window's auto-logoff: its methods hand over to its TAutoLogoff.
#include "ui/MainWindow.h"
#include "ui/login/AutoLogoff.h"

namespace quelvin {

void TfrmMain::RestartAutoLogoff() {
    AutoLogoffOf(*this).Restart();
}

void TfrmMain::WatchActivity(bool on) {
    AutoLogoffOf(*this).WatchActivity(on);
}

void TfrmMain::AutoLogoffTimerTimer() {
    AutoLogoffOf(*this).Lock();
}

void TfrmMain::TheApplicationActivate() {
    AutoLogoffOf(*this).ApplicationActivate();
}

}  // namespace quelvin
