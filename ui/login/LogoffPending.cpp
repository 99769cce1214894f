// TEMPORARY: the activity watch until the auto-logoff lands; removed when it is merged.
#include "ui/MainWindow.h"

namespace quelvin {

void TfrmMain::WatchActivity(bool on) {
    KeyboardWatch = on;
    MouseWatch = on;
}

}  // namespace quelvin
