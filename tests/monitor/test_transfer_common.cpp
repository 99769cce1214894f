// What both transfer dialogs share: the list and its program-log lines, the abort answer and the codes
// handled alike, with the program log, the settings and the library's log on disk.

#include "tests/monitor/support/TransferBench.h"

#include "monitor/TransferDisplay.h"
#include "monitor/TransferNotices.h"
#include "monitor_link/include/m2dllprj.h"

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using monitortest::TransferBench;
using quelvin::TransferDisplay;
using quelvin::TransferNotices;

struct Common {
    // Members are built in declaration order, so the temp folder exists before it becomes the
    // current folder, the settings open before the bench that takes them, and the display exists
    // before the notices bound to it.
    explicit Common(bool logEnabled) : folder(dir.path()) {
        settings.Open(dir.file("quelvin.ini"));
        settings.SetLogEnabled(logEnabled);
        // Every display change is appended in order, so a test can compare the whole sequence at
        // once.
        display.SetListener([this](TransferDisplay::Change c) { changes.push_back(c); });
    }
    // The library writes log.txt into the current folder, which folder has made the temp
    // directory.
    std::string LibraryLog() const { return testsupport::readBytes(dir.file("log.txt")); }

    testsupport::TempDir dir;
    testsupport::CurrentFolder folder;  // the library writes its log here
    quelvin::TConfigFile settings;
    TransferBench bench{settings};
    TransferDisplay display{bench.Services()};
    TransferNotices notices{display};
    std::vector<TransferDisplay::Change> changes;
};

TEST(TransferList, LinesGoToTheProgramLogOnlyWithLogEnabled) {
    // Each pass builds a fresh Common, so the log switch of one pass cannot reach the other.
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        Common c(enabled);
        c.display.AddLogLine("first");
        c.display.CaptionAndLine("second");
        EXPECT_EQ(c.display.Lines(), (std::vector<std::string>{"first", "second"}));
        EXPECT_EQ(c.display.Caption(), "second");
        // "CLEAR" acts as a command: it empties the list, reports Cleared, and never reaches the
        // program log, as the find below checks.
        c.display.AddLogLine("CLEAR");
        EXPECT_TRUE(c.display.Lines().empty());
        const std::string log = c.bench.ProgramLog();
        EXPECT_EQ(log.find(" INFO  first\r\n") != std::string::npos, enabled) << log;
        EXPECT_EQ(log.find(" INFO  second\r\n") != std::string::npos, enabled);
        EXPECT_EQ(log.find("CLEAR"), std::string::npos);
        using C = TransferDisplay::Change;
        // CaptionAndLine reports Caption and then LineAdded, so three calls give four changes.
        EXPECT_EQ(c.changes, (std::vector<C>{C::LineAdded, C::Caption, C::LineAdded, C::Cleared}));
    }
}

TEST(TransferNotices, TheAbortAnswerGoesToTheNextNotificationOnly) {
    Common c(false);
    EXPECT_EQ(c.notices.AbortAnswer(), 0);
    c.notices.RequestAbort();
    // The pending request is answered once with 65535; the answer consumes it, puts "User abort."
    // in the list and writes the given text to the library log as a USR line.
    EXPECT_EQ(c.notices.AbortAnswer("Aborting..."), 65535);
    EXPECT_FALSE(c.notices.AbortRequested());
    EXPECT_EQ(c.notices.AbortAnswer(), 0);
    EXPECT_EQ(c.display.Lines(), std::vector<std::string>{"User abort."});
    EXPECT_NE(c.LibraryLog().find(" USR Aborting...\r\n"), std::string::npos);
    c.notices.RequestAbort();
    EXPECT_EQ(c.notices.AbortAnswer(), 65535);
    // Searching past the first "Aborting..." finds no second one, so an answer without text adds
    // nothing to the library log.
    EXPECT_EQ(c.LibraryLog().find("Aborting...", c.LibraryLog().find("Aborting...") + 1), std::string::npos)
        << "no library line unless given";
}

TEST(TransferNotices, TheCodesBothDialogsHandleAlike) {
    Common c(false);
    const struct {
        uint32_t code;
        int32_t value;
        int32_t answer;  // given 0
        const char* line;
    } cases[] = {
        {mnUSBRemoved, 0, 65535, "USB disconnected"},
        {mnUSBArrived, 0, 0, "USB connected"},
        {mnWakeAttempt, 3, 0, "message: wParam = 7  lParam = 3"},
        {mnStatusChar, -2, 0, "message: wParam = 100  lParam = -2"},
    };
    // Each row starts from an empty list, so exactly one line per code is left to compare.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.code);
        c.display.AddLogLine("CLEAR");
        EXPECT_EQ(c.notices.HandleShared(row.code, row.value, 0), row.answer);
        EXPECT_EQ(c.display.Lines(), std::vector<std::string>{row.line});
    }
    // The third argument is the answer so far: an abort answer already given comes back even for a
    // code that would answer 0 by itself.
    EXPECT_EQ(c.notices.HandleShared(mnUSBArrived, 0, 65535), 65535) << "an abort answer passes through";
    EXPECT_NE(c.LibraryLog().find(" USR USB disconnected. Aborting...\r\n"), std::string::npos);
}

// 97 announces a frame, 98 and 99 carry it four bytes a call, lowest first: one hex line each in the
// program log, whatever "Log Enabled" says (the library streams only when the transfer asked for it).
TEST(TransferNotices, TrafficGoesToTheProgramLog) {
    // Log Enabled is off, yet the traffic lines below must still appear.
    Common c(false);
    c.display.AddLogLine("CLEAR");
    // Worked example: length 5, then 0x0403023A gives bytes 3A 02 03 04 and 0xC1 gives C1, five
    // bytes in all, so the frame prints as 3A020304C1.
    c.notices.HandleShared(mnStreamLength, 5, 0);
    c.notices.HandleShared(mnBytesSent, 0x0403023A, 0);
    c.notices.HandleShared(mnBytesSent, 0x000000C1, 0);
    // Length 3, then 0x00004B3E gives 3E 4B 00; its fourth byte lies beyond the length and is not
    // printed.
    c.notices.HandleShared(mnStreamLength, 3, 0);
    c.notices.HandleShared(mnBytesReceived, 0x00004B3E, 0);
    const std::string log = c.bench.ProgramLog();
    EXPECT_NE(log.find(" M2RCV 3A020304C1\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" M2XMT 3E4B00\r\n"), std::string::npos) << log;
    EXPECT_TRUE(c.display.Lines().empty()) << "traffic makes no list lines";
}

}  // namespace
