#include "core/ini/AtomicFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

using namespace quelvin;
using testsupport::TempDir;

namespace {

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
    // A FIFO named as a data file is refused at once instead of waiting for a writer.
    const std::string fifo = dir.file("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        ReadWholeFile(fifo, bytes, &read);
        FAIL() << "no exception";
    } catch (const EFileReadError& e) {
        EXPECT_EQ(e.Errno, EINVAL);
        EXPECT_EQ(e.Message(), "Unable to read " + fifo);
    }
}

std::string gHookPath;
std::string gHookSaw;

void RecordBeforeReplace(const std::string& path) {
    gHookPath = path;
    gHookSaw = testsupport::readBytes(path);
}

TEST(AtomicFile, TheTestHookRunsJustBeforeTheRename) {
    TempDir dir;
    const std::string path = dir.write("h.ini", "old");
    SetBeforeReplaceHook(RecordBeforeReplace);
    WriteFileAtomically(path, "new");
    SetBeforeReplaceHook(nullptr);
    EXPECT_EQ(gHookPath, path);
    EXPECT_EQ(gHookSaw, "old") << "the target is still the old file when the hook runs";
    EXPECT_EQ(testsupport::readBytes(path), "new");
}

// Makes a file at the target's name just before the rename, as another program could after the caller
// found the name free.
void TakeTheName(const std::string& path) {
    std::ofstream(path, std::ios::binary) << "theirs";
}

// A new file goes where the caller found a free name, with its kind's mode, and never over a file that took
// the name meanwhile (a dangling link counts): that one stays whole and the temporary file goes.
TEST(AtomicFile, NewFilesNeverReplaceAFileMadeMeanwhile) {
    TempDir dir;
    const std::string path = dir.file("new.txt");
    WriteNewFileAtomically(path, "ours", FileKind::Private);
    EXPECT_EQ(testsupport::readBytes(path), "ours");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string dangling = dir.file("dangling.txt");
    std::filesystem::create_symlink(dir.file("nowhere"), dangling);
    const std::string raced = dir.file("raced.txt");
    struct Case {
        std::string path;
        BeforeReplaceHook hook;
    };
    for (const Case& c : {Case{path, nullptr}, Case{dangling, nullptr}, Case{raced, TakeTheName}}) {
        SetBeforeReplaceHook(c.hook);
        try {
            WriteNewFileAtomically(c.path, "again");
            SetBeforeReplaceHook(nullptr);
            FAIL() << c.path << ": no error";
        } catch (const EFileWriteError& e) {
            SetBeforeReplaceHook(nullptr);
            EXPECT_EQ(e.Errno, EEXIST) << c.path;
            EXPECT_NE(e.Message().find(c.path), std::string::npos) << e.Message();
        }
    }
    EXPECT_EQ(testsupport::readBytes(path), "ours");
    EXPECT_EQ(testsupport::readBytes(raced), "theirs");
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary file was left";
        ++count;
    }
    EXPECT_EQ(count, 3);
}

mode_t gTemporaryMode = 0;

// The mode of the one hidden temporary file beside the target, just before it takes the target's name.
void RecordTemporaryMode(const std::string& path) {
    gTemporaryMode = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        struct stat st {};
        if (entry.path().filename().string().front() == '.' && ::stat(entry.path().c_str(), &st) == 0)
            gTemporaryMode = st.st_mode & 07777;
    }
}

// With the usual umask a new file is the clinic group's (or, asked for, the owner's alone) and never anyone
// else's; a file replaced keeps its mode whatever the umask and the kind say (one made 0600 by hand stays
// 0600), and its group. The new content is never, not even as the temporary file, wider than the result.
TEST(AtomicFile, NewFilesGetTheirKindsModeAndReplacedOnesKeepModeAndGroup) {
    TempDir dir;
    struct Case {
        const char* label;
        mode_t existing;  // 0: no file yet
        FileKind kind;
        mode_t umask;
        mode_t expected;
    };
    const Case cases[] = {
        {"new shared file", 0, FileKind::Shared, 022, 0640},
        {"new shared file, group-writable umask", 0, FileKind::Shared, 002, 0660},
        {"new private file", 0, FileKind::Private, 022, 0600},
        {"shared file made private by hand", 0600, FileKind::Shared, 022, 0600},
        {"private file opened by hand", 0644, FileKind::Private, 077, 0644},
        {"group-writable file", 0664, FileKind::Shared, 022, 0664},
    };
    int n = 0;
    SetBeforeReplaceHook(RecordTemporaryMode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "f" + std::to_string(++n) + ".qvp";
        const std::string path = dir.file(name);
        if (c.existing != 0) {
            dir.write(name, "old");
            ASSERT_EQ(::chmod(path.c_str(), c.existing), 0);
        }
        const mode_t previous = ::umask(c.umask);
        WriteFileAtomically(path, "new", nullptr, c.kind);
        ::umask(previous);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(gTemporaryMode, c.expected) << "the temporary file before the rename";
        EXPECT_EQ(testsupport::readBytes(path), "new");
    }
    SetBeforeReplaceHook(nullptr);
}

// A clinic shares its patient folder through a group and a setgid folder. A new file there is the folder's
// group's; a replaced one keeps whatever group it had.
TEST(AtomicFile, FilesKeepTheClinicsGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving files another group needs root";
    constexpr gid_t kClinic = 4242;
    constexpr gid_t kOther = 4343;
    TempDir dir;
    const std::string shared = dir.file("patients");
    ASSERT_EQ(::mkdir(shared.c_str(), 0770), 0);
    ASSERT_EQ(::chown(shared.c_str(), static_cast<uid_t>(-1), kClinic), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
    const std::string made = shared + "/new.qvp";
    WriteFileAtomically(made, "new");
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kClinic);

    const std::string kept = dir.write("kept.qvp", "old");
    ASSERT_EQ(::chown(kept.c_str(), static_cast<uid_t>(-1), kOther), 0);
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    const ino_t before = st.st_ino;
    WriteFileAtomically(kept, "new");
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before) << "replaced, not rewritten in place";
    EXPECT_EQ(st.st_gid, kOther);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Renaming needs only a writable folder: the writer itself must refuse files without write permission. The
// tests run as root, for whom only the missing write bits tell.
TEST(AtomicFile, ReadOnlyTargetsAreRefusedAndKept) {
    struct Case {
        mode_t mode;
        bool refused;
    };
    for (const Case c :
         {Case{0444, true}, Case{0400, true}, Case{0555, true}, Case{0644, false}, Case{0200, false}}) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        const std::string path = dir.write("r.ini", "old");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (c.refused) {
            try {
                WriteFileAtomically(path, "new");
                ADD_FAILURE() << "written";
            } catch (const EFileWriteError& e) {
                EXPECT_EQ(e.Errno, EACCES);
                EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
            }
            ::chmod(path.c_str(), 0644);
            EXPECT_EQ(testsupport::readBytes(path), "old");
        } else {
            WriteFileAtomically(path, "new");
            ::chmod(path.c_str(), 0644);
            EXPECT_EQ(testsupport::readBytes(path), "new");
        }
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            entries += entry.exists() ? 1 : 0;
        EXPECT_EQ(entries, 1) << "no temporary file is left";
    }
}

// A target whose name is as long as the file system allows still gets a temporary name within the limit.
TEST(AtomicFile, NamesUpToTheLimitCanBeReplaced) {
    TempDir dir;
    for (const std::size_t length : {247u, 248u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".qvp";
        const std::string path = dir.write(name, "old");
        WriteFileAtomically(path, "new");
        EXPECT_EQ(testsupport::readBytes(path), "new");
        WriteFileAtomically(dir.file(std::string(length, 'm')), "created");
        EXPECT_EQ(testsupport::readBytes(dir.file(std::string(length, 'm'))), "created");
    }
}

// Another user, in a folder everyone may write: a file only its owner may write is refused, one open to all
// is written. Needs root to become that user.
TEST(AtomicFile, OtherUsersAreRefusedWhatTheyMayNotWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch users";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string owners = dir.write("owners.ini", "old");
    const std::string everyones = dir.write("everyones.ini", "old");
    ASSERT_EQ(::chmod(owners.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(everyones.c_str(), 0666), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        int result = 0;
        try {
            WriteFileAtomically(owners, "new");
            result |= 1;
        } catch (const EFileWriteError& e) {
            if (e.Errno != EACCES) result |= 2;
        }
        try {
            WriteFileAtomically(everyones, "new");
        } catch (const EFileWriteError&) {
            result |= 4;
        }
        ::_exit(result);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: written, 2: another error, 4: the open file refused, 10: no switch";
    EXPECT_EQ(testsupport::readBytes(owners), "old");
    EXPECT_EQ(testsupport::readBytes(everyones), "new");
}

}  // namespace
