#pragma once
// The program-study logic over the link library's exports in-process, with the simulated monitor behind the
// library's port opener in virtual time and a USB driver without cables. The settings and command files are
// real files in a fresh folder (also the current folder, where the library writes its log); texts are
// "T<n>" with the arguments the program formats them with; the boxes are answered from a queue (Yes when
// it is empty) and recorded.

#include "core/commandfile/ActionFile.h"
#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/text/DateTime.h"
#include "monitor/M2UploadRun.h"
#include "monitor/Merlo2Object.h"
#include "monitor_link/exports/LinkLibrary.h"
#include "tools/m2sim/FakeTransport.h"
#include "tools/m2sim/FakeUsbBackend.h"
#include "tools/m2sim/M2Device.h"
#include "tools/m2sim/Transcript.h"
#include "tools/m2sim/VirtualClock.h"

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace uploadtest {

using namespace quelvin;

struct Box {
    std::string Kind;  // "warning" or "question"
    std::string Caption;
    std::string Text;
};

// Texts the program formats carry their placeholders; the others are their number.
inline std::string FakeText(int number) {
    static const std::map<int, std::string> kFormatted = {
        {157, "T157 %d"}, {164, "T164 %d"}, {405, "T405 %d/%d"}};
    const auto it = kFormatted.find(number);
    return it != kFormatted.end() ? it->second : "T" + std::to_string(number);
}

class UploadBench : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.emplace(Dir.path());
        Config.Open(Dir.file("quelvin.ini"));
        ASSERT_TRUE(Config.SelectConfig("Clinic"));
        Usb = std::make_shared<m2sim::FakeUsbBackend>(Clock, &Device, &Transcript);
        Cleanup();
        Library().UseClock(&Clock);
        Library().SetUsbBackendFactory([this] { return Usb; });
        Library().SetSerialPortOpener([this](uint8_t port) {
            Opened.push_back(port);
            return std::make_unique<m2sim::FakeTransport>(Clock, &Device, &Transcript);
        });
    }
    void TearDown() override {
        Cleanup();
        Library().SetSerialPortOpener({});
        Library().SetUsbBackendFactory({});
        Library().UseClock(nullptr);
        if (HasFailure()) {
            std::cerr << "Transcript:\n" << Transcript.Dump();
            if (Run) {
                std::cerr << "List:\n";
                for (const auto& line : Run->Display().Lines()) std::cerr << "  " << line << "\n";
            }
        }
        Run.reset();
        folder_.reset();
    }

    static m2link::LinkLibrary& Library() { return m2link::LinkLibrary::Instance(); }

    TransferServices Services() {
        TransferServices s;
        s.Settings = [this]() -> TConfigFile& { return Config; };
        s.CommandFile = [this] { return Command.get(); };
        s.Log = [this] { return &Log; };
        s.Text = FakeText;
        s.Boxes.ShowWarning = [this](std::string_view caption, std::string_view text) {
            Boxes.push_back({"warning", std::string(caption), std::string(text)});
            return 1;
        };
        s.Boxes.AskYesNo = [this](std::string_view caption, std::string_view text) {
            Boxes.push_back({"question", std::string(caption), std::string(text)});
            if (Answers.empty()) return 6;
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
        s.Now = [this] { return Present; };
        return s;
    }

    // A command file with these lines in section "Data" (and "Result File" in "Action").
    void UseCommandFile(const std::string& data, const std::string& action = "") {
        Command = std::make_unique<TActionFile>(Dir.write(
            "cmd.ini", "[Action]\r\nAction=Upload\r\nResult File=" + Dir.file("result.ini") + "\r\n" + action +
                           "[Data]\r\n" + data));
    }
    std::string ResultFile() const { return testsupport::readBytes(Dir.file("result.ini")); }

    // The logic with the form's lists as the view gives them.
    M2UploadRun& MakeRun() {
        Run = std::make_unique<M2UploadRun>(Services(), Merlo2);
        Run->PressureItems = {"160", "180", "200", "220", "240", "260", "280", "300"};
        Run->FormCaption = "Program Study";
        Run->Display().SetListener([this](TransferDisplay::Change change) {
            if (change == TransferDisplay::Change::Caption) Captions.push_back(Run->Display().Caption());
            if (change == TransferDisplay::Change::Progress) Progress.push_back(Run->Display().Progress());
        });
        return *Run;
    }

    bool HasLine(const std::string& line) const {
        const auto& lines = Run->Display().Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    testsupport::TempDir Dir;
    TConfigFile Config;
    TLog Log{Dir.file("quellog.txt")};
    std::unique_ptr<TActionFile> Command;
    TMerlo2Object Merlo2{Config};
    m2sim::VirtualClock Clock;
    m2sim::Transcript Transcript;
    m2sim::M2Device Device{&Transcript};
    std::shared_ptr<m2sim::FakeUsbBackend> Usb;
    std::vector<uint8_t> Opened;
    TDateTime Present = EncodeDate(2026, 3, 15) + EncodeTime(3, 0, 0, 0);  // a Sunday, 03:00
    std::vector<Box> Boxes;
    std::deque<int> Answers;
    std::vector<std::string> Captions;
    std::vector<int> Progress;
    std::unique_ptr<M2UploadRun> Run;

private:
    std::optional<testsupport::CurrentFolder> folder_;
};

}  // namespace uploadtest
