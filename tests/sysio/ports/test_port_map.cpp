// The port map: numbers to device paths from a file read anew each time, written by temporary file and
// rename with CR LF, and stable numbers for USB serial adapters.

#include "support/Scoped.h"
#include "support/TempDir.h"
#include "sysio/ports/PortMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using quelvin::PortMap;
using quelvin::PortMapEntry;

// Each test gets its own temporary folder; the map file lives there and is never shared between
// tests.
class PortMapTest : public ::testing::Test {
protected:
    // Every call builds a new map object over the same file, so two objects can stand for two
    // programs. Each information line the map reports is appended to info_, where the tests count
    // and read them.
    PortMap Map() {
        return PortMap(dir_.file("portmap.txt"), [this](const std::string& line) { info_.push_back(line); });
    }
    // Raw bytes, so the CR LF line ends can be compared exactly.
    std::string Text() const { return testsupport::readBytes(dir_.file("portmap.txt")); }

    testsupport::TempDir dir_;
    std::vector<std::string> info_;
};

// The file mixes LF and CR LF ends, a comment, a blank line and spaces around the number, the '='
// and the device; none of these count as malformed.
TEST_F(PortMapTest, LookUpMappedAndDefaultNumbers) {
    dir_.write("portmap.txt",
               "1=/dev/ttyUSB0\n"
               "3=/dev/pts/7 observer=/tmp/m2sim-x/observer\r\n"
               "# a comment\n"
               "\n"
               "  12 = /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0  \n");
    const PortMap map = Map();
    struct Case {
        int number;
        PortMapEntry expected;
    };
    // Numbers with no line fall back to /dev/ttyS{n-1}: 2 gives ttyS1 and 254 gives ttyS253.
    const std::vector<Case> cases = {
        {1, {1, "/dev/ttyUSB0", ""}},
        {3, {3, "/dev/pts/7", "/tmp/m2sim-x/observer"}},
        {12, {12, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", ""}},
        {2, {2, "/dev/ttyS1", ""}},
        {254, {254, "/dev/ttyS253", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(map.Lookup(c.number), c.expected);
    }
    // Find answers only for lines in the file, while Lookup also gives the default device.
    EXPECT_FALSE(map.Find(2).has_value());
    EXPECT_TRUE(info_.empty()) << info_.front();
}

// Of ten lines only the first line for 8 survives. The others are skipped: a number that is not a
// number, 0, 255, an empty device, a device that is not absolute, a relative observer, a missing
// '=', a second line for 8, and -1.
TEST_F(PortMapTest, MalformedLinesAreSkippedWithAnInformationLine) {
    dir_.write("portmap.txt",
               "x=/dev/ttyUSB0\n"
               "0=/dev/ttyUSB0\n"
               "255=/dev/ttyUSB0\n"
               "4=\n"
               "5=ttyUSB0\n"
               "6=/dev/ttyUSB6 observer=relative\n"
               "7 /dev/ttyUSB7\n"
               "8=/dev/ttyUSB8\n"
               "8=/dev/ttyUSB9\n"
               "-1=/dev/ttyUSB0\n");
    const auto entries = Map().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (PortMapEntry{8, "/dev/ttyUSB8", ""})) << "the first of two lines for one number";
    ASSERT_EQ(info_.size(), 9u);
    EXPECT_NE(info_[0].find("line 1 skipped"), std::string::npos) << info_[0];
    EXPECT_NE(info_[8].find("line 10 skipped"), std::string::npos) << info_[8];
}

TEST_F(PortMapTest, ChangesAreWrittenWithCrLfAndReadByTheNextLookUp) {
    dir_.write("portmap.txt", "2=/dev/ttyUSB1\n1=/dev/ttyUSB0\n");
    PortMap map = Map();
    // Another program's map object adds an entry: this one sees it at once.
    Map().Set({5, "/dev/pts/4", "/tmp/obs"});
    EXPECT_EQ(map.Lookup(5), (PortMapEntry{5, "/dev/pts/4", "/tmp/obs"}));
    // This object never saw entry 5, yet the file written below keeps it: Set reads the file again
    // before it writes. Entries come out sorted by number, although the file began with 2.
    map.Set({2, "/dev/ttyACM0", ""});
    EXPECT_EQ(Text(), "1=/dev/ttyUSB0\r\n2=/dev/ttyACM0\r\n5=/dev/pts/4 observer=/tmp/obs\r\n");
    // Remove reports whether an entry was there, so a second removal of the same number gives
    // false.
    EXPECT_TRUE(map.Remove(1));
    EXPECT_FALSE(map.Remove(1));
    EXPECT_EQ(Text(), "2=/dev/ttyACM0\r\n5=/dev/pts/4 observer=/tmp/obs\r\n");
    // No temporary file is left beside it.
    size_t files = 0;
    // Only portmap.txt may remain; a temporary file left behind by the write-and-rename would make
    // the count 2.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path())) ++files;
    EXPECT_EQ(files, 1u);
}

// Four objects on four threads each set ten different numbers, 1 to 40. A change that wrote a
// stale copy of the file over another thread's change would lose entries and leave fewer than 40.
TEST_F(PortMapTest, ConcurrentChangesAreAllKept) {
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([this, w] {
            PortMap map(dir_.file("portmap.txt"));
            for (int i = 1; i <= 10; ++i) map.Set({w * 10 + i, "/dev/pts/" + std::to_string(w * 10 + i), ""});
        });
    }
    for (auto& t : writers) t.join();
    EXPECT_EQ(Map().Entries().size(), 40u);
}

// Trace: 1 is skipped because ttyS0 has a UART (type 4), and 3 already has an entry. 2 is free
// because ttyS1 reports type 0, so adapter A gets 2. B gets 4, whose ttyS3 has no folder.
TEST_F(PortMapTest, AnAdapterKeepsItsNumber) {
    // ttyS0 has a UART behind it, ttyS1 is a name without one.
    const std::filesystem::path tty = dir_.path() / "tty";
    std::filesystem::create_directories(tty / "ttyS0");
    std::filesystem::create_directories(tty / "ttyS1");
    dir_.write("tty/ttyS0/type", "4\n");
    dir_.write("tty/ttyS1/type", "0\n");
    dir_.write("portmap.txt", "3=/dev/pts/9\n");
    const std::string adapterA = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0";
    const std::string adapterB = "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0";

    PortMap first = Map();
    // The UART check reads this test folder instead of the machine's tty class folder.
    first.SetTtyClassFolder(tty.string());
    EXPECT_EQ(first.NumberForAdapter(adapterA), 2);
    EXPECT_EQ(first.NumberForAdapter(adapterB), 4);

    // The next run, with the adapters found in the other order.
    PortMap next = Map();
    next.SetTtyClassFolder(tty.string());
    EXPECT_EQ(next.NumberForAdapter(adapterB), 4);
    EXPECT_EQ(next.NumberForAdapter(adapterA), 2);
    EXPECT_EQ(next.Lookup(2).Device, adapterA);
}

// The environment variable names the file when it is set and not empty. Otherwise the file is
// portmap.txt beside the running program, which /proc/self/exe points to.
TEST(PortMapFile, TheEnvironmentNamesTheMapElseItSitsBesideTheProgram) {
    const testsupport::EnvVar portMap("QUELVIN_PORT_MAP", "/tmp/elsewhere/map.txt");
    EXPECT_EQ(PortMap::DefaultFile(), "/tmp/elsewhere/map.txt");
    // An empty value counts the same as an unset one.
    portMap.Set("");
    const auto beside = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "portmap.txt";
    EXPECT_EQ(PortMap::DefaultFile(), beside.string());
    portMap.Set(std::nullopt);
    EXPECT_EQ(PortMap::DefaultFile(), beside.string());
}

}  // namespace
