// What the atomic writer guards, seen through the objects that write study, settings and plain ini files:
// read-only files are never replaced, and names as long as the file system allows can be saved and locked.
#include "StudyFileTesting.h"

#include "core/ini/IniFile.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/FileLease.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quelvin;
using namespace studytest;
using testsupport::readBytes;

namespace {

// One kind of file: how a program makes it, reads it back and changes it.
struct FileKind {
    const char* label;
    std::function<void(const std::string& path)> make;
    std::function<std::string(const std::string& path)> read;
    std::function<void(const std::string& path)> change;
};

TQuelvinProPatientData Patient(const std::string& name) {
    TQuelvinProPatientData data;
    data.Name = name;
    data.ID = "ID-1";
    return data;
}

std::vector<FileKind> Kinds() {
    return {
        {"study file",
         [](const std::string& path) {
             TQuelvinProFile file;
             file.Open(path);
             file.SetPatientData(Patient("Ann Lee"));
             file.WriteFileCRC();
         },
         [](const std::string& path) {
             TQuelvinProFile file;
             file.Open(path);
             return file.GetPatientData().Name;
         },
         [](const std::string& path) {
             TQuelvinProFile file;
             file.Open(path);
             auto batch = file.Batch();
             file.SetPatientData(Patient("Bob Ray"));
             file.WriteFileCRC();
         }},
        {"settings file",
         [](const std::string& path) {
             TConfigFile config;
             config.Open(path);
             config.set_str("Port", "3", "Defaults");
         },
         [](const std::string& path) {
             TConfigFile config;
             config.Open(path);
             return config.get_str("Port", "", "Defaults");
         },
         [](const std::string& path) {
             TConfigFile config;
             config.Open(path);
             config.set_str("Port", "4", "Defaults");
         }},
        {"plain ini file",
         [](const std::string& path) { TIniFile(path).WriteString("Section", "Key", "one"); },
         [](const std::string& path) { return TIniFile(path).ReadString("Section", "Key", ""); },
         [](const std::string& path) { TIniFile(path).WriteString("Section", "Key", "two"); }},
    };
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The tests run as root, for whom every access check succeeds: the missing write bits alone must refuse.
TEST_F(StudyFileTest, ReadOnlyFilesOpenForReadingAndRefuseEveryWrite) {
    for (const FileKind& kind : Kinds()) {
        SCOPED_TRACE(kind.label);
        const std::string locked = dir.file(std::string(kind.label) + " locked");
        const std::string open = dir.file(std::string(kind.label) + " open");
        kind.make(locked);
        kind.make(open);
        ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
        ASSERT_EQ(::chmod(open.c_str(), 0644), 0);
        const std::string before = readBytes(locked);
        const std::string value = kind.read(locked);
        EXPECT_FALSE(value.empty()) << "a read-only file still reads";

        try {
            kind.change(locked);
            ADD_FAILURE() << "a read-only file was written";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(e.Errno, EACCES);
            EXPECT_NE(e.Message().find(locked), std::string::npos) << e.Message();
        }
        EXPECT_EQ(readBytes(locked), before);
        EXPECT_EQ(ModeOf(locked), 0444u);
        EXPECT_EQ(kind.read(locked), value) << "the refused change is not kept in memory either";

        kind.change(open);
        EXPECT_NE(kind.read(open), value) << "a writable file beside it is written";
        EXPECT_EQ(ModeOf(open), 0644u);
    }
}

// Names of 250 bytes and more leave no room for ".lease", 248 and more none for the writer's old temporary
// name. Each must still save, reopen and take a lease whose lock file every process finds under one name.
TEST_F(StudyFileTest, StudiesWithNamesAsLongAsAllowedSaveAndLock) {
    for (const std::size_t length : {248u, 249u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 's') + ".qvp";
        const std::string path = dir.file(name);
        TQuelvinProFile file;
        file.Open(path);
        SaveTest(file, 3, path);
        file.SetPatientData(Patient("Long Name"));
        file.WriteFileCRC();
        TQuelvinProFile again;
        again.Open(path);
        EXPECT_EQ(again.GetPatientData().Name, "Long Name");
        EXPECT_EQ(again.GetReadingCount(), 3);

        // Another process holds the lease: this one derives the same lock file and finds it taken.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TFileLease held(path);
            const char answer = held.Valid() ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            for (;;) ::pause();
        }
        char answer = 0;
        ASSERT_EQ(::read(ready[0], &answer, 1), 1);
        EXPECT_EQ(answer, 'y');
        {
            TFileLease probe(path);
            EXPECT_FALSE(probe.Valid());
            EXPECT_EQ(probe.FailureText(), "in use");
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);

        TFileLease lease(path);
        ASSERT_TRUE(lease.Valid()) << lease.FailureText();
        const std::string lockName = std::filesystem::path(lease.LeaseFileName()).filename().string();
        EXPECT_LE(lockName.size(), 255u);
        EXPECT_TRUE(lockName.ends_with(".lease"));
        if (length + 6 <= 255) {
            EXPECT_EQ(lockName, name + ".lease");
        }
        EXPECT_TRUE(std::filesystem::exists(lease.LeaseFileName()));
    }
    // Two long names that differ only where the short lock name is cut still get their own lock files.
    const std::string first = dir.file(std::string(250, 'x') + "1.qvp");
    const std::string second = dir.file(std::string(250, 'x') + "2.qvp");
    TFileLease a(first);
    TFileLease b(second);
    EXPECT_TRUE(a.Valid());
    EXPECT_TRUE(b.Valid()) << b.FailureText();
    EXPECT_NE(a.LeaseFileName(), b.LeaseFileName());
}

}  // namespace
