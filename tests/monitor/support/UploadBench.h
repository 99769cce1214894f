#pragma once
// The program-study logic over the in-process link fixture and the test's services: a profile "Clinic"
// selected (the dialog writes the profile's keys), serial port 3 (the simulated monitor's), the present time
// Sunday 15 March 2026 03:00, the form's pressure list, and the captions and progress values the logic
// showed, in order.

#include "tests/monitor/M2LinkFixture.h"
#include "tests/monitor/support/TransferBench.h"

#include "core/text/DateTime.h"
#include "monitor/merlo2/M2UploadRun.h"
#include "monitor/merlo2/Merlo2Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace monitortest {

class UploadBench : public M2LinkFixture {
protected:
    void SetUp() override {
        M2LinkFixture::SetUp();
        MonitorPorts = {3};
        ASSERT_TRUE(Settings.SelectConfig("Clinic"));
        Settings.SetSerialPort(3);
        bench.Now = quelvin::EncodeDate(2026, 3, 15) + quelvin::EncodeTime(3, 0, 0, 0);
    }
    void TearDown() override {
        if (HasFailure() && upload) {
            std::cerr << "List:\n";
            for (const auto& l : upload->Display().Lines()) std::cerr << "  " << l << "\n";
        }
        upload.reset();
        M2LinkFixture::TearDown();
    }

    // A fresh logic, as each showing of the dialog makes, with the form's pressure list.
    quelvin::M2UploadRun& MakeRun() {
        upload = std::make_unique<quelvin::M2UploadRun>(bench.Services(), facade);
        upload->PressureItems = {"160", "180", "200", "220", "240", "260", "280", "300"};
        upload->FormCaption = "Program Study";
        Captions.clear();
        Progress.clear();
        upload->Display().SetListener([this](quelvin::TransferDisplay::Change change) {
            if (change == quelvin::TransferDisplay::Change::Caption)
                Captions.push_back(upload->Display().Caption());
            if (change == quelvin::TransferDisplay::Change::Progress)
                Progress.push_back(upload->Display().Progress());
        });
        return *upload;
    }

    // A command file with these lines of section "Data" (and of "Action" after "Action=Upload").
    void UseCommandFile(const std::string& data, const std::string& action = "") {
        bench.UseCommandFile("Action=Upload\r\n" + action + "[Data]\r\n" + data);
    }
    void AddFault(const std::string& rule) { Device.Faults().Add(m2sim::ParseFaultRule(rule)); }

    bool HasLine(const std::string& line) const {
        const auto& lines = upload->Display().Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    TransferBench bench{Settings};
    quelvin::TMerlo2Object facade{Settings};
    std::unique_ptr<quelvin::M2UploadRun> upload;
    std::vector<std::string> Captions;
    std::vector<int> Progress;
};

}  // namespace monitortest
