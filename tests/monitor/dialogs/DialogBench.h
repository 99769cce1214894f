#pragma once
// A transfer dialog's test bench on the offscreen platform: the in-process link fixture with the simulated
// monitor on serial port 3 of the given profile, the shipped language library (SHIPPED_LANG_DIR), the test's
// services with the library's texts and the program's boxes (answered by the message-box seam), and a pump
// that runs the event loop and then `duringRun`, when set.

#include "tests/monitor/M2LinkFixture.h"
#include "tests/monitor/support/TransferBench.h"

#include "core/runtime/ResourceDLL.h"
#include "monitor/dialogs/TransferBoxes.h"
#include "monitor/merlo2/M2NotificationRouter.h"
#include "monitor/merlo2/Merlo2Object.h"
#include "platform/MessageBoxes.h"
#include "platform/ResourceLoader.h"

#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <string>

namespace monitortest {

class DialogBench : public testsupport::QtAppFirst, public M2LinkFixture {
protected:
    explicit DialogBench(std::string profile) : profile_(std::move(profile)) {}

    void SetUp() override {
        M2LinkFixture::SetUp();
        MonitorPorts = {3};
        ASSERT_TRUE(Settings.SelectConfig(profile_));
        Settings.SetSerialPort(3);
        library = quelvin::LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        quelvin::M2NotificationRouter().SetPump([this] {
            QCoreApplication::processEvents();
            if (duringRun) duringRun();
        });
    }
    // The dialog must be gone before this runs.
    void TearDown() override {
        quelvin::SetMessageResponder({});
        library.reset();
        M2LinkFixture::TearDown();
    }

    // The test's settings and log, the library's texts and the program's boxes.
    quelvin::TransferServices Services() {
        quelvin::TransferServices services = bench.Services();
        services.Text = [](int number) { return quelvin::GetResourceString(number); };
        services.Boxes = quelvin::ProgramTransferBoxes();
        return services;
    }

    TransferBench bench{Settings};
    quelvin::TMerlo2Object facade{Settings};
    std::unique_ptr<quelvin::TResourceDLL> library;
    std::function<void()> duringRun;

private:
    std::string profile_;
};

}  // namespace monitortest
