#pragma once
// What the export's writer tests share: numbered texts from a table of the test's own (no language
// library), a settings file on an empty file, a log in a fresh folder, study files written through the core,
// and the expected lines put together by hand.

#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/DateTime.h"

#include "support/LogMessages.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace exporttest {

// Text n is "t<n>" unless the table below gives it.
inline std::string StubText(int n) {
    static const std::map<int, std::string> texts = {
        {145, "%d measurements, %d valid (%d%%)"},
        {146, "Awake %d/%d HR %d n=%d"},
        {147, "Asleep %d/%d HR %d n=%d"},
        {148, "24h %d/%d HR %d n=%d"},
        {149, "Load %d%%/%d%%"},
        {150, "Thresholds %d/%d %d/%d"},
        {151, "Not written:"},
        {154, "mm/dd/yyyy hh:nn"},
        {155, "%s   %s (%s)"},
        {181, ".txt"},
        {182, ".gdt"},
        {185, "%d-%s"},
    };
    const auto it = texts.find(n);
    return it != texts.end() ? it->second : "t" + std::to_string(n);
}

// Cells joined by the delimiter, ended by CR LF.
inline std::string Line(const std::vector<std::string>& cells, char delimiter = '\t') {
    std::string line;
    bool first = true;
    for (const std::string& cell : cells) {
        if (!first) line += delimiter;
        line += cell;
        first = false;
    }
    return line + "\r\n";
}

inline std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

using Configure = std::function<void(quelvin::TQuelvinProFile&)>;
// A second-generation configuration awake from 07:00 and asleep from 22:00.
inline void Merlo2Awake7(quelvin::TQuelvinProFile& study) {
    study.SetMerlo2Config(testsupport::Merlo2Config(7, 22));
}

// Writes the readings as a new test of the study file at `path` (created when missing), its configuration
// written by `configure`, with the comments given (index i for reading i + 1), and returns the test's number.
// Written as another program would, past any write guard the test installed.
inline int32_t AddStudyTest(const std::string& path, const std::vector<quelvin::TBPRec>& readings,
                            const std::vector<std::string>& comments = {},
                            const Configure& configure = Merlo2Awake7) {
    quelvin::TQuelvinProFile study;
    study.SetWriteGuard({});
    study.Open(path);
    auto batch = study.Batch();
    study.SelectNewTest();
    if (configure) configure(study);
    testsupport::WriteReadings(study, readings);
    for (std::size_t i = 0; i < comments.size(); ++i)
        study.SetReadingComment(static_cast<int32_t>(i + 1), comments[i]);
    if (!readings.empty()) {
        study.SetTestBeginDate(testsupport::TimeOf(readings.front()));
        study.SetTestEndDate(testsupport::TimeOf(readings.back()));
    }
    return study.TestNumber();
}

class ExportTest : public ::testing::Test {
protected:
    ExportTest() : log(dir.file("quellog.txt")) {
        quelvin::SetResourceTextSource(StubText);
        quelvin::InstallProgramLog(&log);
        settings.Open(dir.file("quelcfg32.ini"));
        settings.SelectConfig("Default");
    }
    ~ExportTest() override {
        quelvin::InstallProgramLog(nullptr);
        quelvin::SetResourceTextSource({});
    }

    int32_t AddTest(const std::string& path, const std::vector<quelvin::TBPRec>& readings,
                    const std::vector<std::string>& comments = {},
                    const Configure& configure = Merlo2Awake7) {
        return AddStudyTest(path, readings, comments, configure);
    }

    // The log's lines so far, time stamp and tag taken off.
    std::vector<std::string> LogLines() const { return testsupport::LogMessages(dir.file("quellog.txt")); }

    testsupport::TempDir dir;
    quelvin::TLog log;
    quelvin::TConfigFile settings;
};

}  // namespace exporttest
