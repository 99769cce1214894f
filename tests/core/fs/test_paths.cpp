/*
 * Checks how file names and paths are handled: a free name for a new file is found by numbering a
 * pattern, the program's own folder is found, paths are split and joined at slashes, derived names
 * are cut only between UTF-8 sequences, and every name of one file leads to one canonical text.
 * Each test makes its own temporary folder. The canonical-path test also changes the working
 * folder and puts it back before it checks anything.
 */
#include "core/fs/Paths.h"
#include "core/fs/ProgramFolder.h"
#include "core/fs/UniqueFileName.h"
#include "core/text/Exceptions.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <climits>
#include <filesystem>

using namespace quelvin;
using testsupport::TempDir;

namespace {

// The pattern's %d takes the number and %s the original name; a free name comes back as it is,
// numbering starts at 2, and positional forms such as %0:d and %1:s are accepted too.
TEST(MakeUniqueFileName, NumbersFromTwoByThePattern) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    EXPECT_EQ(MakeUniqueFileName(folder + "a.qvp", "%d %s"), folder + "a.qvp");
    dir.write("a.qvp", "x");
    EXPECT_EQ(MakeUniqueFileName(folder + "a.qvp", "%d %s"), folder + "2 a.qvp");
    dir.write("2 a.qvp", "x");
    EXPECT_EQ(MakeUniqueFileName(folder + "a.qvp", "%d %s"), folder + "3 a.qvp");
    EXPECT_EQ(MakeUniqueFileName(folder + "a.qvp", "Copy (%0:d) of %1:s"), folder + "Copy (2) of a.qvp");
    // A dangling link is taken as well.
    std::filesystem::create_symlink(folder + "nowhere", folder + "4 a.qvp");
    dir.write("3 a.qvp", "x");
    EXPECT_EQ(MakeUniqueFileName(folder + "a.qvp", "%d %s"), folder + "5 a.qvp");
}

TEST(MakeUniqueFileName, StaysInTheFolderAndStopsAtTheLimit) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    dir.write("a.qvp", "x");
    // The slashes in the pattern's result come out as underscores, so "../%d/%s" gives a name
    // inside the same folder.
    EXPECT_EQ(MakeUniqueFileName(folder + "a.qvp", "../%d/%s"), folder + ".._2_a.qvp");

    dir.write("fixed.qvp", "x");
    try {
        // Without %d every try yields the same taken name, so the search gives up with an
        // Exception naming the original path.
        MakeUniqueFileName(folder + "a.qvp", "fixed.qvp");
        ADD_FAILURE() << "no error for a pattern without the number";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "No unique file name for " + folder + "a.qvp");
    }
}

TEST(GetExeDir, IsTheFolderOfThisProgram) {
    const std::string dir = GetExeDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(dir.front(), '/');
    char buffer[4096];
    // readlink does not add a terminating zero, so the path below is built from the returned
    // length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    EXPECT_EQ(dir + ExtractFileName(std::string(buffer, static_cast<std::size_t>(n))),
              std::string(buffer, static_cast<std::size_t>(n)));
}

TEST(Paths, SplitAndJoinWithSlashes) {
    // In the cases below, only the last dot of the name starts the extension, which keeps its case
    // and its dot; a dot in a folder name gives no extension, and a path ending in a slash has an
    // empty name.
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/data/studies/a.qvp", "/data/studies/", "a.qvp", ".qvp"},
        {"a.b.QVP", "", "a.b.QVP", ".QVP"},
        {"/data.d/readme", "/data.d/", "readme", ""},
        {"/data/", "/data/", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    }
    // FolderOf drops the trailing slash that ExtractFilePath keeps, except for the root, and gives
    // "." for a bare name.
    EXPECT_EQ(FolderOf("/data/studies/a.qvp"), "/data/studies");
    EXPECT_EQ(FolderOf("/a.qvp"), "/");
    EXPECT_EQ(FolderOf("a.qvp"), ".");
    EXPECT_EQ(FolderOf("sub/a.qvp"), "sub");
    EXPECT_EQ(ChangeFileExt("/d/a.qvp", ".enc"), "/d/a.enc");
    // A dot in the folder is not an extension, so the new one is appended; an empty extension
    // removes the last one.
    EXPECT_EQ(ChangeFileExt("/d.x/a", ".enc"), "/d.x/a.enc");
    EXPECT_EQ(ChangeFileExt("a.b.c", ""), "a.b");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/d"), "/d/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/d/"), "/d/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");
    // The extension is compared without regard to case and must match whole; an empty extension
    // matches a name that has none.
    EXPECT_TRUE(MatchesFileExt("/d/A.QvP", ".qvp"));
    EXPECT_FALSE(MatchesFileExt("/d/a.qvpx", ".qvp"));
    EXPECT_FALSE(MatchesFileExt("/d.qvp/a", ".qvp"));
    EXPECT_TRUE(MatchesFileExt("/d/a", ""));
}

// Derived names (temporaries, lock files) are cut to the name limit, never inside a UTF-8 sequence.
TEST(Paths, CutsNamesOnlyBetweenUtf8Sequences) {
    const std::string name = "ab\xC3\xA9\xE2\x82\xAC";  // "ab", then a 2-byte and a 3-byte sequence
    struct Case {
        std::size_t length;
        std::size_t cut;
    } cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, 4}, {7, 7}, {9, 9}};
    for (const auto& c : cases) EXPECT_EQ(Utf8CutLength(name, c.length), c.cut) << c.length;
    EXPECT_GE(FileNameLimitOf("."), std::size_t{14});  // POSIX's least name limit
    // A folder that does not exist gives NAME_MAX instead of an error.
    EXPECT_EQ(FileNameLimitOf("/no/such/folder"), std::size_t{NAME_MAX});
}

// The key of shared ini documents and of lock files: every name of one file, relative or through a link, must
// give the same text, also for a file that does not exist yet.
TEST(Paths, EveryNameOfOneFileGivesOneCanonicalPath) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directory(dir.path() / "sub");
    const std::string study = dir.write("sub/study.qvp", "x");
    fs::create_directory_symlink(dir.path() / "sub", dir.path() / "link");
    fs::create_symlink(dir.path() / "sub" / "study.qvp", dir.path() / "alias.qvp");
    // The expected path is built from the canonical temporary folder, because that folder may
    // itself be reached through a link.
    const fs::path real = fs::canonical(dir.path()) / "sub";
    const std::string root = dir.path().string();
    for (const std::string& name : {study, root + "/sub/./study.qvp", root + "/sub/../sub/study.qvp",
                                    root + "//sub//study.qvp", root + "/link/study.qvp", root + "/alias.qvp"})
        EXPECT_EQ(CanonicalPathOf(name), (real / "study.qvp").string()) << name;
    // A file that does not exist yet still has its folder resolved through the link, with the name
    // appended.
    for (const std::string& name : {root + "/sub/new.qvp", root + "/link/./new.qvp"})
        EXPECT_EQ(CanonicalPathOf(name), (real / "new.qvp").string()) << name;

    const fs::path before = fs::current_path();
    fs::current_path(dir.path() / "link");
    const std::string relative = CanonicalPathOf("study.qvp");
    const std::string dotted = CanonicalPathOf("./../sub/study.qvp");
    // The working folder is put back before the checks, so later tests do not run inside the link;
    // the results were stored first.
    fs::current_path(before);
    EXPECT_EQ(relative, (real / "study.qvp").string());
    EXPECT_EQ(dotted, (real / "study.qvp").string());
}

}  // namespace
