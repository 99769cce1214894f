// Writers in separate processes on one file: each commit re-reads and replaces the file under the file's own
// lock, so neither loses the other's keys.
#include "core/ini/CommitLock.h"
#include "core/ini/IniFile.h"

#include "support/StartTogether.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <atomic>
#include <cerrno>
#include <new>

#include <sched.h>
#include <sys/mman.h>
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

// Two programs, each holding a batch on its own file and then writing the other's: each waits for the other's
// lock. The wait has a deadline (a short one here, through the tests' seam), so the run ends: a writer whose
// wait passed it fails with a clear error and lets go of its batch, whose write then never happened, and the
// other goes on. Each writer's two writes are in both files or in neither.
TEST(IniCommitLock, TwoWritersInOppositeOrdersEnd) {
    TempDir dir;
    const std::string files[2] = {dir.write("first.ini", "[Keys]\r\n"),
                                  dir.write("second.ini", "[Keys]\r\n")};
    void* block =
        ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* holding = new (block) std::atomic<int>(0);
    const std::vector<int> statuses = RunStartedTogether(2, [&](int writer) {
        SetCommitLockDeadlineForTests(std::chrono::milliseconds(300));
        const std::string key = "writer" + std::to_string(writer);
        try {
            TIniFile mine(files[writer]);
            TIniFile theirs(files[1 - writer]);
            IniBatch batch(mine);
            mine.WriteString("Keys", key, "own file");
            // Both hold their own file's lock before either asks for the other's.
            holding->fetch_add(1);
            while (holding->load() < 2) sched_yield();
            theirs.WriteString("Keys", key, "other file");
        } catch (const EIniFileException& e) {
            const std::string other = writer == 0 ? "/second.ini" : "/first.ini";
            const bool clear =
                e.Errno == ETIMEDOUT && e.Message() == "Unable to write to " + files[1 - writer] &&
                e.Detail.ends_with(other +
                                   " stayed locked by another program for 300 ms; nothing was written");
            return clear ? 3 : 2;
        }
        return 0;
    });
    int gaveUp = 0;
    for (int writer = 0; writer < 2; ++writer) {
        SCOPED_TRACE(writer);
        const int status = statuses[static_cast<std::size_t>(writer)];
        ASSERT_TRUE(WIFEXITED(status)) << status;
        ASSERT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3) << WEXITSTATUS(status);
        const bool wrote = WEXITSTATUS(status) == 0;
        gaveUp += wrote ? 0 : 1;
        const std::string key = "writer" + std::to_string(writer);
        EXPECT_EQ(TIniFile(files[writer]).ReadString("Keys", key, "none"), wrote ? "own file" : "none");
        EXPECT_EQ(TIniFile(files[1 - writer]).ReadString("Keys", key, "none"), wrote ? "other file" : "none");
    }
    EXPECT_GE(gaveUp, 1) << "each waited for the other: one of them must have given up";
    ::munmap(block, sizeof(std::atomic<int>));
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
