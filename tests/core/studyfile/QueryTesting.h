#pragma once
// Study files for the query, import and index tests: test keys installed, readings at given times, and tests
// with an older-model configuration whose period starts the caller chooses.

#include "core/crypto/BuiltInKeys.h"
#include "core/settings/ConfigRecords.h"
#include "core/studyfile/QuelvinProFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace querytest {

using namespace quelvin;

class StudyTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetBuiltInKeys({"abcde", "wxyz", "abcdefghijklm01"});
        path = dir.file("study.qvp");
        file.Open(path);
    }
    void TearDown() override { SetBuiltInKeys({}); }

    // A reading at hh:mm on 06/15/2005 (or another day of June).
    static TBPRec At(int hour, int minute, uint8_t status = bpsValid, int day = 15) {
        TBPRec r;
        r.Sys = 120;
        r.Dia = 80;
        r.HR = 70;
        r.MAP = ReadingMAP(r.Sys, r.Dia);
        r.Hour = static_cast<uint8_t>(hour);
        r.Minute = static_cast<uint8_t>(minute);
        r.Month = 6;
        r.Day = static_cast<uint8_t>(day);
        r.Year = 5;
        r.Status = status;
        return r;
    }
    static TDateTime Time(int hour, int minute, int day = 15) {
        return TQuelvinProFile::EncodeReadingTime(5, 6, day, hour, minute);
    }

    // Appends a test with an older-model record (awake start wake, asleep start sleep, each hh:mm with the
    // minutes 0 or 30), the readings, and the begin and end dates; the test stays current.
    void MakeTest(const std::vector<TBPRec>& readings, int wakeH, int wakeM, int sleepH, int sleepM,
                  TDateTime begin, TDateTime end) {
        auto batch = file.Batch();
        file.SelectNewTest();
        TKestrelboxConfigRec k{};
        k[KestrelboxConfigOfs::ToHr] = static_cast<uint8_t>(wakeH);
        k[KestrelboxConfigOfs::ToMin] = static_cast<uint8_t>(wakeM);
        k[KestrelboxConfigOfs::FromHr] = static_cast<uint8_t>(sleepH);
        k[KestrelboxConfigOfs::FromMin] = static_cast<uint8_t>(sleepM);
        file.SetKestrelboxConfig(k);
        for (std::size_t i = 0; i < readings.size(); ++i)
            file.WriteReading(static_cast<int32_t>(i + 1), readings[i]);
        file.SetReadingCount(static_cast<int32_t>(readings.size()));
        file.SetTestBeginDate(begin);
        file.SetTestEndDate(end);
    }

    testsupport::TempDir dir;
    std::string path;
    TQuelvinProFile file;
};

}  // namespace querytest
