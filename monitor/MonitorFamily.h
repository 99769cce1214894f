#pragma once
// The monitor family: one object per monitor generation behind one interface (MonitorGeneration), and the one
// table that finds them, by generation and by the stored "Device" code. What differs between the generations
// is answered here or by a generation's object: nothing else switches on the generation or reads "Device".

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quelvin {

class TConfigFile;
class TQuelvinProFile;
struct Merlo2SaveInputs;

// The generations: the older model (only read out), the first and the second generation.
enum class MonitorModel { Kestrelbox, Merlo1, Merlo2 };

// The ways the program reaches a generation's monitor.
struct MonitorTransports {
    bool SerialPort = false;
    bool UsbCable = false;  // through the link library's cable driver
    bool operator==(const MonitorTransports&) const = default;
};

// One generation. The dialogs are those the dialog layer installed in the generation's link object at
// start-up; without one a dialog gives 0.
class MonitorGeneration {
public:
    virtual ~MonitorGeneration() = default;

    virtual MonitorModel Model() const = 0;
    // Its short name ("merlo2"), for the log and the tests.
    virtual std::string_view Name() const = 0;
    virtual MonitorTransports Transports() const = 0;
    // Whether it can be programmed (Program Study); the older model is only read out.
    virtual bool CanUpload() const = 0;

    // Program Study: shows the program-study transfer dialog; its modal result (1 programmed), 0 when the
    // generation cannot be programmed.
    virtual int Program() = 0;
    // Shows the download transfer dialog; its modal result (1 done).
    virtual int Download() = 0;
    // Of the last download, as the monitor gives them (the older model has no name: empty).
    virtual std::string PatientName() = 0;
    virtual std::string PatientID() = 0;
    // Appends the last download to `fileName` as a new test, opened on `study`, with `inputs.BeforeReadings`
    // inside the save's one commit; the rest of `inputs` is what the second generation's saver reads
    // (SaveMerlo2Download.h). Raises what opening or writing raises, the file left as it was.
    virtual void Save(TQuelvinProFile& study, const std::string& fileName,
                      const Merlo2SaveInputs& inputs) = 0;
};

// A stored "Device" code and what it means.
struct MonitorDevice {
    int Code = 0;
    // The generation it programs and reads out; none for the codes that only choose toolbar pictures (5, 6)
    // and for codes not in the table (Program Study and Retrieve then do nothing).
    std::optional<MonitorModel> Model;
    // The second generation's subtype, stored with each download (SaveMerlo2Download).
    bool Merlo2Subtype = false;
    // The model code of the settings' model list (the language library's hidden list); null: not offered.
    const char* ListCode = nullptr;
    // The suffix of the toolbar's upload and download pictures ("sbtUpload" + suffix); null: the form's own.
    const char* ToolbarPicture = nullptr;
};

// The stored codes. 1 is the older model, 2 the first generation, 3 and 4 the second (4 with the subtype);
// 5 and 6 only choose the second generation's toolbar pictures. A command file's generic "upload" and
// "download" (MapActionForDevice) follow only code 3 (and "download" code 1): a caller that set 4 has always
// been refused with code 3, and that answer stays.
inline constexpr std::array<MonitorDevice, 6> kMonitorDevices = {{
    {1, MonitorModel::Kestrelbox, false, "Quel", "Quel"},
    {2, MonitorModel::Merlo1, false, "Merlo1", nullptr},
    {3, MonitorModel::Merlo2, false, "Merlo2", "Merlo2"},
    {4, MonitorModel::Merlo2, true, "Corra", "Corra"},
    {5, std::nullopt, false, nullptr, "Merlo2"},
    {6, std::nullopt, false, nullptr, "Merlo2"},
}};

// The default "Device" (the settings' default, and the settings dialog's Defaults).
inline constexpr int kDefaultDevice = 3;

// The row of `code`; a code not in the table means nothing but itself.
constexpr MonitorDevice DeviceOf(int code) {
    for (const MonitorDevice& device : kMonitorDevices)
        if (device.Code == code) return device;
    return MonitorDevice{.Code = code, .Model = std::nullopt};
}

// The row of the settings' "Device".
MonitorDevice ConfiguredDevice(TConfigFile& settings);

// The code of a model list code ("Corra" -> 4); 0 for none.
int DeviceOfListCode(std::string_view listCode);

// The program's object of a generation (over the program-wide link objects and the savers).
MonitorGeneration& Generation(MonitorModel model);
// The generation of a stored code; null when the code has none.
MonitorGeneration* GenerationOf(const MonitorDevice& device);

// Each generation's object, defined in its family folder; the table above finds them.
MonitorGeneration& Merlo2Generation();
MonitorGeneration& Merlo1Generation();
MonitorGeneration& KestrelboxGeneration();

}  // namespace quelvin
