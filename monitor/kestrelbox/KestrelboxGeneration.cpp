// The older model in the monitor family: only read out, through its link and its saver.
#include "monitor/MonitorFamily.h"
#include "monitor/kestrelbox/Kestrelbox.h"
#include "monitor/savers/SaveKestrelboxDownload.h"
#include "monitor/savers/SaveMerlo2Download.h"

namespace quelvin {

namespace {

// Every call that needs data goes through the program's one TKestrelbox object, so PatientID and
// Save read the store the last download left.
class OlderModel final : public MonitorGeneration {
public:
    MonitorModel Model() const override { return MonitorModel::Kestrelbox; }
    std::string_view Name() const override { return "kestrelbox"; }
    MonitorTransports Transports() const override { return {.SerialPort = true, .UsbCable = false}; }
    bool CanUpload() const override { return false; }
    // No programming: it gives 0 at once, as uploads are not offered.
    int Program() override { return 0; }
    int Download() override { return KestrelboxObject().ShowDownloadDialog(); }
    // Only the patient ID is read out; the name stays empty.
    std::string PatientName() override { return {}; }
    std::string PatientID() override { return KestrelboxObject().GetPatientID(); }
    void Save(TQuelvinProFile& study, const std::string& fileName, const Merlo2SaveInputs& inputs) override {
        // Of the inputs only BeforeReadings is passed on.
        SaveKestrelboxDownload(study, fileName, KestrelboxObject(), inputs.BeforeReadings);
    }
};

}  // namespace

MonitorGeneration& KestrelboxGeneration() {
    // Made on the first call and shared by every later one.
    static OlderModel generation;
    return generation;
}

}  // namespace quelvin
