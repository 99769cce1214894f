// The monitor family's table: what each stored "Device" code means, and each generation's names, transports
// and whether it can be programmed.

#include "core/settings/ConfigFile.h"
#include "monitor/MonitorFamily.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace quelvin;

// Text turns a null name into "-" so that EXPECT_EQ compares the names by their contents; two
// nulls then match, and a null never matches a real name.
std::string Text(const char* text) {
    return text != nullptr ? text : "-";
}

// Each case writes a profile's "Device" code and reads it back through ConfiguredDevice. Codes 5
// and 6 have no model and no list code but still get the Merlo2 picture, while 0, 7 and -1 get
// nothing at all.
TEST(MonitorFamily, EachDeviceCodeMeansItsGenerationAndItsPictures) {
    struct Case {
        int Code;
        std::optional<MonitorModel> Model;
        bool Subtype;
        const char* ListCode;
        const char* Picture;
    };
    const Case cases[] = {
        {0, std::nullopt, false, nullptr, nullptr},
        {1, MonitorModel::Kestrelbox, false, "Quel", "Quel"},
        {2, MonitorModel::Merlo1, false, "Merlo1", nullptr},
        {3, MonitorModel::Merlo2, false, "Merlo2", "Merlo2"},
        {4, MonitorModel::Merlo2, true, "Corra", "Corra"},
        {5, std::nullopt, false, nullptr, "Merlo2"},
        {6, std::nullopt, false, nullptr, "Merlo2"},
        {7, std::nullopt, false, nullptr, nullptr},
        {-1, std::nullopt, false, nullptr, nullptr},
    };
    // The settings live in a temporary folder, so each run starts from an empty file.
    testsupport::TempDir dir;
    TConfigFile settings;
    settings.Open(dir.file("quelvin.ini"));
    ASSERT_TRUE(settings.SelectConfig("Clinic"));  // "Device" is a profile's key
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        settings.SetDevice(c.Code);
        const MonitorDevice device = ConfiguredDevice(settings);
        EXPECT_EQ(device.Code, c.Code);
        EXPECT_EQ(device.Model, c.Model);
        EXPECT_EQ(device.Merlo2Subtype, c.Subtype);
        EXPECT_EQ(Text(device.ListCode), Text(c.ListCode));
        EXPECT_EQ(Text(device.ToolbarPicture), Text(c.Picture));
        // GenerationOf gives null for a code without a model, and the comparison turns that null
        // into nullopt so that it matches the case's empty Model.
        const MonitorGeneration* generation = GenerationOf(device);
        EXPECT_EQ(generation != nullptr ? std::optional(generation->Model()) : std::nullopt, c.Model);
        // The settings' list gives the code back.
        if (c.ListCode != nullptr) {
            // The round trip is checked only for codes with a list code, so 5 and 6 are skipped.
            EXPECT_EQ(DeviceOfListCode(c.ListCode), c.Code);
        }
    }
    // An unknown name and the empty string both give 0, the same code as no device.
    EXPECT_EQ(DeviceOfListCode("Merlo3"), 0);
    EXPECT_EQ(DeviceOfListCode(""), 0);
}

// Of the three generations, only Merlo2 has a USB cable, and only Kestrelbox cannot be uploaded
// to.
TEST(MonitorFamily, EachGenerationsNamesTransportsAndProgramming) {
    struct Case {
        MonitorModel Model;
        const char* Name;
        MonitorTransports Transports;
        bool CanUpload;
    };
    const Case cases[] = {
        {MonitorModel::Kestrelbox, "kestrelbox", {.SerialPort = true, .UsbCable = false}, false},
        {MonitorModel::Merlo1, "merlo1", {.SerialPort = true, .UsbCable = false}, true},
        {MonitorModel::Merlo2, "merlo2", {.SerialPort = true, .UsbCable = true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MonitorGeneration& generation = Generation(c.Model);
        EXPECT_EQ(generation.Model(), c.Model);
        EXPECT_EQ(generation.Name(), c.Name);
        EXPECT_EQ(generation.Transports(), c.Transports);
        EXPECT_EQ(generation.CanUpload(), c.CanUpload);
    }
    // The older model cannot be programmed: Program Study shows nothing.
    EXPECT_EQ(Generation(MonitorModel::Kestrelbox).Program(), 0);
}

}  // namespace
