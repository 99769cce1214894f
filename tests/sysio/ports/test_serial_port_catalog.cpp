// The serial-port catalogue over a machine made by the test (a sysfs tty folder, a device folder with
// /dev/serial/by-id links, a port map with pseudo-terminals), and the normaliser of the port names.

#include "sysio/ports/SerialPortCatalog.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using quelvin::NormalizePortNames;
using quelvin::PortMap;
using quelvin::SerialPortCatalog;
using Names = std::vector<std::string>;

namespace fs = std::filesystem;

// A pseudo-terminal for as long as this lives; Path() is its device.
class Pty {
public:
    Pty() : fd_(::posix_openpt(O_RDWR | O_NOCTTY)) {
        if (fd_ >= 0 && ::grantpt(fd_) == 0 && ::unlockpt(fd_) == 0) path_ = ::ptsname(fd_);
    }
    ~Pty() {
        if (fd_ >= 0) ::close(fd_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    const std::string& Path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

class SerialPortCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(pty7_.Path().empty());
        ASSERT_FALSE(pty12_.Path().empty());
        // ttyS0 has a UART, ttyS1 is a name the driver reserves without one; one USB adapter.
        fs::create_directories(Tty() / "ttyS0");
        fs::create_directories(Tty() / "ttyS1");
        fs::create_directories(Tty() / "ttyUSB0");
        fs::create_directories(Tty() / "tty1");  // a console: no serial port
        dir_.write("sys/tty/ttyS0/type", "4\n");
        dir_.write("sys/tty/ttyS1/type", "0\n");
        fs::create_directories(Dev() / "serial" / "by-id");
        fs::create_symlink("../../ttyUSB0", Dev() / "serial" / "by-id" / kAdapter);
        dir_.write("portmap.txt", "7=" + pty7_.Path() + "\r\n12=" + pty12_.Path() +
                                      "\r\n9=" + dir_.file("no-such-tty") + "\r\n");
    }
    fs::path Tty() const { return dir_.path() / "sys" / "tty"; }
    fs::path Dev() const { return dir_.path() / "dev"; }
    SerialPortCatalog Catalogue() const {
        return SerialPortCatalog(PortMap(dir_.file("portmap.txt")), Tty().string(), Dev().string());
    }
    std::string AdapterPath() const { return (Dev() / "serial" / "by-id" / kAdapter).string(); }

    static constexpr const char* kAdapter = "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
    testsupport::TempDir dir_;
    Pty pty7_;
    Pty pty12_;
};

TEST_F(SerialPortCatalogTest, ListsUartsAdaptersAndMappedDevicesSortedAsText) {
    SerialPortCatalog catalogue = Catalogue();
    // COM 1 is ttyS0; the adapter gets 2, the first number with no entry and no UART behind ttyS{n-1};
    // ttyS1 and the mapped device that does not exist are not listed.
    const Names expected = {"COM 1", "COM 12", "COM 2", "COM 7"};
    EXPECT_EQ(catalogue.ListSerialPorts(), expected);
    EXPECT_EQ(PortMap(dir_.file("portmap.txt")).Find(2)->Device, AdapterPath());

    // The adapter keeps its number at the next listing, and after a restart (a new catalogue and map),
    // also when a new UART appeared behind its number's default device in the meantime.
    EXPECT_EQ(catalogue.ListSerialPorts(), expected);
    dir_.write("sys/tty/ttyS1/type", "4\n");
    EXPECT_EQ(Catalogue().ListSerialPorts(), expected) << "ttyS1 is port 2 as well: listed once";
    EXPECT_EQ(PortMap(dir_.file("portmap.txt")).Entries().size(), 4u) << "no second entry for the adapter";
}

TEST_F(SerialPortCatalogTest, AnAdapterWithoutAByIdLinkIsKeptByItsDevicePath) {
    fs::create_directories(Tty() / "ttyACM0");
    const Names names = Catalogue().ListSerialPorts();
    EXPECT_EQ(names, (Names{"COM 1", "COM 12", "COM 2", "COM 3", "COM 7"}));
    // Numbers go to the adapters in name order.
    EXPECT_EQ(PortMap(dir_.file("portmap.txt")).Find(2)->Device, (Dev() / "ttyACM0").string());
    EXPECT_EQ(PortMap(dir_.file("portmap.txt")).Find(3)->Device, AdapterPath());
}

TEST_F(SerialPortCatalogTest, AMapThatCannotBeReadLeavesTheAdapterOut) {
    // A folder where the map should be: the adapter gets no number (the map is never written over), the
    // built-in port is still listed.
    fs::remove(dir_.file("portmap.txt"));
    fs::create_directories(dir_.file("portmap.txt"));
    EXPECT_EQ(Catalogue().ListSerialPorts(), (Names{"COM 1"}));
}

TEST_F(SerialPortCatalogTest, AMissingMachineListsTheMappedDevicesOnly) {
    const SerialPortCatalog nothing(PortMap(dir_.file("portmap.txt")), dir_.file("no-sys"),
                                    dir_.file("no-dev"));
    SerialPortCatalog catalogue = nothing;
    EXPECT_EQ(catalogue.ListSerialPorts(), (Names{"COM 12", "COM 7"}));
}

TEST(PortNameNormaliser, SortsByTheRawNamesAndListsEachOnce) {
    struct Case {
        Names raw;
        Names expected;
    };
    const std::vector<Case> cases = {
        {{"COM3", "com10", "Serial1", "LPT1", "COM3"}, {"COM 10", "COM 3", "COM 1"}},
        {{"COM3", "com3"}, {"COM 3"}},
        {{"LPT2", "COMLPT9", "lpt1"}, {}},
        {{"COM2", "COM10", "COM1"}, {"COM 1", "COM 10", "COM 2"}},
        {{"serial2", "COM1"}, {"COM 1", "COM 2"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.raw));
        EXPECT_EQ(NormalizePortNames(c.raw), c.expected);
    }
}

}  // namespace
