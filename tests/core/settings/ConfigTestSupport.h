#pragma once
// A settings file in a fresh temporary folder, with the diagnostic lines it reports.

#include "core/crypto/BuiltInKeys.h"
#include "core/settings/ConfigFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("quelcfg32.ini");
        config.SetDiagnosticSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    // Opening installs the field keys of section "Keys"; put the compiled ones back.
    void TearDown() override { quelvin::SetBuiltInKeys({}); }

    // Writes the file as given (CR LF or LF as the text has them) and opens it.
    void OpenWith(const std::string& bytes) {
        dir.write("quelcfg32.ini", bytes);
        config.Open(path);
    }
    std::string Bytes() const { return testsupport::readBytes(path); }
    std::string Stored(const std::string& section, const std::string& key) {
        return config.the_file().ReadString(section, key, "<absent>");
    }
    uint64_t Commits() { return config.the_file().Document().DocumentCounters().Commits; }

    testsupport::TempDir dir;
    std::string path;
    quelvin::TConfigFile config;
    std::vector<std::string> lines;
};
