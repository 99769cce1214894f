#pragma once
// The study-access tests' fixture: the test keys and the study access's write guards installed, a study of
// two tests of three readings each on request, and the program's defaults back after each case.

#include "core/studyfile/QuelvinProFile.h"

#include "clinic/study/StudyAccess.h"
#include "clinic/study/StudyAccessReset.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class StudyAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTestKeys();
        quelvin::TheStudyAccess().InstallGuards();
    }
    void TearDown() override { ResetStudyAccess(); }

    // A study of two tests of three readings each, written by an object of its own.
    std::string MakeStudy(const std::string& name) {
        const std::string path = dir.file(name);
        quelvin::TQuelvinProFile maker;
        maker.SetWriteGuard({});
        maker.Open(path);
        for (int test = 0; test < 2; ++test)
            SaveDownload(maker, path, 3, [](int i) { return JuneReading(15, 9, i); });
        return path;
    }
    std::string LockOf(const std::string& name) const {
        return (std::filesystem::canonical(dir.path()) / (name + ".lease")).string();
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    // The lock files in the folder, by name.
    std::vector<std::string> LockFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().extension() == ".lease") names.push_back(entry.path().filename().string());
        return names;
    }
    // An edit as the program makes it: a change, then the file's CRC.
    static void WriteSomething(quelvin::TQuelvinProFile& file) {
        auto batch = file.Batch();
        file.SetReadingComment(1, "edited");
        file.WriteFileCRC(0);
    }

    TempDir dir;
};

}  // namespace testsupport
