#pragma once
// The services a transfer dialog's logic is given, made by the test: the test's settings, a program log in
// a temporary folder, texts that name their number ("text 216"; the formatted ones carry their
// placeholders), boxes that record what they were asked and answer as told, and an optional command file
// with its result file.

#include "core/commandfile/ActionFile.h"
#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "monitor/TransferServices.h"

#include "support/TempDir.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace monitortest {

struct AskedBox {
    std::string Kind;  // "warning" or "question"
    std::string Caption;
    std::string Text;
};

class TransferBench {
public:
    explicit TransferBench(quelvin::TConfigFile& settings)
        : config_(settings), log_(dir_.file("quellog.txt")) {}

    // A command file with these lines of section "Action" and a result file (beside it unless given).
    void UseCommandFile(const std::string& actionLines, const std::string& resultFile = {}) {
        std::string text = "[Action]\r\nResult File=" + (resultFile.empty() ? ResultFile() : resultFile) +
                           "\r\n" + actionLines;
        commandFile_ = std::make_unique<quelvin::TActionFile>(dir_.write("command.ini", text));
    }
    std::string ResultFile() const { return dir_.file("result.ini"); }
    std::string ResultText() const { return testsupport::readBytes(ResultFile()); }
    std::string ProgramLog() const { return testsupport::readBytes(log_.FileName()); }

    quelvin::TransferServices Services() {
        quelvin::TransferServices s;
        s.Settings = [this]() -> quelvin::TConfigFile& { return config_; };
        s.CommandFile = [this] { return commandFile_.get(); };
        s.Log = [this] { return &log_; };
        s.Text = [this](int number) {
            const auto it = Texts.find(number);
            return it != Texts.end() ? it->second : "text " + std::to_string(number);
        };
        s.Boxes.ShowWarning = [this](std::string_view caption, std::string_view text) {
            Boxes.push_back({"warning", std::string(caption), std::string(text)});
            return 1;
        };
        s.Boxes.AskYesNo = [this](std::string_view caption, std::string_view text) {
            Boxes.push_back({"question", std::string(caption), std::string(text)});
            return Answer;
        };
        s.Now = [this] { return Now; };
        return s;
    }

    const testsupport::TempDir& Dir() const { return dir_; }

    std::map<int, std::string> Texts = {
        {157, "Opening port %d"},   {158, "The monitor holds %d readings"}, {159, "Reading %d of %d"},
        {160, "Settings, step %d"}, {164, "Overwrite %d readings?"},        {405, "Uploading %d of %d"}};
    std::vector<AskedBox> Boxes;
    int Answer = 6;  // to questions
    quelvin::TDateTime Now = 45000.5;

private:
    testsupport::TempDir dir_;
    quelvin::TConfigFile& config_;
    quelvin::TLog log_;
    std::unique_ptr<quelvin::TActionFile> commandFile_;
};

}  // namespace monitortest
