/*
 * Tests the text log. Each line is the clock's time, a five-character tag and either the text or
 * the bytes in upper-case hex, ended by CR LF. Further tests cover traffic collected from
 * four-byte words into one line and a single stderr report when the file cannot be written. They
 * also cover the default name fixed at construction and the program-wide log that receives format
 * mismatches.
 */
#include "core/runtime/Log.h"

#include "core/text/Format.h"

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <optional>

using namespace quelvin;
using testsupport::readBytes;
using testsupport::TempDir;

namespace {

// A clock that always reports 12:00:01, so every expected line begins with the same time.
TLog::Clock Fixed() {
    return [] { return LogTime{12, 0, 1}; };
}

TEST(Log, TextAndHexLinesAndRecreatedFile) {
    TempDir dir;
    TLog log(dir.file("q.txt"), Fixed());
    log.WriteLine("message", "INFO ");
    const uint8_t bytes[] = {0x0A, 0x1B, 0xFF};
    log.WriteHex(bytes, 3, "M2RCV");
    EXPECT_EQ(readBytes(dir.file("q.txt")), "12:00:01 INFO  message\r\n12:00:01 M2RCV 0A1BFF\r\n");
    // Deleting the file between writes shows that the next write creates it again instead of
    // failing.
    std::remove(dir.file("q.txt").c_str());
    log.WriteLine("again", "INFO ");
    EXPECT_EQ(readBytes(dir.file("q.txt")), "12:00:01 INFO  again\r\n");
}

TEST(Log, TrafficIsCollectedIntoOneLine) {
    TempDir dir;
    TLog log(dir.file("q.txt"), Fixed());
    // The first call announces a frame of 6 bytes. Each later word gives four bytes, low byte
    // first, so 0x04030201 adds 01 02 03 04. Only 05 06 of the next word are needed, the line is
    // written when the frame is full, and the fourth word is ignored.
    log.LogTraffic(6, "");
    log.LogTraffic(0x04030201, "M2RCV");
    EXPECT_EQ(readBytes(dir.file("q.txt")), "");
    log.LogTraffic(0x08070605, "M2RCV");
    log.LogTraffic(0x0C0B0A09, "M2RCV");  // after the frame: nothing until the next announcement
    EXPECT_EQ(readBytes(dir.file("q.txt")), "12:00:01 M2RCV 010203040506\r\n");
}

TEST(Log, ImpossibleTrafficCountsSwitchCollectionOff) {
    // A count of zero, a negative count or 100000 switches collection off, so thirty words later
    // still give no line.
    for (int32_t count : {0, -5, 100000}) {
        TempDir dir;
        TLog log(dir.file("q.txt"), Fixed());
        log.LogTraffic(count, "");
        for (int i = 0; i < 30; ++i) log.LogTraffic(0x11223344, "M2XMT");
        EXPECT_EQ(readBytes(dir.file("q.txt")), "") << count;
    }
}

TEST(Log, UnwritableLogIsReportedOnceAndNeverRaises) {
    TempDir dir;
    const std::string blocker = dir.write("file", "x");
    // The path runs through an existing regular file, so the log cannot be created and the error
    // is ENOTDIR.
    TLog log(blocker + "/quellog.txt", Fixed());
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(log.WriteLine("one", "INFO "));
    EXPECT_NO_THROW(log.WriteLine("two", "INFO "));
    // Two failed writes produce one report, holding the error number.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Logfile - IOResult = " + std::to_string(ENOTDIR) + "\n");
}

TEST(Log, DefaultNameIsFixedInTheFolderCurrentAtStart) {
    TempDir a;
    TempDir b;
    // An empty name is resolved against the current folder at construction; changing folders
    // before the first write does not move the log.
    std::optional<testsupport::CurrentFolder> folder(a.path());
    TLog log("", Fixed());
    folder.reset();
    folder.emplace(b.path());
    log.WriteLine("x", "INFO ");
    folder.reset();
    EXPECT_EQ(log.FileName(), (std::filesystem::canonical(a.path()) / "quellog.txt").string());
    EXPECT_EQ(readBytes(a.file("quellog.txt")), "12:00:01 INFO  x\r\n");
    EXPECT_FALSE(std::filesystem::exists(b.path() / "quellog.txt"));
}

TEST(Log, ProgramLogReceivesFormatMismatches) {
    TempDir dir;
    TLog log(dir.file("q.txt"), Fixed());
    // A %d given text writes one FMT line to the installed log and still returns the literal part.
    // After uninstalling, the second mismatch reaches no log.
    InstallProgramLog(&log);
    EXPECT_EQ(LogFile, &log);
    const std::string shown = Format("%d items", {"text"});
    InstallProgramLog(nullptr);
    Format("%d again", {"text"});
    EXPECT_EQ(LogFile, nullptr);
    const std::string logged = readBytes(dir.file("q.txt"));
    EXPECT_EQ(logged.rfind("12:00:01 FMT  ", 0), 0u) << logged;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1);
    EXPECT_NE(shown.find("items"), std::string::npos);
}

}  // namespace
