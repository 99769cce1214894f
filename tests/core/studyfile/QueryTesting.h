#pragma once
// Study files for the query, import and index tests: test keys installed, readings at given times, and tests
// with an older-model configuration whose period starts the caller chooses.

#include "core/crypto/BuiltInKeys.h"
#include "core/settings/ConfigRecords.h"
#include "core/studyfile/QuelvinProFile.h"

#include "support/StudyBuilder.h"
#include "support/TempDir.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace querytest {

using namespace quelvin;

class StudyTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::InstallTestKeys();
        path = dir.file("study.qvp");
        file.Open(path);
    }
    void TearDown() override { SetBuiltInKeys({}); }

    // A reading at hh:mm on 06/15/2005 (or another day of June).
    static TBPRec At(int hour, int minute, uint8_t status = bpsValid, int day = 15) {
        return testsupport::JuneReading(day, hour, minute, 120, 80, 70, status);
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
        file.SetKestrelboxConfig(testsupport::KestrelboxConfig(wakeH, wakeM, sleepH, sleepM));
        testsupport::WriteReadings(file, readings);
        file.SetTestBeginDate(begin);
        file.SetTestEndDate(end);
    }

    testsupport::TempDir dir;
    std::string path;
    TQuelvinProFile file;
};

}  // namespace querytest
