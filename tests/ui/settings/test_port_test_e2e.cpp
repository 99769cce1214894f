// The port frame's Test button end to end: the program's link objects, the built libm2dllprj.so and
// monitor-sim serving a second-generation monitor on a pseudo-terminal that the test's port map names as
// port 6. The monitor answers there (text 227); a mapped port whose device is absent does not (text 14).

#include "tests/monitor/e2e/M2SimFixture.h"

#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/ResourceLoader.h"
#include "ui/settings/FrameSelectPort.h"

#include "support/QtApp.h"

#include <QComboBox>
#include <QPushButton>

namespace {

struct ShownBox {
    quelvin::MessageKind Kind;
    std::string Text;
};

class PortTestEndToEnd : public testsupport::QtAppFirst, public monitore2e::M2SimFixture {
protected:
    void SetUp() override {
        M2SimFixture::SetUp();
        library_ = quelvin::LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& request) {
            boxes.push_back({request.Kind, request.Text.toStdString()});
            return 1;
        });
    }
    void TearDown() override {
        quelvin::SetMessageResponder({});
        library_.reset();
        M2SimFixture::TearDown();
    }

    std::vector<ShownBox> boxes;

private:
    std::unique_ptr<quelvin::TResourceDLL> library_;
};

TEST_F(PortTestEndToEnd, TheMonitorAnswersOnItsPortAndAnAbsentPortDoesNot) {
    StartSim(6, {"--readings", "0", "--awake", "--pacing", "off"});
    MapMissingDevice(8);
    Settings.SetDevice(3);

    quelvin::TFrameSelectPort frame;  // the program's link objects test the port
    quelvin::LocalizeFrame(*quelvin::ResourceObject, &frame);
    frame.LoadSettings(Settings, {"COM 6", "COM 8"});
    ASSERT_EQ(frame.PortNumber(), 6);
    frame.btTestComm()->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Kind, quelvin::MessageKind::Information);
    EXPECT_EQ(boxes[0].Text, quelvin::GetResourceString(227));
    EXPECT_EQ(GetComPort(), 0) << "the test leaves no serial port open";

    frame.SelectPortNumber(8);
    frame.btTestComm()->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Kind, quelvin::MessageKind::Warning);
    EXPECT_EQ(boxes[1].Text, quelvin::GetResourceString(14));
    EXPECT_EQ(Sim->Stop(), 0);
}

}  // namespace
