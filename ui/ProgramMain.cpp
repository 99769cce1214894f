#include "ui/ProgramMain.h"

#include "clinic/study/StudyAccess.h"
#include "core/commandfile/ActionFile.h"
#include "core/fs/ProgramFolder.h"
#include "core/runtime/DebugOutput.h"
#include "core/runtime/HelpSystem.h"
#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "monitor/dialogs/DlgDownloadKestrelbox.h"
#include "monitor/dialogs/DlgDownloadM1.h"
#include "monitor/dialogs/DlgDownloadM2.h"
#include "monitor/dialogs/DlgUploadM1.h"
#include "monitor/dialogs/DlgUploadM2.h"
#include "monitor/dialogs/M2EventNotifier.h"
#include "monitor/dialogs/TransferBoxes.h"
#include "monitor/kestrelbox/Kestrelbox.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "monitor/merlo2/M2NotificationRouter.h"
#include "monitor/merlo2/Merlo2Object.h"
#include "platform/HelpOpener.h"
#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "ui/CommandLine.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowStartup.h"
#include "ui/ProgramWindowServices.h"
#include "ui/QuelvinApplication.h"
#include "ui/TestPrompts.h"
#include "ui/actions/CommandFileStart.h"
#include "ui/actions/UnattendedBoxes.h"

#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace quelvin::ui {

namespace {

// Closed from outside (SIGTERM, SIGINT): open modal dialogs close with 2, later boxes are answered 2
// unseen, the main window closes and the loop ends; shutdown follows in ProgramMain.
void CloseFromOutside(TfrmMain* window) {
    SetMessageResponder([](const MessageRequest&) { return 2; });
    CloseModalDialogs(2);
    if (window != nullptr) window->close();
    QCoreApplication::quit();
}

void BringToFront(TfrmMain* window) {
    if (window == nullptr || window->isHidden()) return;
    window->showNormal();
    window->raise();
    window->activateWindow();
}

}  // namespace

int ProgramMain(int argc, char** argv) {
    // 0. Termination signals are caught before anything else: one that arrives while the program comes up
    // ends it as one that arrives later does (shutdown in order), instead of killing it half started.
    TerminationSignals::CatchEarly();

    // 1. The application object and the program-wide services.
    TQuelvinApplication app(argc, argv);
    std::vector<std::string> params;
    for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
    SetProgramParams(params);

    TLog log;
    InstallProgramLog(&log);
    THelpSystem help(HelpFileIn(GetExeDir()), MakeHelpOpener());
    HelpSystem = &help;
    ConfigFile().SetDiagnosticSink([](std::string_view line) { LogInfo(line); });
    // Lease lines are for a developer watching the program, not for the log.
    SetDebugOutputHandler([](std::string_view line) { std::cerr << line << '\n'; });
    InstallTestPromptsFromEnvironment();
    // Before any study object opens a file: a study is written only under a lease this program holds.
    TheStudyAccess().InstallGuards();
    auto leave = [&] {
        SetMessageResponder({});
        SetDebugOutputHandler({});
        HelpSystem = nullptr;
        InstallProgramLog(nullptr);
    };

    // 2. Nothing is registered or unregistered: those runs end here, before anything is written.
    const AutomationWords words = FindAutomationWords(params);
    if (words.Register) {
        leave();
        return 0;
    }

    // 3. One instance per user: a second one raises the first and ends, touching nothing but the result
    // file of its command file, which tells the caller why nothing ran.
    SingleInstance instance(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (instance.Claim() == SingleInstance::Role::Second) {
        leave();
        AnswerAsSecondInstance(params, words.Automation);
        return CommandFileMissing(params, words.Automation) ? kExitCommandFileMissing : 0;
    }
    // The command file is read once, here; its result file is emptied before anything else can fail.
    PrepareCommandFile(params, words.Automation);
    // A command file that is not there: the caller waits for a run that cannot be what it asked, so the
    // program says so and ends at once, without a window that nobody would close.
    if (!MissingCommandFile().empty()) {
        LogInfo(CommandFileMissingLine(MissingCommandFile()));
        leave();
        return kExitCommandFileMissing;
    }
    // From here until its action has ended, a command-file run shows no box: nobody is there to answer.
    GuardBoxesInCommandFileRun();

    // 4. Termination signals close the program as its Exit would; one caught before now is read once the
    // event loop runs, and the steps before the loop check for it.
    TerminationSignals termination;
    termination.Install();

    // The monitor links' dialogs, pumps and idle notifications: the event loop runs while a link waits.
    const auto pump = [] { QCoreApplication::processEvents(); };
    M2NotificationRouter().SetPump(pump);
    std::unique_ptr<TdlgDownloadM2> downloadDialog =
        InstallDownloadDialog(Merlo2Object(), DialogTransferServices());
    Merlo2Object().SetUploadLauncher([] { return UploadM2(); });
    Merlo1Object().Link().SetPump(pump);
    std::unique_ptr<TdlgDownloadM1> downloadDialogM1 =
        InstallDownloadDialogM1(Merlo1Object(), DialogTransferServices());
    Merlo1Object().SetUploadLauncher([] { return UploadM1(); });
    KestrelboxObject().Link().SetPump(pump);
    std::unique_ptr<TdlgDownloadKestrelbox> downloadDialogKestrelbox =
        InstallDownloadDialogKestrelbox(KestrelboxObject(), DialogTransferServices());
    TM2EventNotifier eventNotifier;
    eventNotifier.Start();

    // 5. The main window.
    ProgramWindowServices services;
    auto window = std::make_unique<TfrmMain>(services);
    TfrmMain* w = window.get();
    window->SetAutomationMode(words.Automation);
    app.SetExceptionHandler([w](const std::exception& error) { w->AppException(error); });
    QObject::connect(&instance, &SingleInstance::raiseRequested, w, [w] { BringToFront(w); });
    QObject::connect(&termination, &TerminationSignals::terminationRequested, w,
                     [w](int) { CloseFromOutside(w); });
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, w, [w] {
        if (w->isActiveWindow()) w->FormActivate();
    });

    // Creation runs before the event loop, where notify() catches nothing: a settings file that cannot be
    // read or written ends the run in order (box, log, shutdown) instead of aborting the program.
    bool created = false;
    try {
        if (!TerminationSignals::Caught()) created = window->Create();
    } catch (const std::exception& error) {
        window->AppException(error);
        window->EndProgram();
    }
    int status = 0;
    if (created && !TerminationRequested() && !TerminationSignals::Caught()) {
        if (!window->AutomationMode()) {
            QTimer::singleShot(0, w, [w] {
                // A signal already waiting in the pipe closes the window; nothing starts before it.
                if (!FirstShowingPending() || TerminationSignals::Caught()) return;
                // Without a window manager (a bare X server) nothing maximises: the window is given the
                // screen's free area first, which a window manager's maximised state then takes over.
                if (const QScreen* screen = w->screen()) w->setGeometry(screen->availableGeometry());
                w->showMaximized();
                w->StartUp();
            });
        }
        status = app.exec();
    }

    window->FormDestroy();
    app.SetExceptionHandler({});
    eventNotifier.Stop();
    Merlo2Object().SetUploadLauncher({});
    downloadDialog.reset();
    window.reset();
    ReleaseResourceLibrary();
    ActionFile.reset();
    leave();
    return status;
}

}  // namespace quelvin::ui
