// Writers in separate processes on one file: each commit re-reads and replaces the file under the file's own
// lock, so neither loses the other's keys.
#include "core/ini/IniFile.h"

#include "support/StartTogether.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/wait.h>

using namespace quelvin;
using testsupport::RunStartedTogether;
using testsupport::TempDir;

namespace {

constexpr int kKeysPerWriter = 500;

std::string KeyOf(int writer, int k) {
    return "w" + std::to_string(writer) + "_" + std::to_string(k);
}

// Writes the writer's keys one commit each; the child's exit status.
int AddKeys(const std::string& path, int writer, bool batches) {
    try {
        TIniFile ini(path);
        for (int k = 0; k < kKeysPerWriter; ++k) {
            if (batches) {
                IniBatch batch(ini);
                ini.WriteString("Keys", KeyOf(writer, k), "v" + std::to_string(k));
            } else {
                ini.WriteString("Keys", KeyOf(writer, k), "v" + std::to_string(k));
            }
        }
    } catch (...) {
        return 2;
    }
    return 0;
}

TEST(IniAcrossProcesses, TwoWritersKeepEveryKeyOfTheOther) {
    for (const bool batches : {false, true}) {
        SCOPED_TRACE(batches ? "each key in a batch" : "single writes");
        TempDir dir(testsupport::MemoryTempBase());
        const std::string path = dir.write("shared.ini", "[Keys]\r\n");
        const auto statuses =
            RunStartedTogether(2, [&](int writer) { return AddKeys(path, writer, batches); });
        for (const int status : statuses)
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        TIniFile ini(path);
        int lost = 0;
        for (int writer = 0; writer < 2; ++writer)
            for (int k = 0; k < kKeysPerWriter; ++k)
                if (ini.ReadString("Keys", KeyOf(writer, k), "") != "v" + std::to_string(k)) ++lost;
        EXPECT_EQ(lost, 0);
        std::printf("%s: %d of %d keys lost\n", batches ? "batches" : "single writes", lost,
                    2 * kKeysPerWriter);
        int temporaries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            temporaries += entry.path().filename() != "shared.ini" ? 1 : 0;
        EXPECT_EQ(temporaries, 0) << "no file appears beside the written one";
    }
}

// A hard link gives one file two names and so two documents, whose locks conflict with each other even in one
// process. A thread that holds the file's lock through one name and writes through the other must not wait
// for itself; another thread that writes through the other name waits until the lock is let go. (Each commit
// renames a new file over its own name, so afterwards the two names are two files.)
TEST(IniCommitLock, TwoNamesOfOneFile) {
    TempDir dir;
    {
        const std::string first = dir.write("first.ini", "[Keys]\r\n");
        const std::string second = dir.file("second.ini");
        std::filesystem::create_hard_link(first, second);
        TIniFile one(first);
        TIniFile other(second);
        IniBatch batch(one);
        one.WriteString("Keys", "one", "1");
        other.WriteString("Keys", "same thread", "2");  // returns: this thread holds the file's lock already
        EXPECT_NE(testsupport::readBytes(second).find("same thread=2"), std::string::npos);
    }
    {
        const std::string first = dir.write("third.ini", "[Keys]\r\n");
        const std::string second = dir.file("fourth.ini");
        std::filesystem::create_hard_link(first, second);
        TIniFile one(first);
        TIniFile other(second);
        std::thread writer;
        {
            IniBatch batch(one);
            one.WriteString("Keys", "batch", "3");
            writer = std::thread([&other] { other.WriteString("Keys", "other thread", "4"); });
            // However long the writer has had, it has not written while the batch holds the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(testsupport::readBytes(second).find("other thread"), std::string::npos);
        }
        writer.join();
        EXPECT_NE(testsupport::readBytes(second).find("other thread=4"), std::string::npos);
        EXPECT_NE(testsupport::readBytes(first).find("batch=3"), std::string::npos);
    }
}

}  // namespace
