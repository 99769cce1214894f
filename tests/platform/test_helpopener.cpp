/*
 * Tests how the help system turns topic names into local pages under the help folder beside the
 * help file, and hands each page to an opener callback that records the file it gets. A topic that
 * is missing, or that climbs out of the folder with "..", opens the index page instead. An opener
 * that throws is caught and leaves exactly one log line. The last test reads the shipped topic
 * list and requires every listed topic to resolve to a page other than the index.
 */
#include "platform/HelpOpener.h"

#include "core/runtime/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quelvin;
using testsupport::TempDir;

TEST(HelpOpener, OpensTheTopicPageOrTheIndex) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "Quelvin Pro 3" / "Topics");
    dir.write("Quelvin Pro 3/Topics/a.htm", "<p>a</p>");
    dir.write("Quelvin Pro 3/index.htm", "<p>index</p>");
    std::vector<QString> opened;
    THelpSystem help(HelpFileIn(dir.path().string()), MakeHelpOpener([&](const QUrl& url) {
                         opened.push_back(url.toLocalFile());
                         return true;
                     }));
    // With this opener, ShowHelp opens nothing, so only the three ShowTopic calls below reach the
    // list.
    help.ShowHelp();
    EXPECT_TRUE(opened.empty());
    // Surrounding spaces are trimmed and the backslash becomes a slash, so " Topics\\a.htm " opens
    // base + "Topics/a.htm".
    help.ShowTopic(" Topics\\a.htm ");
    help.ShowTopic("Topics\\missing.htm");
    help.ShowTopic("Topics\\..\\..\\secret.htm");
    const QString base = QString::fromStdString(dir.path().string()) + "/Quelvin Pro 3/";
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], base + "Topics/a.htm");
    EXPECT_EQ(opened[1], base + "index.htm");
    EXPECT_EQ(opened[2], base + "index.htm");
}

TEST(HelpOpener, FailingOpenerLeavesOneLogLine) {
    TempDir dir;
    TLog log(dir.file("log.txt"));
    // The global log points at this file only for the call, and is cleared before the local log
    // goes out of scope.
    LogFile = &log;
    THelpSystem help(HelpFileIn(dir.path().string()),
                     MakeHelpOpener([](const QUrl&) -> bool { throw std::runtime_error("no viewer"); }));
    EXPECT_NO_THROW(help.ShowTopic("Topics\\a.htm"));
    LogFile = nullptr;
    const std::string text = testsupport::readBytes(dir.file("log.txt"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_NE(text.find("Help - cannot open "), std::string::npos);
}

// Every topic the program opens is shipped in the help folder beside the program.
TEST(HelpOpener, EveryNamedTopicIsInstalled) {
    std::ifstream list(std::string(SOURCE_DIR) + "/resources/help/topics.txt");
    ASSERT_TRUE(list.good());
    const std::string helpFile = HelpFileIn(SHIPPED_LANG_DIR);
    const std::string index = std::string(SHIPPED_LANG_DIR) + "/Quelvin Pro 3/index.htm";
    ASSERT_TRUE(std::filesystem::exists(index));
    int count = 0;
    std::string topic;
    while (std::getline(list, topic)) {
        // Blank lines and "#" lines are skipped; the lower bound of 29 keeps an empty or cut-short
        // list from passing.
        if (topic.empty() || topic[0] == '#') continue;
        ++count;
        // A topic whose page resolves to the index counts as not installed.
        EXPECT_NE(HelpPagePath(helpFile, topic), index) << topic;
    }
    EXPECT_GE(count, 29);
}
