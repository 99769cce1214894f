#pragma once
// What the saver tests share: installed test keys and numbered texts ("T<n>", the date format of text 153),
// a temporary folder, the commit counter, and the keys a test's section holds.

#include "core/crypto/BuiltInKeys.h"
#include "core/ini/IniDocument.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"

#include "support/TempDir.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace saverbench {

inline std::string StubText(int number) {
    return number == 153 ? std::string("mm/dd/yyyy") : "T" + std::to_string(number);
}

class SaverTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::InstallTestKeys();
        quelvin::SetResourceTextSource(StubText);
    }
    void TearDown() override {
        quelvin::SetBuiltInKeys({});
        quelvin::SetResourceTextSource({});
    }

    static uint64_t Commits() { return quelvin::IniDocument::ProcessCounters().Commits; }

    static std::vector<std::string> SectionKeys(quelvin::TQuelvinProFile& study, const std::string& section) {
        std::vector<std::string> keys;
        study.GetIniFile()->ReadSection(section, keys);
        return keys;
    }

    // A change made outside the program: the stored CRC no longer matches.
    void Tamper(const std::string& path) const {
        dir.write(std::filesystem::path(path).filename().string(),
                  testsupport::readBytes(path) + "[X]\r\nY=1\r\n");
    }

    testsupport::TempDir dir;
};

}  // namespace saverbench
