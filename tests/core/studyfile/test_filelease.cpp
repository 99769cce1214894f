#include "core/runtime/DebugOutput.h"
#include "core/studyfile/FileLease.h"

#include "support/LeaseHeldElsewhere.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

using namespace quelvin;
using testsupport::TempDir;

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Whether a new open file description, as another program would make, can lock the file now. Never creates
// it.
bool lockableByOthers(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
    ::close(fd);
    return locked;
}

// The same from a child process, which shares nothing with this process but the file system.
bool lockableByChild(const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(lockableByOthers(path) ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Memory shared with forked children.
template <typename T>
T* sharedBlock() {
    void* p = ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::runtime_error("mmap failed");
    return new (p) T();
}
template <typename T>
void freeShared(T* p) {
    p->~T();
    ::munmap(p, sizeof(T));
}

class FileLeaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetDebugOutputHandler([this](std::string_view line) { debug.emplace_back(line); });
    }
    void TearDown() override {
        TFileLease::ReleaseCurrent();
        SetDebugOutputHandler(previous_);
    }
    // The lock file of a study file in the test folder, as the lease names it.
    std::string lockOf(const std::string& name) const {
        return (std::filesystem::canonical(dir.path()) / (name + ".lease")).string();
    }
    TempDir dir;
    std::vector<std::string> debug;

private:
    DebugOutputHandler previous_;
};

TEST_F(FileLeaseTest, AnotherProcessHoldingTheLockMakesProbesInvalidUntilItDies) {
    const std::string study = dir.file("a.qvp");
    const std::string lock = lockOf("a.qvp");
    testsupport::LeaseHeldElsewhere holder(study);
    ASSERT_TRUE(holder.Held());

    auto probe = std::make_unique<TFileLease>(study);
    EXPECT_FALSE(probe->Valid());
    EXPECT_EQ(debug.back(), "Lease created for " + study + ". Valid = 0 (in use)");
    probe.reset();
    EXPECT_TRUE(exists(lock)) << "an invalid lease must leave the holder's file alone";

    holder.Kill();
    EXPECT_TRUE(exists(lock));  // left behind by the program that died

    probe = std::make_unique<TFileLease>(study);
    EXPECT_TRUE(probe->Valid());
    EXPECT_EQ(debug.back(), "Lease created for " + study + ". Valid = 1");
    probe.reset();
    EXPECT_FALSE(exists(lock));
    EXPECT_EQ(debug.back(), "Lease destroy for " + study);
}

TEST_F(FileLeaseTest, AProbeOfTheCurrentLeaseInThisProcessIsInvalidAndHarmless) {
    const std::string study = dir.file("a.qvp");
    auto first = std::make_unique<TFileLease>(study);
    ASSERT_TRUE(TFileLease::TakeOver(first));
    EXPECT_EQ(first, nullptr);

    for (const std::string& spelling : {study, dir.path().string() + "/./a.qvp"}) {
        auto probe = std::make_unique<TFileLease>(spelling);
        EXPECT_FALSE(probe->Valid()) << spelling;
        EXPECT_TRUE(probe->SameFile(TFileLease::Current()));
        probe.reset();
        EXPECT_TRUE(exists(lockOf("a.qvp")));
        EXPECT_FALSE(lockableByChild(lockOf("a.qvp"))) << "the current lease must still hold its lock";
    }
    EXPECT_TRUE(CurrentFileLease()->Valid());
}

TEST_F(FileLeaseTest, TakeOverRefusesAnInvalidProbeAndKeepsTheCurrentLease) {
    const std::string study = dir.file("a.qvp");
    auto first = std::make_unique<TFileLease>(study);
    ASSERT_TRUE(TFileLease::TakeOver(first));
    TFileLease* current = TFileLease::Current();

    auto invalid = std::make_unique<TFileLease>(study);
    ASSERT_FALSE(invalid->Valid());
    EXPECT_FALSE(TFileLease::TakeOver(invalid));
    EXPECT_NE(invalid, nullptr);  // stays with the caller
    std::unique_ptr<TFileLease> none;
    EXPECT_FALSE(TFileLease::TakeOver(none));
    EXPECT_EQ(TFileLease::Current(), current);
    EXPECT_TRUE(current->Valid());
}

TEST_F(FileLeaseTest, TakeOverKeepsTheProbesLockWithoutAGap) {
    const std::string oldStudy = dir.file("old.qvp");
    const std::string study = dir.file("new.qvp");
    auto old = std::make_unique<TFileLease>(oldStudy);
    ASSERT_TRUE(TFileLease::TakeOver(old));

    struct Shared {
        std::atomic<int> attempts{0};
        std::atomic<int> locked{0};
        std::atomic<bool> stop{false};
    };
    Shared* shared = sharedBlock<Shared>();
    auto probe = std::make_unique<TFileLease>(study);
    ASSERT_TRUE(probe->Valid());
    const std::string lock = lockOf("new.qvp");
    const ino_t inode = inodeOf(lock);

    // Another program tries to lock the new file all the time the takeover runs.
    const pid_t child = ::fork();
    if (child == 0) {
        while (!shared->stop) {
            if (lockableByOthers(lock)) ++shared->locked;
            ++shared->attempts;
        }
        ::_exit(0);
    }
    while (shared->attempts < 200) sched_yield();
    debug.clear();
    EXPECT_TRUE(TFileLease::TakeOver(probe));
    const int after = shared->attempts + 200;
    while (shared->attempts < after) sched_yield();
    shared->stop = true;
    ::waitpid(child, nullptr, 0);

    EXPECT_EQ(shared->locked, 0);
    EXPECT_EQ(probe, nullptr);
    EXPECT_EQ(TFileLease::Current()->FileName(), study);
    EXPECT_EQ(inodeOf(lock), inode);
    EXPECT_FALSE(exists(lockOf("old.qvp")));
    EXPECT_EQ(debug, (std::vector<std::string>{"Lease destroy for " + oldStudy,
                                               "Current lease now " + study + ".  Valid = 1"}));
    freeShared(shared);

    TFileLease::ReleaseCurrent();
    EXPECT_EQ(TFileLease::Current(), nullptr);
    EXPECT_FALSE(exists(lock));
}

TEST_F(FileLeaseTest, TwoProcessesTakingTurnsNeverHoldTheLeaseTogether) {
    const std::string study = dir.file("busy.qvp");
    struct Shared {
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        std::atomic<int> holds[2]{0, 0};
    };
    Shared* shared = sharedBlock<Shared>();
    auto run = [&](int who) {
        for (int i = 0; i < 3000; ++i) {
            TFileLease lease(study);
            if (!lease.Valid()) continue;
            if (shared->inside.fetch_add(1) != 0) ++shared->overlaps;
            ++shared->holds[who];
            sched_yield();
            shared->inside.fetch_sub(1);
        }
    };
    SetDebugOutputHandler(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        run(1);
        ::_exit(0);
    }
    run(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(shared->overlaps, 0);
    EXPECT_GT(shared->holds[0] + shared->holds[1], 0);
    EXPECT_FALSE(exists(lockOf("busy.qvp")));
    freeShared(shared);
}

TEST_F(FileLeaseTest, SameFileComparesFilesNotSpellings) {
    const std::string upper = dir.write("A.qvp", "x");
    const std::string lower = dir.write("a.qvp", "y");
    std::filesystem::create_symlink(upper, dir.file("link.qvp"));
    TFileLease a(upper);
    TFileLease b(lower);
    TFileLease viaLink(dir.file("link.qvp"));
    TFileLease dotted(dir.path().string() + "/./A.qvp");
    TFileLease missing(dir.file("sub/../gone.qvp"));
    TFileLease missingToo(dir.file("gone.qvp"));
    EXPECT_TRUE(a.Valid());
    EXPECT_TRUE(b.Valid());
    EXPECT_FALSE(viaLink.Valid()) << "every name of a file takes the same lock";
    EXPECT_EQ(viaLink.LeaseFileName(), lockOf("A.qvp"));
    EXPECT_FALSE(a.SameFile(&b));
    EXPECT_TRUE(a.SameFile(&viaLink));
    EXPECT_TRUE(a.SameFile(&dotted));
    EXPECT_TRUE(dotted.SameFile(&a));
    EXPECT_FALSE(a.SameFile(nullptr));
    EXPECT_TRUE(missing.SameFile(&missingToo));  // neither exists: canonical paths
    EXPECT_FALSE(missing.SameFile(&a));
}

TEST_F(FileLeaseTest, ReleasingNeverDeletesALockFileItDoesNotHold) {
    const std::string study = dir.file("a.qvp");
    const std::string lock = lockOf("a.qvp");
    auto mine = std::make_unique<TFileLease>(study);
    ASSERT_TRUE(mine->Valid());
    // Someone tidies the folder while the study is open, and another program then takes the file.
    ASSERT_EQ(::unlink(lock.c_str()), 0);
    const int other = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(other, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &whole), 0);
    const ino_t theirs = inodeOf(lock);

    mine.reset();
    EXPECT_EQ(inodeOf(lock), theirs) << "the other program's lock file must stay";
    EXPECT_FALSE(lockableByChild(lock));
    EXPECT_FALSE(TFileLease(study).Valid());
    ::close(other);
}

// A hard link gives an open study a second name, with a lock file of its own. The study file's own lock still
// refuses it, in another program as in this one, and the refused lease leaves no lock file behind.
TEST_F(FileLeaseTest, ASecondNameOfAnOpenStudyIsRefused) {
    const std::string study = dir.write("a.qvp", "study");
    const std::string link = dir.file("b.qvp");
    std::filesystem::create_hard_link(study, link);
    testsupport::LeaseHeldElsewhere holder(study);
    ASSERT_TRUE(holder.Held());

    auto probe = std::make_unique<TFileLease>(link);
    EXPECT_FALSE(probe->Valid());
    EXPECT_EQ(probe->FailureText(), "in use");
    EXPECT_EQ(debug.back(), "Lease created for " + link + ". Valid = 0 (in use)");
    EXPECT_FALSE(exists(lockOf("b.qvp"))) << "the refused lease's own lock file goes";
    EXPECT_FALSE(TFileLease::TakeOver(probe));

    holder.Kill();
    {
        TFileLease free(link);
        EXPECT_TRUE(free.Valid()) << free.FailureText();
    }

    // In one program: the second name is refused as well, and the first lease is untouched by it.
    auto first = std::make_unique<TFileLease>(study);
    ASSERT_TRUE(TFileLease::TakeOver(first));
    EXPECT_FALSE(TFileLease(link).Valid());
    EXPECT_FALSE(lockableByChild(lockOf("a.qvp")));
    TFileLease::ReleaseCurrent();
    EXPECT_TRUE(TFileLease(link).Valid());
}

// A program may end with its current lease still held: it is let go then, its lock file deleted, whatever the
// order in which the static objects go. (The current lease is asked for before the first lease exists, as the
// program's open command does, so the registries are made after it.)
TEST_F(FileLeaseTest, ACurrentLeaseLeftAtTheEndIsLetGo) {
    const std::string study = dir.write("a.qvp", "study");
    EXPECT_EXIT(
        {
            const bool none = TFileLease::Current() == nullptr;
            auto probe = std::make_unique<TFileLease>(study);
            const bool taken = TFileLease::TakeOver(probe);
            std::exit(none && taken ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(exists(lockOf("a.qvp")));
    EXPECT_TRUE(TFileLease(study).Valid());
}

TEST_F(FileLeaseTest, ALockFileThatCannotBeCreatedNamesItsCause) {
    const std::string study = dir.file("no-such-folder/a.qvp");
    auto lease = std::make_unique<TFileLease>(study);
    EXPECT_FALSE(lease->Valid());
    EXPECT_EQ(lease->FailureText(), "open: No such file or directory");
    EXPECT_EQ(debug.back(), "Lease created for " + study + ". Valid = 0 (open: No such file or directory)");
    EXPECT_FALSE(TFileLease::TakeOver(lease));
}

}  // namespace
