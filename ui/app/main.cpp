// The program: everything it does lives in quelvin_ui, so the tests run the same start-up.
#include "ui/ProgramMain.h"

int main(int argc, char** argv) {
    return quelvin::ui::ProgramMain(argc, argv);
}
