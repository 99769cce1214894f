// Where a USB device sits, as the cable object compares devices across libusb contexts: the bus number and
// the port path packed into 32 bits, and the device's sysfs folder.

#include "sysio/usb/FtdiBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using quelvin::PackUsbLocation;

uint32_t Pack(uint8_t bus, std::vector<uint8_t> ports) {
    return PackUsbLocation(bus, ports);
}

TEST(UsbLocation, BusAndPortPathPackedAndNamed) {
    EXPECT_EQ(Pack(1, {2}), 0x01200000u);
    EXPECT_EQ(Pack(3, {1, 4, 2}), 0x03142000u);
    EXPECT_EQ(Pack(255, {15, 15, 15, 15, 15, 15}), 0xFFFFFFFFu);
    const std::vector<uint8_t> path = {1, 4, 2};
    EXPECT_EQ(quelvin::SysfsUsbName(3, path), "3-1.4.2");

    // Every place is told apart, also a path too deep or a port too high for four bits, which keeps bits
    // 20-23 clear where no real device sits.
    const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> places = {
        {1, {1}},
        {1, {2}},
        {2, {1}},
        {1, {1, 1}},
        {1, {1, 2}},
        {1, {2, 1}},
        {1, {1, 2, 3, 4, 5, 6, 7}},
        {1, {1, 2, 3, 4, 5, 6, 8}},
        {1, {16}},
        {1, {17}},
        {1, {1, 16}},
    };
    std::set<uint32_t> seen;
    for (const auto& [bus, ports] : places) {
        const uint32_t location = Pack(bus, ports);
        EXPECT_NE(location, 0u);
        EXPECT_EQ(location >> 24, bus);
        EXPECT_TRUE(seen.insert(location).second) << quelvin::SysfsUsbName(bus, ports);
        const bool fits =
            ports.size() <= 6 && std::all_of(ports.begin(), ports.end(), [](uint8_t p) { return p <= 15; });
        if (!fits) {
            EXPECT_EQ(location & 0x00F00000u, 0u) << quelvin::SysfsUsbName(bus, ports);
        }
    }
}

TEST(UsbLocation, ChipTypesAndVersions) {
    EXPECT_EQ(quelvin::FtdiTypeFromRelease(0x0600), 5u) << "FT232R";
    EXPECT_NE(quelvin::FtdiTypeFromRelease(0x0700), 5u);
    EXPECT_NE(quelvin::FtdiTypeFromRelease(0x1000), 5u);
    EXPECT_EQ(quelvin::PackVersion(1, 5, 0), 0x00010500u);
    EXPECT_EQ(quelvin::PackVersion(1, 0, 26), 0x0001001Au);
}

}  // namespace
