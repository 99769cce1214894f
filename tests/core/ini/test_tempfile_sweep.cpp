// The sweep of leftover temporary files: only the atomic writer's own, beside their target, old enough.
#include "core/ini/AtomicFile.h"
#include "core/ini/TempFileSweep.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using quelvin::SweepLeftoverTempFiles;
using testsupport::TempDir;

namespace {

// Sets the file's modification time that many minutes in the past, so the sweep's age rule can be
// tested without waiting.
void Age(const std::string& path, std::chrono::minutes age) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

// Of the seven entries, only `stale` is expected to go. Its name has the writer's form for
// study.qvp, that target exists, and it is 11 minutes old. `fresh` has the same form but is 9
// minutes old, so the sweep's cutoff must lie between the two ages.
TEST(TempFileSweep, RemovesOnlyStaleWriterFilesBesideTheirTarget) {
    TempDir dir;
    const std::string folder = dir.path().string();
    dir.write("study.qvp", "target");
    dir.write("notes.txt", "a user's notes");
    const std::string stale = dir.write(".study_qvp-a1B2c3", "half a commit");
    const std::string fresh = dir.write(".study_qvp-Zz9yX8", "another program committing now");
    const std::string orphan = dir.write(".gone_qvp-abc123", "its target is gone");
    const std::string users = dir.write(".notes-abcdef", "the user's own hidden file");
    // A directory with a matching name, aged like the stale file: the sweep must still leave it
    // alone.
    const std::string folderSoNamed = dir.file(".study_qvp-q1w2e3");
    fs::create_directory(folderSoNamed);
    for (const std::string& path : {stale, orphan, users, folderSoNamed}) Age(path, std::chrono::minutes(11));
    Age(fresh, std::chrono::minutes(9));

    std::vector<std::string> lines;
    // The return value counts the removed files, and the callback gets one line for each removal.
    EXPECT_EQ(1, SweepLeftoverTempFiles(folder, [&](const std::string& line) { lines.push_back(line); }));

    EXPECT_FALSE(fs::exists(stale));
    for (const std::string& kept :
         {fresh, orphan, users, folderSoNamed, dir.file("study.qvp"), dir.file("notes.txt")})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("Removed the leftover temporary file " + stale, lines[0]);
}

// The accepted name is a dot, the target name with its dot turned into an underscore, a dash and
// six letters or digits. Five characters, a dot in the suffix, the target's dot kept, or a
// different target are each refused.
TEST(TempFileSweep, AsksTheWriterAboutItsNames) {
    TempDir dir;
    const std::string folder = dir.path().string();
    // Names the writer makes, and near misses.
    EXPECT_TRUE(quelvin::IsTemporaryFileFor(folder, ".quelcfg32_ini-Ab3dE9", "quelcfg32.ini"));
    EXPECT_FALSE(quelvin::IsTemporaryFileFor(folder, ".quelcfg32_ini-Ab3dE", "quelcfg32.ini"));
    EXPECT_FALSE(quelvin::IsTemporaryFileFor(folder, ".quelcfg32_ini-Ab3d.9", "quelcfg32.ini"));
    EXPECT_FALSE(quelvin::IsTemporaryFileFor(folder, ".quelcfg32.ini-Ab3dE9", "quelcfg32.ini"));
    EXPECT_FALSE(quelvin::IsTemporaryFileFor(folder, ".quelcfg32_ini-Ab3dE9", "other.ini"));
    // A real temporary file, seen while the writer is about to rename it.
    static std::string seen;
    // The hook runs just before the rename, while the temporary file still exists. It records a
    // dot-prefixed name from the target's folder, so a name the writer really made for a target
    // with two dots is checked as well.
    quelvin::SetBeforeReplaceHook([](const std::string& path) {
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
            if (entry.path().filename().string()[0] == '.') seen = entry.path().filename().string();
    });
    quelvin::WriteFileAtomically(dir.file("a.b.qvp"), "x");
    quelvin::SetBeforeReplaceHook(nullptr);
    EXPECT_TRUE(quelvin::IsTemporaryFileFor(folder, seen, "a.b.qvp")) << seen;
}

// A folder that does not exist gives a count of zero rather than an error.
TEST(TempFileSweep, MissingFolderRemovesNothing) {
    EXPECT_EQ(0, SweepLeftoverTempFiles("/nonexistent/quelvin-sweep", {}));
}

}  // namespace
