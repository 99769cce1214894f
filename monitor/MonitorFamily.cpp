/*
 * Finds generation objects and device rows. Generation scans kGenerations for the model and calls
 * that row's accessor. GenerationOf goes through Generation only when a device row has a model.
 * DeviceOfListCode matches list codes and skips rows that have none.
 */
#include "monitor/MonitorFamily.h"

#include "core/settings/ConfigFile.h"

namespace quelvin {

namespace {

struct GenerationEntry {
    MonitorModel Model;
    MonitorGeneration& (*Object)();
};

constexpr std::array<GenerationEntry, 3> kGenerations = {{
    {MonitorModel::Kestrelbox, KestrelboxGeneration},
    {MonitorModel::Merlo1, Merlo1Generation},
    {MonitorModel::Merlo2, Merlo2Generation},
}};

}  // namespace

MonitorDevice ConfiguredDevice(TConfigFile& settings) {
    return DeviceOf(settings.GetDevice());
}

int DeviceOfListCode(std::string_view listCode) {
    for (const MonitorDevice& device : kMonitorDevices)
        if (device.ListCode != nullptr && listCode == device.ListCode) return device.Code;
    // 0 when no row matches. Codes 5 and 6 can never be returned, since their list code is null.
    return 0;
}

MonitorGeneration& Generation(MonitorModel model) {
    for (const GenerationEntry& entry : kGenerations)
        if (entry.Model == model) return entry.Object();
    // Every enumerator has its row (the family test walks them all).
    return kGenerations.back().Object();
}

MonitorGeneration* GenerationOf(const MonitorDevice& device) {
    return device.Model ? &Generation(*device.Model) : nullptr;
}

}  // namespace quelvin
