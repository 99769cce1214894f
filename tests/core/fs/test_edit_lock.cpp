// The edit lock belongs to the file and not to its name: every other name of the file (a hard link) finds it
// taken, in this process and in another; it follows the file through the atomic writer's commits; a file
// that does not exist yet is locked by the commit that makes it.
#include "core/fs/EditLock.h"
#include "core/ini/AtomicFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using namespace quelvin;
using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;

// Whether another program could take the edit lock of `path` now.
bool FreeForAnotherProgram(const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(EditLock::Take(path) != nullptr ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(EditLock, EveryNameOfTheFileFindsItTaken) {
    TempDir dir;
    const std::string study = dir.write("a.qvp", "study");
    const std::string link = dir.file("b.qvp");
    fs::create_hard_link(study, link);
    {
        const auto held = EditLock::Take(study);
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->Locked());
        EXPECT_EQ(EditLock::Take(link), nullptr) << "this process, another name";
        EXPECT_FALSE(FreeForAnotherProgram(link)) << "another process, another name";
        EXPECT_FALSE(FreeForAnotherProgram(study)) << "another process, the same name";
        EXPECT_TRUE(FreeForAnotherProgram(dir.write("other.qvp", "x"))) << "another file is free";
    }
    EXPECT_TRUE(FreeForAnotherProgram(link));
    EXPECT_NE(EditLock::Take(link), nullptr);
}

// Each commit puts a new file under the name: the lock goes with it, before the rename, and the file it
// replaced is let go. (A hard link made before the commit names the old file, which is now another file.)
TEST(EditLock, TheLockFollowsTheFileThroughEveryCommit) {
    TempDir dir;
    const std::string study = dir.write("a.qvp", "one");
    const std::string oldName = dir.file("old.qvp");
    fs::create_hard_link(study, oldName);
    const auto held = EditLock::Take(study);
    ASSERT_NE(held, nullptr);
    for (const std::string content : {"two", "three"}) {
        WriteFileAtomically(study, content);
        EXPECT_EQ(testsupport::readBytes(study), content);
        const std::string link = dir.file(std::string("link-") + content + ".qvp");
        fs::create_hard_link(study, link);
        EXPECT_FALSE(FreeForAnotherProgram(link)) << content;
        EXPECT_FALSE(FreeForAnotherProgram(study)) << content;
    }
    EXPECT_TRUE(FreeForAnotherProgram(oldName)) << "the replaced file is let go";
    EXPECT_TRUE(held->Locked());
}

TEST(EditLock, AMissingFileIsLockedByTheCommitThatMakesIt) {
    TempDir dir;
    const std::string study = dir.file("new.qvp");
    const auto held = EditLock::Take(study);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->Locked());
    WriteFileAtomically(study, "made");
    EXPECT_TRUE(held->Locked());
    const std::string link = dir.file("link.qvp");
    fs::create_hard_link(study, link);
    EXPECT_FALSE(FreeForAnotherProgram(link));
    EXPECT_EQ(EditLock::Take(link), nullptr);
}

// Another program's commit puts a file under the name that this one does not lock; this program's next commit
// locks its own file again. Writing other files hands nothing over.
TEST(EditLock, OnlyTheHoldersOwnCommitsCarryTheLock) {
    TempDir dir;
    const std::string study = dir.write("a.qvp", "one");
    const std::string other = dir.write("b.qvp", "other");
    const auto held = EditLock::Take(study);
    ASSERT_NE(held, nullptr);
    WriteFileAtomically(other, "changed");
    EXPECT_TRUE(FreeForAnotherProgram(other));

    const pid_t child = ::fork();
    if (child == 0) {
        WriteFileAtomically(study, "theirs");
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(FreeForAnotherProgram(study)) << "the other program's file is not ours";
    WriteFileAtomically(study, "ours again");
    EXPECT_FALSE(FreeForAnotherProgram(study));
}

}  // namespace
