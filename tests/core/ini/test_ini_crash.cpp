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

std::string ValueFor(char fill, int key) { return std::string(60, fill) + std::to_string(key); }

std::string ExpectedBytes(char fill) {
    std::string bytes = "[Readings]\r\n";
    for (int k = 0; k < kKeys; ++k) bytes += "r" + std::to_string(k) + "=" + ValueFor(fill, k) + "\r\n";
    return bytes;
}

// The child: commits the two versions in turn until it is killed (or gives up after a while on its own).
[[noreturn]] void CommitForever(const std::string& path) {
    try {
        TIniFile ini(path);
        // Starts with the version the file does not hold, so that the first batch already commits.
        const bool holdsA = ini.ReadString("Readings", "r0", "") == ValueFor('a', 0);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int round = holdsA ? 0 : 1; std::chrono::steady_clock::now() < giveUp; ++round) {
            const char fill = round % 2 == 0 ? 'b' : 'a';
            IniBatch batch(ini);
            for (int k = 0; k < kKeys; ++k) ini.WriteString("Readings", "r" + std::to_string(k), ValueFor(fill, k));
        }
    } catch (...) {
        ::_exit(2);
    }
    ::_exit(0);
}

}  // namespace

TEST(IniCrashSafety, AKilledWriterLeavesOneVersionOrTheOther) {
    TempDir dir;
    const std::string a = ExpectedBytes('a');
    const std::string b = ExpectedBytes('b');
    const std::string path = dir.write("study.qvp", a);

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicroseconds(0, 60000);
    int sawA = 0;
    int sawB = 0;
    for (int round = 0; round < 25; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) CommitForever(path);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with " << WEXITSTATUS(status);

        const std::string now = readBytes(path);
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes of neither version";
        (now == a ? sawA : sawB)++;
    }
    // Killed mid-write, the writer may leave its hidden temporary file; it never carries the study extension.
    int leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().filename() != "study.qvp") {
            EXPECT_NE(entry.path().extension(), ".qvp");
            ++leftovers;
        }
    }
    std::printf("file held version a %d times, version b %d times; %d kills hit a commit in progress\n", sawA, sawB,
                leftovers);
}
