/*
 * Checks the program's version-information block and the help launcher. Values are read by index,
 * with indices out of range or a null block leaving the output untouched. Help opens a topic only
 * when it is not blank after trimming.
 */
#include "core/runtime/FileVersionInfo.h"
#include "core/runtime/HelpSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quelvin;

namespace {

TEST(FileVersionInfo, ProgramBlockCarriesTheProjectVersion) {
    std::string value = "unchanged";
    FileVersionInfo.GetValue(3, value);
    EXPECT_EQ(value, QUELVIN_PROJECT_VERSION);
    FileVersionInfo.GetValue(8, value);
    EXPECT_EQ(value, "Quelvin Pro");
    // Indices 0, 11 and -1 lie outside the block; the output keeps its old text.
    for (int outside : {0, 11, -1}) {
        value = "unchanged";
        FileVersionInfo.GetValue(outside, value);
        EXPECT_EQ(value, "unchanged");
    }
    const TFileVersionInfo none(nullptr);
    none.GetValue(3, value);
    EXPECT_EQ(value, "unchanged");
}

TEST(HelpSystem, OpensTrimmedTopicsOnly) {
    std::vector<std::string> opened;
    // The callback gets the help file path and the trimmed topic. Nothing is opened while the
    // topic is empty or only spaces.
    THelpSystem help(HelpFileIn("/opt/q"), [&](const std::string& file, const std::string& topic) {
        opened.push_back(file + "|" + topic);
    });
    help.ShowHelp();
    EXPECT_TRUE(opened.empty());
    help.SetTopic("   ");
    help.ShowHelp();
    EXPECT_TRUE(opened.empty());
    help.ShowTopic(" Topics\\a.htm ");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "/opt/q/Quelvin Pro 3.chm|Topics\\a.htm");
    // ShowTopic stored the topic, so a plain ShowHelp opens it a second time.
    help.ShowHelp();
    EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
