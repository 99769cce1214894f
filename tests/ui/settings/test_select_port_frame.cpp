// The port frame on the offscreen platform, localised with the shipped language library: the model codes
// and the port list the library gives, selecting and saving port and model (a port that is not listed keeps
// its stored number), the handlers that run on user choices only, and the port test of each model.

#include "tests/ui/settings/PortPageBench.h"

#include "platform/Localizer.h"
#include "ui/settings/FrameSelectPort.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <optional>
#include <stdexcept>

namespace {

using quelvin::MessageKind;
using quelvin::TFrameSelectPort;
using settingstest::PortPageBench;

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

QString Selected(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? QString() : combo->currentText();
}

class SelectPortFrame : public PortPageBench, public ::testing::Test {
protected:
    SelectPortFrame() {
        quelvin::LocalizeFrame(*Library, &frame);
        frame.SetPortTests(Tests());
    }
    // Port tests that record their calls and answer `answer` (or throw).
    quelvin::TPortTests Tests() {
        quelvin::TPortTests tests;
        auto record = [this](const char* which) {
            return [this, which](int port) {
                calls.push_back(std::string(which) + " " + std::to_string(port));
                cursorDuringTest = QApplication::overrideCursor() != nullptr &&
                                   QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                if (throws) throw std::runtime_error("link failed");
                return answer;
            };
        };
        tests.FirstGeneration = record("first");
        tests.SecondGeneration = record("second");
        tests.ComPortOpens = record("opens");
        return tests;
    }
    void Load(int port, int device, const QStringList& ports = {}, bool usb = false) {
        Settings.SetSerialPort(port);
        Settings.SetDevice(device);
        frame.LoadSettings(Settings, ports, usb);
    }
    // A choice of the user: the item is selected and the combo reports it as activated.
    static void Choose(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    TFrameSelectPort frame;
    std::vector<std::string> calls;
    bool answer = true;
    bool throws = false;
    bool cursorDuringTest = false;
};

TEST_F(SelectPortFrame, TheLanguageLibraryGivesModelsTheirCodesAndTheFixedPortList) {
    EXPECT_EQ(Items(frame.comboSerialPort()), (QStringList{"COM 1", "COM 2", "COM 3", "COM 4"}));
    ASSERT_EQ(frame.comboABPDevice()->count(), 4);
    QStringList codes;
    for (int i = 0; i < frame.lbABPDevice()->count(); ++i) codes << frame.lbABPDevice()->item(i)->text();
    EXPECT_EQ(codes, (QStringList{"Quel", "Merlo1", "Merlo2", "Corra"}));
    EXPECT_TRUE(frame.lbABPDevice()->isHidden());
    // Each "Device" value selects the model at its code's place and reads back as itself.
    for (int device = 1; device <= 4; ++device) {
        SCOPED_TRACE(device);
        frame.SelectDevice(device);
        EXPECT_EQ(frame.comboABPDevice()->currentIndex(), device - 1);
        EXPECT_EQ(frame.DeviceCode(), device);
        EXPECT_EQ(frame.comboABPDevice()->currentData().toString(), codes[device - 1]);
    }
}

TEST_F(SelectPortFrame, PortNumbersOfItemTexts) {
    const std::vector<std::pair<QString, int>> cases = {
        {"USB", 0}, {"COM x", 0}, {"COM 12", 12}, {"  COM   3 ", 3}, {"COM", 0}, {"", 0}, {"COM 2x", 0}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(TFrameSelectPort::PortNumberOf(text), number) << text.toStdString();
}

TEST_F(SelectPortFrame, StoredPortAndModelAreSelectedAndSaved) {
    struct Case {
        const char* name;
        int storedPort;
        QStringList ports;
        bool usb;
        QString selected;  // empty: none
        int savedPort;
    };
    const std::vector<Case> cases = {
        {"port 1 among COM 1 and COM 10", 1, {"COM 1", "COM 10"}, false, "COM 1", 1},
        {"port 1 not listed: kept", 1, {"COM 10", "COM 21"}, false, "", 1},
        {"port 12 listed", 12, {"COM 1", "COM 12"}, false, "COM 12", 12},
        {"port 0: nothing selected, kept", 0, {"COM 1"}, false, "", 0},
        {"the cable", 5, {}, true, "USB", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.storedPort, 3, c.ports, c.usb);
        EXPECT_EQ(Selected(frame.comboSerialPort()), c.selected);
        frame.SaveSettings(Settings);
        EXPECT_EQ(Settings.GetSerialPort(), c.savedPort);
    }

    // The cable left with auto-detection off: an empty list leaves the cable's "USB" in the list, but
    // unselected, so OK keeps the stored port rather than storing the cable that is gone.
    Load(3, 3);
    EXPECT_EQ(Items(frame.comboSerialPort()), QStringList{"USB"});
    EXPECT_EQ(Selected(frame.comboSerialPort()), QString());
    frame.SaveSettings(Settings);
    EXPECT_EQ(Settings.GetSerialPort(), 3);

    // A port the user chose is stored.
    Load(1, 3, {"COM 1", "COM 7"});
    Choose(frame.comboSerialPort(), 1);
    frame.SaveSettings(Settings);
    EXPECT_EQ(Settings.GetSerialPort(), 7);
}

TEST_F(SelectPortFrame, StoredDeviceSelectsItsModelAndUnknownValuesSaveZero) {
    const std::vector<std::pair<int, int>> cases = {{2, 1},  {1, 0},  {3, 2},  {4, 3},
                                                    {0, -1}, {7, -1}, {-1, -1}};
    for (const auto& [device, index] : cases) {
        SCOPED_TRACE(device);
        Load(1, device, {"COM 1"});
        EXPECT_EQ(frame.comboABPDevice()->currentIndex(), index);
        frame.SaveSettings(Settings);
        EXPECT_EQ(Settings.GetDevice(), index < 0 ? 0 : device);
    }
}

TEST_F(SelectPortFrame, DefaultsArePortOneAndTheSecondGeneration) {
    Load(3, 1, {"COM 3", "COM 1"});
    frame.SetDefaults();
    EXPECT_EQ(Selected(frame.comboSerialPort()), "COM 1");
    EXPECT_EQ(frame.DeviceCode(), 3);
}

TEST_F(SelectPortFrame, HandlersRunOnTheUsersChoicesOnly) {
    // Loading the older model or another port runs nothing: the Test button keeps its design state.
    Load(2, 1, {"COM 1", "COM 2"});
    EXPECT_TRUE(frame.btTestComm()->isEnabled());
    frame.SetDefaults();
    EXPECT_TRUE(calls.empty());

    Choose(frame.comboABPDevice(), 0);  // the older model: nothing to test
    EXPECT_FALSE(frame.btTestComm()->isEnabled());
    Choose(frame.comboABPDevice(), 1);
    EXPECT_TRUE(frame.btTestComm()->isEnabled());

    // A port choice asks whether the port opens, whatever the model.
    Choose(frame.comboABPDevice(), 0);
    answer = false;
    Choose(frame.comboSerialPort(), 1);
    EXPECT_FALSE(frame.btTestComm()->isEnabled());
    answer = true;
    Choose(frame.comboSerialPort(), 0);
    EXPECT_TRUE(frame.btTestComm()->isEnabled());
    EXPECT_EQ(calls, (std::vector<std::string>{"opens 2", "opens 1"}));
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(SelectPortFrame, ThePortTestOfEachModel) {
    struct Case {
        int device;
        bool usb;
        bool answers;
        bool throws;
        std::optional<std::string> call;  // none: no test runs
        std::optional<int> text;          // the box's numbered text; none: no box
        MessageKind kind;
    };
    const std::vector<Case> cases = {
        {1, false, true, false, std::nullopt, std::nullopt, MessageKind::Information},
        {2, false, true, false, "first 4", 227, MessageKind::Information},
        {2, false, false, false, "first 4", 14, MessageKind::Warning},
        {2, false, true, true, "first 4", 14, MessageKind::Warning},  // a raising first-generation test fails
        {3, false, true, false, "second 4", 227, MessageKind::Information},
        {4, false, false, false, "second 4", 14, MessageKind::Warning},
        {3, true, true, false, "second 0", 227, MessageKind::Information},  // port 0: the cable
        {0, false, true, false, "second 4", 227, MessageKind::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.device << " usb " << c.usb << " answers "
                                        << c.answers << " throws " << c.throws);
        calls.clear();
        Boxes.clear();
        cursorDuringTest = false;
        answer = c.answers;
        throws = c.throws;
        Load(4, c.device, {"COM 1", "COM 4"}, c.usb);
        frame.btTestComm()->click();
        EXPECT_EQ(calls, c.call ? std::vector<std::string>{*c.call} : std::vector<std::string>{});
        if (c.call) {
            EXPECT_TRUE(cursorDuringTest) << "the hourglass while the test runs";
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (c.text) {
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Kind, c.kind);
            EXPECT_EQ(Boxes[0].Text, quelvin::GetResourceString(*c.text));
        } else {
            EXPECT_TRUE(Boxes.empty());
        }
    }
}

TEST_F(SelectPortFrame, TheCursorIsRestoredWhenTheSecondGenerationTestThrows) {
    throws = true;
    Load(1, 3, {"COM 1"});
    EXPECT_THROW(frame.btTestCommClick(), std::runtime_error);
    EXPECT_TRUE(cursorDuringTest);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Through the button the error is caught at the click and shown once; no port-test box follows.
    frame.btTestComm()->click();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "link failed");
}

}  // namespace
