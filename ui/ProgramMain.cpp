#include "ui/ProgramMain.h"

namespace quelvin::ui {

int ProgramMain(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return 0;
}

}  // namespace quelvin::ui
