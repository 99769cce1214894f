#pragma once
// Shared pieces of the study-file tests: installed test keys and numbered texts, a temporary folder, and
// readings and files built the way the download savers build them.

#include "core/crypto/BuiltInKeys.h"
#include "core/ini/IniDocument.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/runtime/ResourceDLL.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace studytest {

using namespace quelvin;

// Numbered texts answer "T<n>", except the formats the object applies.
inline std::string StubText(int number) {
    static const std::map<int, std::string> formats = {
        {153, "mm/dd/yyyy"}, {178, ".qvp"}, {225, "yyyymmdd_hhnn_"}};
    const auto it = formats.find(number);
    return it != formats.end() ? it->second : "T" + std::to_string(number);
}

class StudyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetBuiltInKeys({"abcde", "wxyz", "abcdefghijklm01"});
        SetResourceTextSource(StubText);
    }
    void TearDown() override {
        SetBuiltInKeys({});
        SetResourceTextSource({});
    }

    // A reading of minute `i` after 08:00 on 06/15/05.
    static TBPRec Reading(int i, uint16_t sys = 120, uint16_t dia = 80) {
        TBPRec r;
        r.Sys = sys;
        r.Dia = dia;
        r.HR = 70;
        r.MAP = ReadingMAP(sys, dia);
        r.Hour = static_cast<uint8_t>(8 + (i / 60) % 16);
        r.Minute = static_cast<uint8_t>(i % 60);
        r.Month = 6;
        r.Day = 15;
        r.Year = 5;
        return r;
    }

    // Appends a second-generation test of `count` readings with comments, as the saver does, in one commit.
    static void SaveTest(TQuelvinProFile& file, int count, const std::string& path) {
        auto batch = file.Batch();
        file.Open(path);
        file.SelectNewTest();
        TMerlo2ConfigRec config{};
        config[Merlo2ConfigOfs::AwakeHour] = 7;
        config[Merlo2ConfigOfs::AsleepHour] = 22;
        file.SetMerlo2Config(config);
        for (int i = 1; i <= count; ++i) {
            file.WriteReading(i, Reading(i));
            file.SetReadingComment(i, file.GetReadingText(i).Comment);
        }
        file.SetReadingCount(count);
        if (count > 0) {
            file.SetTestBeginDate(TQuelvinProFile::EncodeReadingTime(5, 6, 15, 8, 1));
            file.SetTestEndDate(TQuelvinProFile::EncodeReadingTime(5, 6, 15, 8, 59));
        }
        file.SetFormat2Signature();
        file.WriteFileCRC(0);
    }

    uint64_t Commits() const { return IniDocument::ProcessCounters().Commits; }

    testsupport::TempDir dir;
};

}  // namespace studytest
