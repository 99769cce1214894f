// qvp-users-file as a program: create writes a users file that loads with one administrator and refuses to
// replace one; show prints names and levels but no password field.
#include "clinic/users/PasswordFile.h"
#include "core/crypto/BuiltInKeys.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
};

// Runs the tool with stderr merged into stdout and gathers all its output. status stays -1 if the
// pipe cannot open or the tool did not exit normally.
ToolRun Tool(const std::string& arguments) {
    ToolRun run;
    FILE* pipe = ::popen((std::string(QVP_USERS_FILE_EXE) + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(UsersFileTool, CreatesOnceAndShowsNoPasswordField) {
    using namespace quelvin;
    testsupport::TempDir dir;
    const std::string path = dir.file("_dedov.txt");
    // The administrator name is passed in UTF-8.
    ASSERT_EQ(Tool("create '" + path + "' --admin 'Dr \xC3\x84rztin' --protection 1 --minutes 30").status, 0);

    PasswordFile file(path, 1000);
    ASSERT_TRUE(file.Load());
    EXPECT_TRUE(file.PasswordsInUse);
    EXPECT_EQ(file.AutoLogoffMinutes, 30);
    EXPECT_EQ(file.CountUsers(LoginLevel::Any), 1);
    // The name is found in its single-byte, upper-cased form with the default password, at
    // administrator level.
    EXPECT_EQ(file.Verify("DR \xC4RZTIN", DefaultUserPassword()), LoginLevel::Administrator);
    EXPECT_FALSE(file.NeedsRehash("dr \xE4rztin")) << "hashed at the program's count";

    const std::string bytes = testsupport::readBytes(path);
    // A second create on the same path fails and leaves every byte as it was.
    EXPECT_NE(Tool("create '" + path + "' --admin other").status, 0);
    EXPECT_EQ(testsupport::readBytes(path), bytes);

    const ToolRun shown = Tool("show '" + path + "'");
    EXPECT_EQ(shown.status, 0);
    // show prints the name back in UTF-8, separated from its level by a tab.
    EXPECT_EQ(shown.out, "protection 1\nminutes 30\nuser Dr \xC3\x84rztin\tadministrator\n");
    EXPECT_EQ(shown.out.find("$pbkdf2"), std::string::npos);

    // The defaults: protection off, auto-logoff off at 5 minutes.
    const std::string second = dir.file("second.txt");
    ASSERT_EQ(Tool("create '" + second + "' --admin admin").status, 0);
    PasswordFile off(second, 1000);
    ASSERT_TRUE(off.Load());
    EXPECT_FALSE(off.PasswordsInUse);
    // Auto-logoff that is off keeps its minutes negated, so 5 minutes off reads -5.
    EXPECT_EQ(off.AutoLogoffMinutes, -5);
}

}  // namespace
