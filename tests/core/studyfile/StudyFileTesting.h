#pragma once
// Shared pieces of the study-file tests: installed test keys and numbered texts, a temporary folder, and
// readings and files built the way the download savers build them.

#include "core/crypto/BuiltInKeys.h"
#include "core/ini/IniDocument.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"

#include "support/StudyBuilder.h"
#include "support/TempDir.h"
#include "support/TestKeys.h"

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
        testsupport::InstallTestKeys();
        SetResourceTextSource(StubText);
    }
    void TearDown() override {
        SetBuiltInKeys({});
        SetResourceTextSource({});
    }

    // A reading of minute `i` after 08:00 on 06/15/05, the hour kept within 08..23.
    static TBPRec Reading(int i, uint16_t sys = 120, uint16_t dia = 80) {
        return testsupport::JuneReading(15, 8 + (i / 60) % 16, i % 60, sys, dia);
    }

    // Appends a second-generation test of `count` readings with comments, as the saver does, in one commit.
    static void SaveTest(TQuelvinProFile& file, int count, const std::string& path) {
        testsupport::SaveDownload(
            file, path, count, [](int i) { return Reading(i); },
            testsupport::TestDates{TQuelvinProFile::EncodeReadingTime(5, 6, 15, 8, 1),
                                   TQuelvinProFile::EncodeReadingTime(5, 6, 15, 8, 59)});
    }

    uint64_t Commits() const { return IniDocument::ProcessCounters().Commits; }

    testsupport::TempDir dir;
};

}  // namespace studytest
