#include "core/ini/AtomicFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace quelvin;
using testsupport::TempDir;

TEST(AtomicFile, ReplacesContentKeepsModeAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.write("a.qvp", "old");
    ::chmod(path.c_str(), 0640);
    WriteFileAtomically(path, std::string("new\0bytes", 9));
    EXPECT_EQ(testsupport::readBytes(path), std::string("new\0bytes", 9));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, 1);
}

TEST(AtomicFile, FailureLeavesTargetAndReportsErrno) {
    TempDir dir;
    // A path below a regular file cannot be created, also as root.
    const std::string blocker = dir.write("file", "x");
    try {
        WriteFileAtomically(blocker + "/sub.ini", "data");
        FAIL() << "no error";
    } catch (const EFileWriteError& e) {
        EXPECT_EQ(e.Errno, ENOTDIR);
    }
    EXPECT_EQ(testsupport::readBytes(blocker), "x");
}

TEST(AtomicFile, ReadWholeFileTellsMissingFromUnreadable) {
    TempDir dir;
    std::string bytes = "keep";
    EXPECT_FALSE(ReadWholeFile(dir.file("missing"), bytes));
    EXPECT_EQ(bytes, "keep");
    EXPECT_THROW(ReadWholeFile(dir.path().string(), bytes), Exception);
    const std::string path = dir.write("f", "abc\r\n");
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "abc\r\n");
}

TEST(AtomicFile, IdentityOfTheWrittenFileMatchesWhatReadersSee) {
    TempDir dir;
    const std::string path = dir.file("id.ini");
    FileIdentity written;
    WriteFileAtomically(path, "abc", &written);
    FileIdentity now;
    ASSERT_TRUE(StatFileIdentity(path, now));
    EXPECT_TRUE(now.Exists);
    EXPECT_EQ(now, written);
    std::string bytes;
    FileIdentity read;
    ASSERT_TRUE(ReadWholeFile(path, bytes, &read));
    EXPECT_EQ(read, written);

    FileIdentity replaced;
    WriteFileAtomically(path, "abc", &replaced);  // same bytes, yet another file
    EXPECT_NE(replaced, written);
    std::filesystem::remove(path);
    ASSERT_TRUE(StatFileIdentity(path, now));
    EXPECT_FALSE(now.Exists);
    EXPECT_FALSE(ReadWholeFile(path, bytes, &read));
    EXPECT_EQ(read, FileIdentity{});

    try {
        ReadWholeFile(dir.path().string(), bytes);
        FAIL() << "no exception";
    } catch (const EFileReadError& e) {
        EXPECT_EQ(e.Errno, EISDIR);
    }
}
