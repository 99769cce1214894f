#pragma once
// The program's start for the benchmarks that time the main window (offscreen): the settings file in a
// scratch folder, the shipped language library (QUELVIN_PROGRAM_DIR), the study guards, the main window as
// the program builds it, and a study opened under its lease as the open command does. For benchmarks on
// quelvin_ui.

#include "clinic/study/StudyAccess.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "platform/Localizer.h"
#include "platform/ResourceLoader.h"
#include "ui/MainWindow.h"
#include "ui/ProgramWindowServices.h"

#include "support/TempDir.h"

#include <QtGlobal>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace benchsupport {

// The offscreen platform unless another is chosen; before the application is made.
inline void UseOffscreenPlatform() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The shipped language library, then the settings in `dir` (profile "Default") and the study guards. Null,
// with a line on stderr, when the library is not there.
inline std::unique_ptr<quelvin::TResourceDLL> StartProgram(const testsupport::TempDir& dir) {
    auto library = quelvin::LoadResourceDLL(std::string(QUELVIN_PROGRAM_DIR) + "/uitext.dll");
    if (!library) {
        std::fprintf(stderr, "no language library in %s\n", QUELVIN_PROGRAM_DIR);
        return nullptr;
    }
    quelvin::ConfigFile().Open((dir.path() / "quelcfg32.ini").string());
    quelvin::ConfigFile().SelectConfig("Default");
    quelvin::TheStudyAccess().InstallGuards();
    return library;
}

// The main window as the program builds it: the library's texts applied, 1280 x 900, shown.
inline std::unique_ptr<quelvin::TfrmMain> ShowMainWindow(quelvin::TResourceDLL& library) {
    static quelvin::ProgramWindowServices services;
    auto window = std::make_unique<quelvin::TfrmMain>(services);
    quelvin::LocalizeForm(library, window.get());
    window->resize(1280, 900);
    window->show();
    return window;
}

// Opens the study at `path` under its lease, as the open command does; throws when another holds it.
inline void OpenUnderLease(const std::string& path) {
    if (quelvin::TheStudyAccess().OpenForEdit(path, 1) != quelvin::StudyAccess::OpenResult::Opened)
        throw std::runtime_error(path + " is in use");
}

}  // namespace benchsupport
