#include "core/fs/WholeFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quelvin;
using testsupport::TempDir;

namespace {

// Bytes of every value, longer than one read buffer and than a pipe's capacity.
std::string LargeContent() {
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
    return bytes;
}

extern "C" void Interrupted(int) {}

TEST(WholeFile, ReadsEveryByteAndTellsWhyItCouldNot) {
    TempDir dir;
    const std::string large = LargeContent();
    const std::string path = dir.write("large.bin", large);
    std::string bytes = "old";
    struct stat info {};
    ASSERT_EQ(ReadWholeFileAt(path, bytes, &info), 0);
    EXPECT_EQ(bytes, large);
    EXPECT_EQ(info.st_size, static_cast<off_t>(large.size()));

    bytes = "kept";
    EXPECT_EQ(ReadWholeFileAt(dir.file("missing"), bytes), ENOENT);
    EXPECT_EQ(ReadWholeFileAt(dir.path().string(), bytes), EISDIR);
    EXPECT_EQ(bytes, "kept") << "a failed read leaves the caller's bytes alone";
}

// The program's data files are regular files: anything else is refused from the descriptor's own fstat, and
// a FIFO without a writer, which a plain open would wait on for ever, is refused at once.
TEST(WholeFile, RegularFileReadsRefuseEverythingElseWithoutWaiting) {
    TempDir dir;
    const std::string path = dir.write("file.ini", "abc\r\n");
    const std::string link = dir.file("link.ini");
    std::filesystem::create_symlink(path, link);
    std::string bytes;
    struct stat info {};
    ASSERT_EQ(ReadRegularFileAt(link, bytes, &info), 0) << "a link to a regular file is read";
    EXPECT_EQ(bytes, "abc\r\n");
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 5);

    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        int error;
    };
    // A socket refuses the open itself.
    const std::string socketPath = dir.file("socket");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (const Case& c : {Case{dir.file("missing"), ENOENT}, Case{dir.path().string(), EISDIR},
                          Case{fifo, EINVAL}, Case{"/dev/null", EINVAL}, Case{socketPath, ENXIO}}) {
        bytes = "kept";
        EXPECT_EQ(ReadRegularFileAt(c.path, bytes), c.error) << c.path;
        EXPECT_EQ(bytes, "kept") << c.path;
    }
    ::close(listener);
}

TEST(WholeFile, DescriptorTransfersSurviveShortWritesAndSignals) {
    // A pipe takes less than the buffer at once and its reader is interrupted by a signal without SA_RESTART,
    // so both loops meet short transfers and, most runs, EINTR.
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = Interrupted;
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const std::string large = LargeContent();
    std::string received;
    int readError = -1;
    std::thread reader([&] { readError = ReadAllFromDescriptor(pipeFds[0], received); });
    for (int i = 0; i < 20; ++i) {
        ::pthread_kill(reader.native_handle(), SIGUSR1);
        std::this_thread::yield();
    }
    EXPECT_EQ(WriteAllToDescriptor(pipeFds[1], large), 0);
    ::close(pipeFds[1]);
    reader.join();
    ::close(pipeFds[0]);
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(readError, 0);
    EXPECT_EQ(received, large);

    EXPECT_EQ(WriteAllToDescriptor(-1, "x"), EBADF);
}

TEST(WholeFile, AppendsLinesToANewOrExistingFile) {
    TempDir dir;
    const std::string path = dir.file("log.txt");
    ASSERT_EQ(AppendLineToFile(path, "one\r\n"), 0);
    ASSERT_EQ(AppendLineToFile(path, "two\r\n"), 0);
    EXPECT_EQ(testsupport::readBytes(path), "one\r\ntwo\r\n");
    EXPECT_EQ(AppendLineToFile(dir.path().string(), "x\r\n"), EISDIR);
    EXPECT_EQ(AppendLineToFile(dir.file("no/such/folder"), "x\r\n"), ENOENT);

    // The kind given decides the mode of a file the append creates, less the umask: a log is the group's
    // (the default), others never read it; an existing file keeps its own mode.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const mode_t mask = ::umask(022);
    const std::string own = dir.file("own.log");
    ASSERT_EQ(AppendLineToFile(own, "a\r\n", FileKind::Private), 0);
    ASSERT_EQ(AppendLineToFile(dir.file("group.log"), "a\r\n"), 0);
    ASSERT_EQ(AppendLineToFile(path, "three\r\n", FileKind::Private), 0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.file("group.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

}  // namespace
