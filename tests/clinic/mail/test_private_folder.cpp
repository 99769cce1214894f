// The folder of one sending: made under the system's temporary folder, readable by its owner only, and gone
// with everything in it when the sending ends; no folder where none can be made.
#include "clinic/mail/PrivateFolder.h"

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

using quelvin::PrivateFolder;

namespace {

TEST(PrivateFolder, OwnerOnlyUnderTheTemporaryFolderAndGoneWithItsContent) {
    testsupport::TempDir temp;
    testsupport::EnvVar tmpdir("TMPDIR", temp.path().string());
    std::string path;
    {
        PrivateFolder folder("quelvin-mail-");
        path = folder.Path();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(std::filesystem::path(path).parent_path(), temp.path());
        EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("quelvin-mail-", 0), 0u);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        std::filesystem::create_directory(path + "/copies");
        std::ofstream(path + "/copies/study.qvx") << "encrypted";
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PrivateFolder, NoFolderWhereNoneCanBeMade) {
    testsupport::TempDir temp;
    testsupport::EnvVar tmpdir("TMPDIR", (temp.path() / "missing").string());
    PrivateFolder folder("quelvin-mail-");
    EXPECT_TRUE(folder.Path().empty());
}

}  // namespace
