#pragma once
// What the port page's widget tests share: the application, a settings file of the test's own with the
// profile "Clinic" selected, the shipped language library (SHIPPED_LANG_DIR) and the boxes answered and
// recorded by the message-box seam.

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "platform/MessageBoxes.h"
#include "platform/ResourceLoader.h"

#include "support/QtApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace settingstest {

struct ShownBox {
    quelvin::MessageKind Kind;
    std::string Text;
};

class PortPageBench : public testsupport::QtAppFirst {
public:
    PortPageBench() {
        Settings.Open(Dir.file("quelvin.ini"));
        Settings.SelectConfig("Clinic");
        Library = quelvin::LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& request) {
            Boxes.push_back({request.Kind, request.Text.toStdString()});
            return 1;
        });
    }
    ~PortPageBench() { quelvin::SetMessageResponder({}); }
    PortPageBench(const PortPageBench&) = delete;
    PortPageBench& operator=(const PortPageBench&) = delete;

    std::string FileBytes() const { return testsupport::readBytes(Dir.file("quelvin.ini")); }

    testsupport::TempDir Dir;
    quelvin::TConfigFile Settings;
    std::unique_ptr<quelvin::TResourceDLL> Library;
    std::vector<ShownBox> Boxes;
};

}  // namespace settingstest
