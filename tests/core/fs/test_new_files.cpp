// How new files and folders are made: the kind decides the mode and the kernel takes off the umask, for every
// way of making one; a setgid folder gives its group; an existing file keeps its mode; a replacement takes
// the replaced file's mode and group, and where it cannot have the group, gives the group nothing.
#include "core/fs/NewFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quelvin;
using testsupport::TempDir;

namespace {

// A group no user of the test machine belongs to.
constexpr gid_t kClinicGroup = 4242;

// The process's umask for one scope; the code under test never reads or sets it.
class UmaskScope {
public:
    // umask() installs the new mask and returns the old one, so this one call both sets the
    // scope's mask and records what the destructor puts back; copying is deleted so that the old
    // mask is restored exactly once.
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t previous_;
};

struct stat StatOf(const std::string& path) {
    struct stat st {};
    // A failed stat gives mode 0 instead of stopping the test, so a file that was never made fails
    // the mode comparison that follows.
    if (::stat(path.c_str(), &st) != 0) st.st_mode = 0;
    return st;
}

mode_t ModeOf(const std::string& path) {
    // The 07777 mask keeps the permission bits together with setuid, setgid and sticky, and drops
    // the file-type bits, so a setgid folder compares as 02750.
    return StatOf(path).st_mode & 07777;
}

// One way of making a file: returns the descriptor or -1.
struct FileWay {
    const char* label;
    // The path is passed by reference because CreateTemporaryFile replaces the pattern with the
    // name it chose, and the caller stats that updated path afterwards.
    std::function<int(std::string& path, FileKind kind)> make;
};

std::vector<FileWay> FileWays() {
    return {
        {"CreateNewFile", [](std::string& path, FileKind kind) { return CreateNewFile(path, kind); }},
        {"OpenOrCreate", [](std::string& path, FileKind kind) { return OpenOrCreate(path, kind); }},
        {"OpenForAppend", [](std::string& path, FileKind kind) { return OpenForAppend(path, kind); }},
        {"OpenForRewrite", [](std::string& path, FileKind kind) { return OpenForRewrite(path, kind); }},
        {"CreateTemporaryFile",
         [](std::string& path, FileKind kind) {
             // CreateTemporaryFile needs six trailing X's to fill; a pattern without them gives
             // EINVAL, as the temporary-name test below shows.
             path += "-XXXXXX";
             return CreateTemporaryFile(path, kind);
         }},
    };
}

TEST(NewFiles, EveryWayGivesTheKindsModeLessTheUmaskAndNothingForOthers) {
    struct Case {
        FileKind kind;
        mode_t umask;
        mode_t expected;
    };
    // The umask 0 rows show the kinds' own modes, 0660 for Shared and 0600 for Private; every
    // other row is that mode less the umask, e.g. Shared with 027 is 0660 & ~027 = 0640, and
    // Private with 0277 is 0600 & ~0277 = 0400.
    const std::vector<Case> files = {
        {FileKind::Shared, 022, 0640}, {FileKind::Shared, 002, 0660},  {FileKind::Shared, 0, 0660},
        {FileKind::Shared, 077, 0600}, {FileKind::Shared, 027, 0640},  {FileKind::Private, 022, 0600},
        {FileKind::Private, 0, 0600},  {FileKind::Private, 077, 0600}, {FileKind::Private, 0277, 0400},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : files) {
        for (const FileWay& way : FileWays()) {
            SCOPED_TRACE(std::string(way.label) + " umask " + std::to_string(c.umask));
            // The counter gives every case and way a fresh name, so no way ever meets an existing
            // file here.
            std::string path = dir.file("f" + std::to_string(++n));
            int fd = -1;
            {
                // The mask holds only around the creation call, so the stat checks and the folder
                // cases run under the process's usual mask.
                const UmaskScope mask(c.umask);
                fd = way.make(path, c.kind);
            }
            ASSERT_GE(fd, 0) << std::strerror(errno);
            ::close(fd);
            EXPECT_EQ(ModeOf(path), c.expected);
        }
    }

    const std::vector<Case> folders = {
        {FileKind::SharedFolder, 022, 0750},  {FileKind::SharedFolder, 002, 0770},
        {FileKind::SharedFolder, 0, 0770},    {FileKind::PrivateFolder, 0, 0700},
        {FileKind::PrivateFolder, 022, 0700},
    };
    for (const Case& c : folders) {
        SCOPED_TRACE("folder, umask " + std::to_string(c.umask));
        const std::string one = dir.file("d" + std::to_string(++n));
        // MakeFolders on deep/a/b makes three levels, and the loop below checks that each of them,
        // not just the last, gets the kind's mode less the umask.
        const std::string deep = dir.file("d" + std::to_string(++n));
        {
            const UmaskScope mask(c.umask);
            ASSERT_EQ(MakeFolder(one, c.kind), 0);
            ASSERT_EQ(MakeFolders(deep + "/a/b", c.kind), 0);
        }
        for (const std::string& folder : {one, deep, deep + "/a", deep + "/a/b"})
            EXPECT_EQ(ModeOf(folder), c.expected) << folder;
    }
}

TEST(NewFiles, ExistingFilesKeepTheirModeAndNewOnlyMeansNew) {
    TempDir dir;
    const std::string path = dir.write("kept", "old");
    // 0604 is a mode no kind produces (others may read), so any way that reset the mode from its
    // kind would show.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    for (const FileWay& way : FileWays()) {
        // These two ways only ever make new files, so they have no existing file to open here.
        if (std::string(way.label) == "CreateNewFile" || std::string(way.label) == "CreateTemporaryFile")
            continue;
        SCOPED_TRACE(way.label);
        // A copy, since a way may rewrite the path it is given.
        std::string same = path;
        const int fd = way.make(same, FileKind::Private);
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_EQ(ModeOf(path), 0604u);
    }
    // The ways ran in FileWays order, so OpenForRewrite ran after the appending way and left the
    // file empty.
    EXPECT_EQ(testsupport::readBytes(path), "") << "OpenForRewrite empties it";

    // Never over a file, nor through a link to a missing one.
    std::filesystem::create_symlink(dir.file("missing"), dir.file("link"));
    // The dangling link counts as taken: CreateNewFile fails with EEXIST instead of creating the
    // missing target through it, which the next check confirms.
    for (const std::string& taken : {path, dir.file("link")}) {
        EXPECT_EQ(CreateNewFile(taken, FileKind::Shared), -1);
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    // A folder kind makes no file, a file kind no folder.
    EXPECT_EQ(CreateNewFile(dir.file("x"), FileKind::SharedFolder), -1);
    // CreateNewFile reports through errno with -1, while MakeFolder and MakeFolders return the
    // error number itself.
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(MakeFolder(dir.file("y"), FileKind::Shared), EINVAL);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("y")));
}

TEST(NewFiles, ACopyIsNeverWiderThanItsSource) {
    TempDir dir;
    // With no umask, only the kind and the source's mode limit the copy.
    const UmaskScope mask(0);
    struct Case {
        mode_t source;
        mode_t expected;
    };
    int n = 0;
    // Each result is the Shared kind's 0660 combined with the source's bits: 0644 & 0660 = 0640,
    // 0666 & 0660 = 0660, and 0600 stays 0600.
    for (const Case c : {Case{0600, 0600}, Case{0644, 0640}, Case{0666, 0660}, Case{0640, 0640}}) {
        const std::string source = dir.write("s" + std::to_string(++n), "x");
        ASSERT_EQ(::chmod(source.c_str(), c.source), 0);
        const struct stat st = StatOf(source);
        const std::string copy = dir.file("c" + std::to_string(n));
        const int fd = CreateNewFile(copy, FileKind::Shared, &st);
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_EQ(ModeOf(copy), c.expected) << std::oct << c.source;
    }
}

TEST(NewFiles, TemporaryNamesAreFilledWithLettersAndDigitsAndNeverMeet) {
    TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) {
        std::string pattern = dir.file(".name-XXXXXX");
        const int fd = CreateTemporaryFile(pattern, FileKind::Shared);
        ASSERT_GE(fd, 0);
        ::close(fd);
        // The last six characters are the part CreateTemporaryFile filled in place of XXXXXX.
        const std::string fill = pattern.substr(pattern.size() - 6);
        for (const char c : fill) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << pattern;
        EXPECT_NE(fill, "XXXXXX");
        names.push_back(pattern);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    // A pattern without the six X's is refused with EINVAL.
    std::string bad = dir.file("no-fill");
    EXPECT_EQ(CreateTemporaryFile(bad, FileKind::Shared), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST(NewFiles, MakingFoldersStopsAtAFileAndAcceptsWhatExists) {
    TempDir dir;
    const std::string file = dir.write("plain", "x");
    // A regular file anywhere in the path, in the middle or as the last part, stops the walk with
    // ENOTDIR; an empty path gives ENOENT.
    EXPECT_EQ(MakeFolders(file + "/below", FileKind::SharedFolder), ENOTDIR);
    EXPECT_EQ(MakeFolders(file, FileKind::SharedFolder), ENOTDIR);
    EXPECT_EQ(MakeFolders("", FileKind::SharedFolder), ENOENT);
    // 0751 is not PrivateFolder's 0700 less any umask, so a chmod of an existing folder would
    // show.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0751), 0);
    EXPECT_EQ(MakeFolders(dir.path().string(), FileKind::PrivateFolder), 0);
    EXPECT_EQ(ModeOf(dir.path().string()), 0751u) << "a folder that exists is left as it is";
    // Unlike MakeFolders, the single MakeFolder reports a folder that exists as EEXIST.
    EXPECT_EQ(MakeFolder(dir.path().string(), FileKind::PrivateFolder), EEXIST);
}

// A clinic shares its patient folder through a group and a setgid folder: what is made in it is the group's.
TEST(NewFiles, ASetgidFolderGivesItsGroupToWhatIsMadeInIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder another group needs root";
    TempDir dir;
    const std::string shared = dir.file("patients");
    ASSERT_EQ(::mkdir(shared.c_str(), 0770), 0);
    // A uid of -1 leaves the owner as it is and changes only the group.
    ASSERT_EQ(::chown(shared.c_str(), static_cast<uid_t>(-1), kClinicGroup), 0);
    // The setgid bit on the folder makes what is created in it take the folder's group; the chmod
    // comes after the chown.
    ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
    const UmaskScope mask(022);
    const int fd = CreateNewFile(shared + "/a.qvp", FileKind::Shared);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(MakeFolders(shared + "/pdf/june", FileKind::SharedFolder), 0);
    EXPECT_EQ(StatOf(shared + "/a.qvp").st_gid, kClinicGroup);
    EXPECT_EQ(ModeOf(shared + "/a.qvp"), 0640u);
    for (const std::string& folder : {shared + "/pdf", shared + "/pdf/june"}) {
        EXPECT_EQ(StatOf(folder).st_gid, kClinicGroup) << folder;
        // 02750 is SharedFolder's 0770 less umask 022, with the setgid bit passed down from the
        // parent folder; the plain file gets no setgid, only the group.
        EXPECT_EQ(ModeOf(folder), 02750u) << folder;
    }
}

TEST(NewFiles, AReplacementTakesTheReplacedFilesModeAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file another group needs root";
    TempDir dir;
    struct Case {
        mode_t mode;
        gid_t group;
    };
    int n = 0;
    // The modes include 0604 (others' bits without the group's), so only an exact copy of the old
    // mode passes; group 0 checks the root group as well as the clinic's.
    for (const Case c : {Case{0600, kClinicGroup}, Case{0640, kClinicGroup}, Case{0664, 0}, Case{0604, 0}}) {
        const std::string old = dir.write("old" + std::to_string(++n), "x");
        ASSERT_EQ(::chown(old.c_str(), static_cast<uid_t>(-1), c.group), 0);
        ASSERT_EQ(::chmod(old.c_str(), c.mode), 0);
        const std::string made = dir.file("new" + std::to_string(n));
        // The file is made Private on purpose, so the mode and group afterwards can only come from
        // TakeOverModeAndGroup.
        const int fd = CreateNewFile(made, FileKind::Private);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(TakeOverModeAndGroup(fd, StatOf(old)), 0);
        ::close(fd);
        EXPECT_EQ(ModeOf(made), c.mode);
        EXPECT_EQ(StatOf(made).st_gid, c.group);
    }

    // A user outside the file's group (who may still write it, through its other bits) cannot give the new
    // file that group: the group this user's file has instead gets nothing.
    const std::string old = dir.write("theirs", "x");
    ASSERT_EQ(::chown(old.c_str(), 0, kClinicGroup), 0);
    ASSERT_EQ(::chmod(old.c_str(), 0666), 0);
    const std::string open = dir.file("open");
    // The chmod after mkdir is needed because the umask trims the mode mkdir gives, and the
    // unprivileged child must be able to create in this folder.
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    // The child must be able to pass through the test folder to reach the open folder.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // The old file's stat is taken before the fork, and the child uses that copy.
    const struct stat replaced = StatOf(old);
    const pid_t child = ::fork();
    if (child == 0) {
        // Supplementary groups and the group are dropped before the user, since after setuid the
        // process may no longer change them; each exit code from 10 to 12 names the step that
        // failed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        const int fd = CreateNewFile(open + "/made", FileKind::Private);
        if (fd < 0) ::_exit(11);
        const int error = TakeOverModeAndGroup(fd, replaced);
        ::_exit(error == 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The child cannot give the file kClinicGroup, so it keeps the child's own group 65534 and the
    // group bits are cleared: 0666 less 060 is 0606.
    EXPECT_EQ(ModeOf(open + "/made"), 0606u);
    EXPECT_EQ(StatOf(open + "/made").st_gid, 65534u);
}

}  // namespace
