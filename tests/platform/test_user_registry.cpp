// The user's registry: key paths to groups of one settings file in the user's configuration folder.
#include "platform/UserRegistry.h"

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using quelvin::TUserRegistry;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// (Qt keeps the first configuration folder it finds for the whole process: this test makes the file.) What
// the registry holds, a patient's height and sex among it, is the user's alone: under the usual umask the
// folder and file Qt would make 0755 and 0644 are 0700 and 0600, and the file stays so at every save.
TEST(UserRegistry, KeysAreGroupsOfOneFileInTheConfigurationFolder) {
    testsupport::TempDir dir;
    testsupport::EnvVar config("XDG_CONFIG_HOME", dir.path().string());
    const mode_t previousMask = ::umask(022);
    {
        TUserRegistry registry;
        EXPECT_EQ(dir.file("Quelvin/Quelvin Pro.ini"), registry.FileName().toStdString());
        EXPECT_FALSE(registry.OpenKey("Software\\Quelvin\\Settings", false));
        EXPECT_EQ("fallback", registry.ReadString("Name", "fallback"));
        ASSERT_TRUE(registry.OpenKey("\\Software\\Quelvin\\Settings\\", true));
        registry.WriteString("Name", "Caf\xe9");  // Windows-1252 bytes
        registry.WriteInteger("Count", -7);
        registry.Flush();
    }
    EXPECT_EQ(ModeOf(dir.file("Quelvin")), 0700u);
    EXPECT_EQ(ModeOf(dir.file("Quelvin/Quelvin Pro.ini")), 0600u);
    {
        TUserRegistry registry;
        ASSERT_TRUE(registry.OpenKey("Software/Quelvin/Settings", true));
        registry.WriteInteger("Saved", 2);
        registry.Flush();
    }
    ::umask(previousMask);
    EXPECT_EQ(ModeOf(dir.file("Quelvin/Quelvin Pro.ini")), 0600u) << "after a save of an existing file";
    TUserRegistry registry;
    EXPECT_TRUE(registry.KeyExists("Software/Quelvin"));
    ASSERT_TRUE(registry.OpenKey("Software/Quelvin/Settings", false));
    EXPECT_EQ("Caf\xe9", registry.ReadString("Name"));
    EXPECT_EQ(-7, registry.ReadInteger("Count"));
    EXPECT_EQ(3, registry.ReadInteger("Missing", 3));
    registry.DeleteValue("Name");
    EXPECT_FALSE(registry.ValueExists("Name"));
    EXPECT_EQ("Software/Quelvin/Settings",
              TUserRegistry::GroupOf("\\Software\\\\Quelvin/Settings\\").toStdString());
}
