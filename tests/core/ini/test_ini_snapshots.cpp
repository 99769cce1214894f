// Read snapshots: one look at the file per operation, one version of it for all of the operation's lookups,
// and another program's save seen at the next operation.
#include "core/ini/AtomicFile.h"
#include "core/ini/IniDocument.h"
#include "core/ini/IniFile.h"
#include "core/ini/NewIniFile.h"

#include "support/ForkedChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace quelvin;
using testsupport::RunInChild;
using testsupport::TempDir;

namespace {

constexpr const char* kFirst = "[S]\r\nA=1\r\nB=1\r\n";

// Another program's save through this engine: A and B together, in one commit.
bool SaveElsewhere(const std::string& path, const std::string& value) {
    return RunInChild([&] {
        TIniFile other(path);
        IniBatch batch(other);
        other.WriteString("S", "A", value);
        other.WriteString("S", "B", value);
        return 0;
    });
}

// Another program that writes the file its own way: the whole new content renamed over the old file.
bool ReplaceElsewhere(const std::string& path, const std::string& bytes) {
    return RunInChild([&] {
        WriteFileAtomically(path, bytes);
        return 0;
    });
}

uint64_t FileLooks(TIniFile& ini) {
    return ini.Document().DocumentCounters().FileLooks;
}

}  // namespace

TEST(IniSnapshot, LooksAtTheFileOncePerOperation) {
    TempDir dir;
    TIniFile ini(dir.write("looks.ini", kFirst));
    ASSERT_EQ(ini.ReadString("S", "A", ""), "1");  // parsed

    ini.Document().ResetDocumentCounters();
    for (int i = 0; i < 10; ++i) ini.ReadString("S", "A", "");
    EXPECT_EQ(FileLooks(ini), 10u) << "outside a snapshot every lookup looks at the file";

    ini.Document().ResetDocumentCounters();
    {
        const IniSnapshot operation(ini);
        TIniFile second(ini.FileName());  // another object on the same file shares the snapshot
        for (int i = 0; i < 10; ++i) {
            ini.ReadString("S", "A", "");
            second.ReadInteger("S", "B", 0);
        }
        std::vector<std::string> keys;
        ini.ReadSection("S", keys);
        const IniSnapshot inner(second);
        ini.ReadString("S", "A", "");
    }
    EXPECT_EQ(FileLooks(ini), 1u) << "one look when the outermost snapshot opens, none after";
    EXPECT_EQ(ini.Document().DocumentCounters().Parses, 0u);
}

TEST(IniSnapshot, AnotherProgramsSaveIsSeenAtTheNextOperation) {
    TempDir dir;
    const std::string path = dir.write("next.ini", kFirst);
    TIniFile ini(path);
    {
        const IniSnapshot operation(ini);
        EXPECT_EQ(ini.ReadString("S", "A", ""), "1");
    }
    ASSERT_TRUE(SaveElsewhere(path, "2"));
    {
        const IniSnapshot operation(ini);
        EXPECT_EQ(ini.ReadString("S", "A", ""), "2");
        EXPECT_EQ(ini.ReadString("S", "B", ""), "2");
    }
    // A single lookup outside every snapshot looks for itself.
    ASSERT_TRUE(ReplaceElsewhere(path, "[S]\r\nA=3\r\nB=3\r\n"));
    EXPECT_EQ(ini.ReadString("S", "A", ""), "3");
}

TEST(IniSnapshot, OneVersionWhileAnotherProgramCommitsInTheMiddle) {
    // Both kinds of writer: through this engine, and whole new content renamed over the file.
    for (const bool engine : {true, false}) {
        SCOPED_TRACE(engine ? "saved through the engine" : "replaced by another program");
        TempDir dir;
        const std::string path = dir.write("middle.ini", kFirst);
        TIniFile ini(path);
        {
            const IniSnapshot operation(ini);
            EXPECT_EQ(ini.ReadString("S", "A", ""), "1");
            ASSERT_TRUE(engine ? SaveElsewhere(path, "2")
                               : ReplaceElsewhere(path, "[S]\r\nA=2\r\nB=2\r\nC=2\r\n"));
            EXPECT_EQ(ini.ReadString("S", "B", ""), "1");
            EXPECT_FALSE(ini.ValueExists("S", "C"));
            std::vector<std::string> values;
            ini.ReadSectionValues("S", values);
            EXPECT_EQ(values, (std::vector<std::string>{"A=1", "B=1"}));
            {
                // A nested snapshot (a step of the operation) keeps the same version.
                const IniSnapshot step(ini);
                EXPECT_EQ(ini.ReadString("S", "A", ""), "1");
            }
            EXPECT_EQ(ini.ReadString("S", "A", ""), "1");
        }
        EXPECT_EQ(ini.ReadString("S", "A", ""), "2");
        EXPECT_EQ(ini.ReadString("S", "B", ""), "2");
    }
}

TEST(IniSnapshot, WritesInsideKeepAnotherProgramsSave) {
    // A snapshot's older version must never be what a write commits: another program's save made after
    // the snapshot opened stays, for a single write and for a batch alike.
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "a batch inside the snapshot" : "a single write inside the snapshot");
        TempDir dir;
        const std::string path = dir.write("keep.ini", kFirst);
        TNewINIFile ini(path);
        {
            const IniSnapshot operation(ini);
            EXPECT_EQ(ini.ReadString("S", "A", ""), "1");
            ASSERT_TRUE(SaveElsewhere(path, "2"));
            if (batch) {
                IniBatch writes(ini);
                ini.WriteString("S", "Mine", "x");
                ini.WriteList("S", "L", {"one", "two"});
            } else {
                ini.WriteString("S", "Mine", "x");
            }
            // The write started from the file as it stood; what follows reads what it committed.
            EXPECT_EQ(ini.ReadString("S", "A", ""), "2");
        }
        const std::string bytes = testsupport::readBytes(path);
        EXPECT_NE(bytes.find("A=2\r\nB=2\r\n"), std::string::npos) << bytes;
        EXPECT_NE(bytes.find("Mine=x"), std::string::npos) << bytes;
    }
}

TEST(IniSnapshot, NestsWithBatches) {
    TempDir dir;
    const std::string path = dir.write("nest.ini", kFirst);
    TIniFile ini(path);
    {
        // A snapshot inside a batch reads the batch's writes; the batch commits them at its end.
        IniBatch batch(ini);
        ini.WriteString("S", "A", "5");
        const IniSnapshot operation(ini);
        EXPECT_EQ(ini.ReadString("S", "A", ""), "5");
    }
    EXPECT_NE(testsupport::readBytes(path).find("A=5"), std::string::npos);
    {
        // A batch that an exception discards, inside a snapshot: the snapshot goes on reading the file's
        // version, and the next operation too.
        const IniSnapshot operation(ini);
        try {
            IniBatch batch(ini);
            ini.WriteString("S", "A", "6");
            throw std::runtime_error("stop");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(ini.ReadString("S", "A", ""), "5");
        ini.WriteString("S", "B", "7");  // the snapshot does not keep the file's writer out
    }
    EXPECT_EQ(testsupport::readBytes(path), "[S]\r\nA=5\r\nB=7\r\n");
    {
        // A snapshot moved into a longer-lived holder, then given up early: lookups look for themselves
        // again.
        IniSnapshot held;
        held = IniSnapshot(ini);
        IniSnapshot moved(std::move(held));
        moved = IniSnapshot();
        ASSERT_TRUE(ReplaceElsewhere(path, "[S]\r\nA=8\r\n"));
        EXPECT_EQ(ini.ReadString("S", "A", ""), "8");
    }
}

TEST(IniSnapshot, FileThatCannotBeReadRaisesAtEachLookup) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder.ini");
    TIniFile ini((dir.path() / "folder.ini").string());
    const IniSnapshot operation(ini);  // opens all the same
    EXPECT_THROW(ini.ReadString("S", "A", ""), EIniFileException);
    EXPECT_THROW(ini.ReadString("S", "A", ""), EIniFileException);
}

// A document is shared between threads: snapshots taken in one thread while another writes and a third
// reads without one. Run under the thread sanitizer, this finds unguarded state; here, every thread ends and
// the file holds the last write.
TEST(IniSnapshot, ThreadsShareTheDocumentSafely) {
    TempDir dir(testsupport::MemoryTempBase());
    const std::string path = dir.write("threads.ini", kFirst);
    constexpr int kWrites = 200;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread writer([&] {
        try {
            TIniFile ini(path);
            for (int k = 1; k <= kWrites; ++k) ini.WriteInteger("S", "A", k);
        } catch (...) {
            ++failures;
        }
        done = true;
    });
    auto reader = [&](bool snapshots) {
        try {
            TIniFile ini(path);
            while (!done) {
                if (snapshots) {
                    const IniSnapshot operation(ini);
                    const int32_t first = ini.ReadInteger("S", "A", -1);
                    if (first < 1 || ini.ReadInteger("S", "B", -1) != 1) ++failures;
                } else if (ini.ReadInteger("S", "A", -1) < 1) {
                    ++failures;
                }
            }
        } catch (...) {
            ++failures;
        }
    };
    std::thread withSnapshots(reader, true);
    std::thread without(reader, false);
    writer.join();
    withSnapshots.join();
    without.join();
    EXPECT_EQ(failures.load(), 0);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("S", "A", 0), kWrites);
}
