// The second generation in the monitor family: the link library's facade and its saver.
#include "monitor/MonitorFamily.h"
#include "monitor/merlo2/Merlo2Object.h"
#include "monitor/savers/SaveMerlo2Download.h"

namespace quelvin {

namespace {

// Each member forwards to the program-wide Merlo2Object; an uninstalled launcher yields 0, an
// empty text, a zero record or no readings.
class SecondGeneration final : public MonitorGeneration {
public:
    MonitorModel Model() const override { return MonitorModel::Merlo2; }
    std::string_view Name() const override { return "merlo2"; }
    MonitorTransports Transports() const override { return {.SerialPort = true, .UsbCable = true}; }
    bool CanUpload() const override { return true; }
    int Program() override { return Merlo2Object().ShowUploadDialog(); }
    int Download() override { return Merlo2Object().ShowDownloadDialog(); }
    std::string PatientName() override { return Merlo2Object().GetPatientName(); }
    std::string PatientID() override { return Merlo2Object().GetPatientID(); }
    // Record and readings are those of the last download dialog the launcher ran; the readings are
    // copied into a vector first so the saver gets a stable span.
    void Save(TQuelvinProFile& study, const std::string& fileName, const Merlo2SaveInputs& inputs) override {
        const std::vector<TM2DllBPRec> readings = Merlo2Object().GetDownloadReadings();
        SaveMerlo2Download(study, fileName, Merlo2Object().GetDownloadRecord(), readings, inputs);
    }
};

}  // namespace

// Made on first call; later calls return the same object.
MonitorGeneration& Merlo2Generation() {
    static SecondGeneration generation;
    return generation;
}

}  // namespace quelvin
