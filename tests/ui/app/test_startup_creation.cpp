// The real main window's creation in this process: the settings beside the program (this test program's
// folder), a users file there without protection, the shipped language library named by "/R:", the link
// library linked in. What the black-box tests cannot see: the settings' night becomes every study's fallback
// period starts; an exception that reaches the event loop is shown and the program goes on.
#include "clinic/users/PasswordFile.h"
#include "core/fs/ProgramFolder.h"
#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/DateTime.h"
#include "platform/MessageBoxes.h"
#include "ui/CommandLine.h"
#include "ui/MainWindow.h"
#include "ui/ProgramWindowServices.h"
#include "ui/QuelvinApplication.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

quelvin::TQuelvinApplication& App() {
    static int argc = 1;
    static char name[] = "QuelvinPro";
    static char* argv[] = {name, nullptr};
    static auto* app = new quelvin::TQuelvinApplication(argc, argv);
    return *app;
}

class Thrower : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("Handler failed");
        return QObject::event(e);
    }
};

}  // namespace

TEST(StartupCreation, SettingsNightBecomesTheFallbackPeriodStarts) {
    App();
    testsupport::TempDir dir;
    const std::string settings = quelvin::GetExeDir() + "quelcfg32.ini";
    std::filesystem::remove(settings);
    {
        std::ofstream out(settings, std::ios::binary);
        out << "[Defaults]\r\nSleep From Hour=22\r\nSleep To Hour=7\r\n";
    }
    // Creation reads the users file beside the program: one without protection, so no login is asked, and
    // with an administrator, so that start-up has nothing to say about it.
    {
        quelvin::PasswordFile users(quelvin::PasswordFileName(), 1000);
        users.AddUser("admin", "secret1", quelvin::LoginLevel::Administrator);
        users.Save();
    }
    quelvin::TLog log(dir.file("quellog.txt"));
    quelvin::InstallProgramLog(&log);
    std::vector<std::string> boxes;
    quelvin::SetMessageResponder([&](const quelvin::MessageRequest& box) {
        boxes.push_back(box.Text.toStdString());
        return 1;
    });
    quelvin::SetProgramParams({"/R:" + std::string(SHIPPED_LANG_DIR) + "/uitext.dll"});

    {
        quelvin::ProgramWindowServices services;
        quelvin::TfrmMain window(services);
        ASSERT_TRUE(window.Create()) << (boxes.empty() ? "" : boxes[0]);
        quelvin::TQuelvinProFile study;
        study.Open(dir.file("study.qvp"));
        EXPECT_EQ(quelvin::EncodeTime(7, 0, 0, 0), study.GetWakeTime());
        EXPECT_EQ(quelvin::EncodeTime(22, 0, 0, 0), study.GetSleepTime());

        // Mend: an exception across the event loop is shown through the window, and the loop goes on.
        App().SetExceptionHandler([&window](const std::exception& error) { window.AppException(error); });
        Thrower thrower;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("Handler failed", boxes[0]);
        bool later = false;
        QMetaObject::invokeMethod(
            &thrower, [&later] { later = true; }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        EXPECT_TRUE(later);
        App().SetExceptionHandler({});
        window.FormDestroy();
    }
    quelvin::SetMessageResponder({});
    quelvin::InstallProgramLog(nullptr);
    quelvin::TQuelvinProFile::SetFallbackPeriodStarts(
        {quelvin::EncodeTime(6, 0, 0, 0), quelvin::EncodeTime(23, 0, 0, 0)});
    quelvin::ConfigFile().Open("");
    std::filesystem::remove(settings);
    std::filesystem::remove(quelvin::PasswordFileName());
}
