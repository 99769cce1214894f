#include "core/ini/AtomicFile.h"
#include "core/ini/IniFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quelvin;
using testsupport::readBytes;
using testsupport::TempDir;

namespace {

constexpr int kKeys = 3000;

std::string ValueFor(char fill, int key) {
    return std::string(60, fill) + std::to_string(key);
}

std::string ExpectedBytes(char fill) {
    std::string bytes = "[Readings]\r\n";
    for (int k = 0; k < kKeys; ++k) bytes += "r" + std::to_string(k) + "=" + ValueFor(fill, k) + "\r\n";
    return bytes;
}

// Set in the child before it commits: the pipe on which it announces each commit, and whether it then waits
// in the commit (just before the rename) until it is killed.
int gAnnounceFd = -1;
int gHoldFd = -1;
bool gHoldInCommit = false;

void AnnounceCommit(const std::string&) {
    // A parent that is gone no longer reads: the child ends instead of committing on its own.
    if (::write(gAnnounceFd, "c", 1) != 1) ::_exit(3);
    if (gHoldInCommit) {
        char never = 0;
        (void)!::read(gHoldFd, &never, 1);
    }
}

// The child: commits the two versions in turn until it is killed, however slowly the machine runs.
[[noreturn]] void CommitForever(const std::string& path) {
    try {
        SetBeforeReplaceHook(AnnounceCommit);
        TIniFile ini(path);
        // Starts with the version the file does not hold, so that the first batch already commits.
        const bool holdsA = ini.ReadString("Readings", "r0", "") == ValueFor('a', 0);
        for (int round = holdsA ? 0 : 1;; ++round) {
            const char fill = round % 2 == 0 ? 'b' : 'a';
            IniBatch batch(ini);
            for (int k = 0; k < kKeys; ++k)
                ini.WriteString("Readings", "r" + std::to_string(k), ValueFor(fill, k));
        }
    } catch (...) {
        ::_exit(2);
    }
    ::_exit(0);
}

// Hidden temporary files in the folder, removed once counted; they never carry the study extension.
int TakeLeftovers(const std::filesystem::path& folder) {
    int leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() == "study.qvp") continue;
        EXPECT_NE(entry.path().extension(), ".qvp");
        EXPECT_EQ(entry.path().filename().string().front(), '.');
        std::filesystem::remove(entry.path());
        ++leftovers;
    }
    return leftovers;
}

// Every round waits until the writer has announced a commit, so that no round ends before the writer works.
// Every third round the writer stays in its commit (temporary file written, rename pending) until it is
// killed there; the other rounds kill it after a random delay, in or between commits.
TEST(IniCrashSafety, AKilledWriterLeavesOneVersionOrTheOther) {
    TempDir dir;
    const std::string a = ExpectedBytes('a');
    const std::string b = ExpectedBytes('b');
    const std::string path = dir.write("study.qvp", a);

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicroseconds(0, 60000);
    int sawA = 0;
    int sawB = 0;
    int killedInCommit = 0;
    int heldRounds = 0;
    for (int round = 0; round < 25; ++round) {
        const bool hold = round % 3 == 0;
        int announce[2];
        int holdPipe[2];
        ASSERT_EQ(::pipe(announce), 0);
        ASSERT_EQ(::pipe(holdPipe), 0);
        const std::string before = readBytes(path);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(announce[0]);
            gAnnounceFd = announce[1];
            gHoldFd = holdPipe[0];
            gHoldInCommit = hold;
            CommitForever(path);
        }
        ::close(announce[1]);
        char signal = 0;
        const ssize_t got = ::read(announce[0], &signal, 1);
        if (!hold) std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(announce[0]);
        ::close(holdPipe[0]);
        ::close(holdPipe[1]);
        ASSERT_EQ(got, 1) << "round " << round << ": the writer never reached a commit";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with " << WEXITSTATUS(status);

        const std::string now = readBytes(path);
        ASSERT_TRUE(now == a || now == b)
            << "round " << round << ": " << now.size() << " bytes of neither version";
        (now == a ? sawA : sawB)++;
        // A kill inside a commit leaves that commit's temporary file behind.
        const int leftovers = TakeLeftovers(dir.path());
        EXPECT_LE(leftovers, 1);
        if (leftovers > 0) ++killedInCommit;
        if (hold) {
            ++heldRounds;
            EXPECT_EQ(now, before) << "round " << round
                                   << ": killed before its rename, the old version stays";
            EXPECT_EQ(leftovers, 1) << "round " << round;
        }
    }
    EXPECT_GE(killedInCommit, heldRounds);
    EXPECT_GT(heldRounds, 0);
    std::printf(
        "file held version a %d times, version b %d times; %d of 25 kills hit a commit in progress (%d "
        "of them held there)\n",
        sawA, sawB, killedInCommit, heldRounds);
}

}  // namespace
