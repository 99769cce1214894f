// Temporary: the login comes from its own branch; this stand-in goes when that lands.
#include "ui/MainWindow.h"

namespace quelvin {

TUserLevel TfrmMain::Login(int, int) {
    return TUserLevel::None;
}

}  // namespace quelvin
