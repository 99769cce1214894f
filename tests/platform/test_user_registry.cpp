// The user's registry: key paths to groups of one settings file in the user's configuration folder.
#include "platform/UserRegistry.h"

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using quelvin::TUserRegistry;

TEST(UserRegistry, KeysAreGroupsOfOneFileInTheConfigurationFolder) {
    testsupport::TempDir dir;
    testsupport::EnvVar config("XDG_CONFIG_HOME", dir.path().string());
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
    EXPECT_TRUE(std::filesystem::exists(dir.file("Quelvin/Quelvin Pro.ini")));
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
