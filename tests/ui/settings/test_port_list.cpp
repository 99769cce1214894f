// The settings dialog's port list against the link library's exports in-process with a scripted USB driver:
// the single greyed "USB" entry while the monitor cable is attached, the list rebuilt from the serial-port
// catalogue after the library's removal notification has returned, and no notification reaching the list
// once it is closed (its token is gone from the router).

#include "tests/monitor/M2LinkFixture.h"

#include "monitor/merlo2/Merlo2Object.h"
#include "platform/Localizer.h"
#include "platform/ResourceLoader.h"
#include "sysio/ports/SerialPortCatalog.h"
#include "ui/settings/FrameSelectPort.h"
#include "ui/settings/PortListRefresher.h"

#include "support/QtApp.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace {

using quelvin::TFrameSelectPort;
using quelvin::TPortListRefresher;

// Counts the refresher's rebuilds; Wait runs the event loop until the next one (false after 60 s, a hang
// guard).
class RebuildCounter {
public:
    explicit RebuildCounter(TPortListRefresher& refresher) {
        QObject::connect(&refresher, &TPortListRefresher::PortListRebuilt, &loop_, [this] {
            ++count_;
            loop_.quit();
        });
    }
    int count() const { return count_; }
    bool wait() {
        const int before = count_;
        QTimer::singleShot(60000, &loop_, [this] { loop_.exit(1); });
        loop_.exec();
        return count_ > before;
    }

private:
    QEventLoop loop_;
    int count_ = 0;
};

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

class PortList : public testsupport::QtAppFirst, public monitortest::M2LinkFixture {
protected:
    void SetUp() override {
        M2LinkFixture::SetUp();
        ASSERT_TRUE(Settings.SelectConfig("Clinic"));
        Settings.SetSerialPort(1);
        library_ = quelvin::LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        frame_ = std::make_unique<TFrameSelectPort>();
        quelvin::LocalizeFrame(*library_, frame_.get());
        // The machine: one built-in port with a UART; the port map of the test.
        std::filesystem::create_directories(Dir().path() / "tty" / "ttyS0");
        Dir().write("tty/ttyS0/type", "4\n");
        refresher_ = std::make_unique<TPortListRefresher>(*frame_, Settings, Services());
    }
    void TearDown() override {
        refresher_.reset();
        frame_.reset();
        library_.reset();
        M2LinkFixture::TearDown();
    }
    TPortListRefresher::Services Services() {
        TPortListRefresher::Services services;
        services.Init = [this](uintptr_t window, uint16_t message) {
            ++inits;
            return ::Init(window, message);
        };
        services.USBPresent = [this] { return facade.USBPresent(); };
        services.ListSerialPorts = [this] {
            quelvin::SerialPortCatalog catalogue(quelvin::PortMap(Dir().file("portmap.txt")),
                                                 (Dir().path() / "tty").string(), Dir().file("dev"));
            QStringList list;
            for (const std::string& name : catalogue.ListSerialPorts()) list << QString::fromStdString(name);
            return list;
        };
        return services;
    }
    QComboBox* Ports() const { return frame_->comboSerialPort(); }
    // Delivers the library's pending USB notifications, as the idle notifier does.
    static void DeliverLibraryEvents() { ProcessEvents(); }

    quelvin::TMerlo2Object facade{Settings};
    std::unique_ptr<quelvin::TResourceDLL> library_;
    std::unique_ptr<TFrameSelectPort> frame_;
    std::unique_ptr<TPortListRefresher> refresher_;
    int inits = 0;
};

TEST_F(PortList, OneCableGivesTheSingleGreyedUsbEntryAndOkStoresZero) {
    Backend->Plug(Cable(0x01100000));
    Backend->Plug(OtherFtdi(0x01200000));  // not a monitor cable: still exactly one cable
    refresher_->RefreshPortList();
    EXPECT_EQ(Items(Ports()), QStringList{"USB"});
    EXPECT_EQ(Ports()->currentText(), "USB");
    EXPECT_FALSE(Ports()->isEnabled());
    EXPECT_NE(refresher_->Token(), 0u);
    frame_->SaveSettings(Settings);
    EXPECT_EQ(Settings.GetSerialPort(), 0);
}

TEST_F(PortList, WithoutACableTheCatalogueIsListedWhenAutodetectionIsOn) {
    refresher_->RefreshPortList();
    EXPECT_EQ(Items(Ports()), QStringList{"COM 1"});
    EXPECT_EQ(Ports()->currentText(), "COM 1");
    EXPECT_TRUE(Ports()->isEnabled());

    // Off: the language library's list stays.
    Settings.SetAutodetectComPorts(false);
    auto fresh = std::make_unique<TFrameSelectPort>();
    quelvin::LocalizeFrame(*library_, fresh.get());
    TPortListRefresher other(*fresh, Settings, Services());
    other.RefreshPortList();
    EXPECT_EQ(Items(fresh->comboSerialPort()), (QStringList{"COM 1", "COM 2", "COM 3", "COM 4"}));
}

TEST_F(PortList, TheCableLeavingRebuildsTheListAfterTheNotificationReturned) {
    Backend->Plug(Cable(0x01100000));
    refresher_->RefreshPortList();
    ASSERT_EQ(Items(Ports()), QStringList{"USB"});
    ASSERT_TRUE(Backend->Watching());
    const int initsBefore = inits;

    RebuildCounter rebuilt(*refresher_);
    Backend->Unplug(0x01100000);
    DeliverLibraryEvents();
    // The handler only queued the rebuild: nothing changed inside the notification.
    EXPECT_EQ(Items(Ports()), QStringList{"USB"});
    EXPECT_EQ(inits, initsBefore);
    ASSERT_TRUE(rebuilt.wait());
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(Items(Ports()), QStringList{"COM 1"});
    EXPECT_EQ(Ports()->currentText(), "COM 1");
    EXPECT_TRUE(Ports()->isEnabled());
    EXPECT_EQ(inits, initsBefore + 1) << "Init again with the window, outside the notification";

    // Arrival: back to the cable.
    Backend->Plug(Cable(0x01100000));
    DeliverLibraryEvents();
    ASSERT_TRUE(rebuilt.wait());
    EXPECT_EQ(Items(Ports()), QStringList{"USB"});
}

TEST_F(PortList, OtherCodesAndTheAnswerOfTheHandler) {
    refresher_->RefreshPortList();
    RebuildCounter rebuilt(*refresher_);
    const uintptr_t token = refresher_->Token();
    auto& router = quelvin::M2NotificationRouter();
    EXPECT_EQ(router.Notify(token, 1025, 5, 0), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilt.count(), 0);
    // Two notifications before the event loop runs give one rebuild.
    EXPECT_EQ(router.Notify(token, 1025, 18, 0), 0);
    EXPECT_EQ(router.Notify(token, 1025, 19, 0), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilt.count(), 1);
}

TEST_F(PortList, AfterClosingANotificationToTheOldTokenReachesNothing) {
    Backend->Plug(Cable(0x01100000));
    refresher_->RefreshPortList();
    const uintptr_t token = refresher_->Token();
    RebuildCounter rebuilt(*refresher_);

    // A rebuild queued just before the dialog closes is dropped.
    EXPECT_EQ(quelvin::M2NotificationRouter().Notify(token, 1025, 18, 0), 0);
    refresher_->Close();
    EXPECT_FALSE(quelvin::M2NotificationRouter().IsRegistered(token));
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilt.count(), 0);

    // The dialog is freed; the library still holds its old token and reports the cable leaving to it.
    refresher_.reset();
    frame_.reset();
    Backend->Unplug(0x01100000);
    DeliverLibraryEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(quelvin::M2NotificationRouter().Notify(token, 1025, 19, 0), 0);
}

}  // namespace
