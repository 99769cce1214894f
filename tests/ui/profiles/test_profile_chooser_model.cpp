// The profile chooser's rules without widgets, on settings files written here.
#include "ui/profiles/ProfileChooserModel.h"

#include "core/settings/ConfigFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quelvin;
using Names = std::vector<std::string>;

// Each test gets its own settings file in a fresh temporary directory. The model holds `config` by
// reference, and `model` is declared after `config`, so it is built after it and destroyed before
// it.
class ProfileChooserModelTest : public ::testing::Test {
protected:
    void Open(const std::string& body, const std::string& current) {
        // The [Defaults] section remembers `current` as the previous profile, and `body` follows
        // it with CRLF line endings. This is the line that `Previous()` reads back and that the
        // tests search the raw file for.
        dir.write("quelcfg32.ini", "[Defaults]\r\nPrevious Config=" + current + "\r\n" + body);
        config.Open(dir.file("quelcfg32.ini"));
        // Selecting after `Open` makes `CurrentConfig()` agree with the remembered profile before
        // the model sees the file.
        config.SelectConfig(current);
        model.SetBlankName("New profile");
        // The hook records the profile current at the moment it runs. So `setups` shows that
        // first-run setup happens after a new name has already become current.
        model.SetFirstRunSetup([this] { setups.push_back(config.CurrentConfig()); });
    }
    // The three profiles of a clinic, "Ward 3" current.
    void OpenClinic() {
        Open("[Config Default]\r\nDevice=3\r\n[Config Ward 3]\r\nDevice=3\r\n[Config Clinic]\r\nDevice=4\r\n",
             "Ward 3");
    }
    std::string Previous() { return config.GetPreviousConfig(); }
    std::string File() const { return testsupport::readBytes(dir.file("quelcfg32.ini")); }

    testsupport::TempDir dir;
    TConfigFile config;
    ProfileChooserModel model{config};
    Names setups;  // the profile current at each first-run setup
};

TEST_F(ProfileChooserModelTest, ListsInFileOrderAndSelectsTheCurrentProfile) {
    OpenClinic();
    // 1 is the position of "Ward 3" in file order (Default, Ward 3, Clinic).
    EXPECT_EQ(model.LoadNames(), 1);
    EXPECT_EQ(model.Names(), (Names{"Default", "Ward 3", "Clinic"}));
    EXPECT_EQ(model.LastUsed(), "Ward 3");
}

TEST_F(ProfileChooserModelTest, NewNamesFollowTheNameRule) {
    OpenClinic();
    model.LoadNames();
    struct Case {
        const char* typed;
        const char* name;
    };
    // The cases run in order on one list, each appending a new item, so earlier names count as
    // taken. "  " trims to empty and gets the blank name. The next empty entry finds "New profile"
    // taken and becomes "New profile 1". "ward 3" clashes with "Ward 3" regardless of case and
    // gets " 1".
    const Case cases[] = {
        {"  ", "New profile"},   // blank: the blank name
        {"", "New profile 1"},   // taken: numbered
        {"ward 3", "ward 3 1"},  // another item has it in other letter case
        {"  Night  ", "Night"},  // trimmed
        {"a]b=c", "abc"},        // what would break the section header goes
    };
    for (const Case& c : cases) {
        const int index = model.NewItem();
        EXPECT_EQ(model.EditIndex(), index);
        EXPECT_EQ(model.EditDone(index, c.typed), c.name);
        EXPECT_EQ(model.EditIndex(), -1);
        EXPECT_EQ(config.CurrentConfig(), c.name);
        EXPECT_EQ(Previous(), c.name);
        EXPECT_TRUE(IsValidProfileName(c.name));
    }
    // Setup runs exactly once per new item and never for a rename or a selection.
    EXPECT_EQ(setups, (Names{"New profile", "New profile 1", "ward 3 1", "Night", "abc"}));
}

TEST_F(ProfileChooserModelTest, RenamingSwitchesToTheNewNameAndKeepsTheOld) {
    OpenClinic();
    model.LoadNames();
    EXPECT_EQ(model.EditDone(2, "Clinic East"), "Clinic East");
    EXPECT_EQ(config.CurrentConfig(), "Clinic East");
    // A rename writes a new section and leaves the old one in the file.
    EXPECT_NE(File().find("[Config Clinic]"), std::string::npos);
    // The item's own current name does not count as taken, so no " 1" suffix is added.
    EXPECT_EQ(model.EditDone(2, "Clinic East"), "Clinic East") << "an item may keep its own name";
}

TEST_F(ProfileChooserModelTest, ClickingThroughLeavesTheLastCurrentAndRemembered) {
    OpenClinic();
    model.LoadNames();
    // Each selection makes that profile current and remembered, so only the last one (index 2) is
    // left.
    for (int i : {2, 0, 2}) model.ItemSelected(i);
    EXPECT_EQ(config.CurrentConfig(), "Clinic");
    EXPECT_EQ(Previous(), "Clinic");
    EXPECT_TRUE(setups.empty());
}

TEST_F(ProfileChooserModelTest, TheNewItemNeverMakesTheNamelessProfileCurrent) {
    OpenClinic();
    model.LoadNames();
    const int index = model.NewItem();
    // Selecting the still-unnamed item leaves "Ward 3" current and writes no empty Previous
    // Config.
    model.ItemSelected(index);
    EXPECT_EQ(config.CurrentConfig(), "Ward 3");
    EXPECT_EQ(File().find("Previous Config=\r\n"), std::string::npos);
    // The edit abandoned: the item's own (empty) text goes through the rule.
    EXPECT_EQ(model.EditDone(index, ""), "New profile");
    EXPECT_EQ(Previous(), "New profile");
    EXPECT_EQ(File().find("Previous Config=\r\n"), std::string::npos);
    // Named now, the item is an ordinary one.
    model.ItemSelected(0);
    model.ItemSelected(index);
    EXPECT_EQ(config.CurrentConfig(), "New profile");
}

TEST_F(ProfileChooserModelTest, DeletingSelectsTheItemBeforeAndTheLastLeavesNoProfile) {
    OpenClinic();
    model.LoadNames();
    // `Delete` returns the index now selected: the item before the deleted one, or 0 if the first
    // was deleted. It returns -1 once the list is empty.
    EXPECT_EQ(model.Delete(1), 0);  // "Ward 3", the current one
    EXPECT_EQ(model.Names(), (Names{"Default", "Clinic"}));
    EXPECT_EQ(config.CurrentConfig(), "Default");
    EXPECT_EQ(Previous(), "Default");
    EXPECT_EQ(File().find("[Config Ward 3]"), std::string::npos);
    EXPECT_EQ(model.Delete(0), 0);  // the first: the new first
    EXPECT_EQ(config.CurrentConfig(), "Clinic");
    EXPECT_EQ(model.Delete(0), -1);
    EXPECT_TRUE(model.Names().empty());
    // With no profiles left there is no current profile, so the name is empty.
    EXPECT_EQ(config.CurrentConfig(), "");
    EXPECT_EQ(model.Delete(0), -1) << "no item: nothing";
}

}  // namespace
