// The first generation in the monitor family: its link object, which holds the downloaded memory, and its
// saver.
#include "monitor/MonitorFamily.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "monitor/savers/SaveMerlo1Download.h"
#include "monitor/savers/SaveMerlo2Download.h"

namespace quelvin {

namespace {

class FirstGeneration final : public MonitorGeneration {
public:
    MonitorModel Model() const override { return MonitorModel::Merlo1; }
    std::string_view Name() const override { return "merlo1"; }
    MonitorTransports Transports() const override { return {.SerialPort = true, .UsbCable = false}; }
    bool CanUpload() const override { return true; }
    // Program and Download go through the launchers set on the shared link object; when none is
    // set, each gives 0.
    int Program() override { return Merlo1Object().ShowUploadDialog(); }
    int Download() override { return Merlo1Object().ShowDownloadDialog(); }
    std::string PatientName() override { return Merlo1Object().Image().GetPatientName(); }
    std::string PatientID() override { return Merlo1Object().Image().GetPatientID(); }
    // Of the inputs, only BeforeReadings is used; the readings are saved from the shared object's
    // downloaded memory.
    void Save(TQuelvinProFile& study, const std::string& fileName, const Merlo2SaveInputs& inputs) override {
        SaveMerlo1Download(study, fileName, Merlo1Object(), inputs.BeforeReadings);
    }
};

}  // namespace

MonitorGeneration& Merlo1Generation() {
    // The function-local static builds the one generation on its first call and hands the same
    // object to every caller.
    static FirstGeneration generation;
    return generation;
}

}  // namespace quelvin
