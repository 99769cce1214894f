#pragma once
// The program-study logic over the simulated link and the test's services: a profile "Clinic" selected (the
// dialog writes the profile's keys), serial port 3 (the simulated monitor's), the form's pressure list, and
// the captions and progress values the logic showed, in order.

#include "tests/monitor/support/SimulatedLink.h"
#include "tests/monitor/support/TransferBench.h"

#include "core/text/DateTime.h"
#include "monitor/M2UploadRun.h"
#include "monitor/Merlo2Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace monitortest {

class UploadBench : public ::testing::Test {
protected:
    UploadBench() : bench("Serial Port=3"), facade(bench.Settings()) {
        bench.Settings().SelectConfig("Clinic");
        bench.Now = quelvin::EncodeDate(2026, 3, 15) + quelvin::EncodeTime(3, 0, 0, 0);  // a Sunday, 03:00
    }
    void TearDown() override {
        if (HasFailure() && upload) {
            std::cerr << "List:\n";
            for (const auto& l : upload->Display().Lines()) std::cerr << "  " << l << "\n";
            std::cerr << "Transcript:\n" << link.Transcript.Dump();
        }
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

    bool HasLine(const std::string& line) const {
        const auto& lines = upload->Display().Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    SimulatedLink link;
    TransferBench bench;
    quelvin::TMerlo2Object facade;
    std::unique_ptr<quelvin::M2UploadRun> upload;
    std::vector<std::string> Captions;
    std::vector<int> Progress;
};

}  // namespace monitortest
