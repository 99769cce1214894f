// The login's steps without windows: scripted prompt and change-password answers, every box recorded.
#include "ui/login/LoginLoop.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using quelvin::LoginLevel;

// One answer of the login prompt.
struct PromptAnswer {
    // The level the scripted prompt returns. MustChange and Name are written back through the
    // prompt's reference arguments, and Name defaults to "anna" so most rows need give only a
    // level.
    LoginLevel Level;
    bool MustChange = false;
    std::string Name = "anna";
};

// Plays the prompt and the change page from scripts and records what the user sees, in order.
struct Script {
    // Both queues are consumed front first, one answer per call, and the tests require both empty
    // at the end: an answer left over means the loop asked fewer times than its row expects.
    std::deque<PromptAnswer> Prompts;
    std::deque<int> Changes;
    // Holds "prompt V/H" for each prompt, "change <name>" for each change page and the decimal
    // text number of each box, in the order the loop showed them.
    std::vector<std::string> Seen;

    // The lambdas capture this, so the returned dialogs must not outlive the Script; each test
    // builds, uses and drops them within one iteration.
    quelvin::LoginDialogs Dialogs() {
        quelvin::LoginDialogs dialogs;
        dialogs.Prompt = [this](std::string& name, bool& mustChange, int vertical, int horizontal) {
            Seen.push_back("prompt " + std::to_string(vertical) + "/" + std::to_string(horizontal));
            // An exhausted prompt script answers None, like a cancelled prompt, and leaves name
            // and mustChange as they were.
            if (Prompts.empty()) return LoginLevel::None;
            const PromptAnswer answer = Prompts.front();
            Prompts.pop_front();
            name = answer.Name;
            mustChange = answer.MustChange;
            return answer.Level;
        };
        dialogs.ChangePassword = [this](const std::string& name) {
            Seen.push_back("change " + name);
            // An exhausted change script answers 2, the result the cases use for a cancelled
            // change page.
            if (Changes.empty()) return 2;
            const int result = Changes.front();
            Changes.pop_front();
            return result;
        };
        dialogs.Box = [this](int text) { Seen.push_back(std::to_string(text)); };
        return dialogs;
    }
};

// One row of the branch table: the scripted answers, the level and user name LoginLoop must
// return, and the full sequence of what the user sees.
struct LoginCase {
    const char* Name;
    std::vector<PromptAnswer> Prompts;
    std::vector<int> Changes;
    LoginLevel Level;
    std::string UserName;
    std::vector<std::string> Seen;
};

// Short aliases keep each row of the case table on a line or two.
constexpr LoginLevel kWrong = LoginLevel::WrongPassword;
constexpr LoginLevel kUnknown = LoginLevel::UnknownUser;
constexpr LoginLevel kUser = LoginLevel::User;
constexpr LoginLevel kAdmin = LoginLevel::Administrator;
constexpr LoginLevel kNone = LoginLevel::None;

TEST(LoginLoop, EveryBranch) {
    // Every prompt is shown with vertical 35 and horizontal 0, the position passed to LoginLoop
    // below.
    const std::string p = "prompt 35/0";
    // Wrong password and unknown user count alike: each is followed by box 426, and after the
    // fifth failure box 427 ends the loop with None and an empty name. A forced change shows 423
    // before the change page, 424 after a refusal and 425 once changed; cancelling it gives None.
    const std::vector<LoginCase> cases = {
        {"five wrong",
         {{kWrong}, {kUnknown}, {kWrong}, {kWrong}, {kUnknown}},
         {},
         kNone,
         "",
         {p, "426", p, "426", p, "426", p, "426", p, "426", "427"}},
        {"cancel", {{kNone}}, {}, kNone, "", {p}},
        {"cancel after a wrong one", {{kWrong}, {kNone}}, {}, kNone, "", {p, "426", p}},
        {"fifth attempt right",
         {{kWrong}, {kWrong}, {kWrong}, {kUnknown}, {kAdmin, false, "admin"}},
         {},
         kAdmin,
         "admin",
         {p, "426", p, "426", p, "426", p, "426", p}},
        {"user", {{kUser}}, {}, kUser, "anna", {p}},
        {"must change, changed",
         {{kAdmin, true, "admin"}},
         {1},
         kAdmin,
         "admin",
         {p, "423", "change admin", "425"}},
        {"must change, refused then changed",
         {{kUser, true}},
         {7, 1},
         kUser,
         "anna",
         {p, "423", "change anna", "424", "change anna", "425"}},
        {"must change, cancelled", {{kUser, true}}, {2}, kNone, "", {p, "423", "change anna"}},
        {"must change, refused then cancelled",
         {{kUser, true}},
         {7, 2},
         kNone,
         "",
         {p, "423", "change anna", "424", "change anna"}},
    };
    // Each case gets a fresh Script, so Seen and the queues start empty.
    for (const LoginCase& c : cases) {
        Script script;
        script.Prompts.assign(c.Prompts.begin(), c.Prompts.end());
        script.Changes.assign(c.Changes.begin(), c.Changes.end());
        const quelvin::LoginResult result = quelvin::LoginLoop(script.Dialogs(), 35, 0);
        EXPECT_EQ(result.Level, c.Level) << c.Name;
        EXPECT_EQ(result.UserName, c.UserName) << c.Name;
        EXPECT_EQ(script.Seen, c.Seen) << c.Name;
        EXPECT_TRUE(script.Prompts.empty() && script.Changes.empty()) << c.Name << ": answers left over";
    }
}

// The change-password command's loop: no first text, text 424 before each showing after a refusal.
TEST(LoginLoop, ChangePasswordUntilChangedOrCancelled) {
    // Changes are the scripted page answers, Result what ChangePasswordLoop must return.
    struct Case {
        std::vector<int> Changes;
        int Result;
        std::vector<std::string> Seen;
    };
    // Answer 1 ends with box 425 and result 1, answer 2 ends silently with result 2, and any other
    // answer (7 here) shows box 424 and the page again.
    const std::vector<Case> cases = {
        {{1}, 1, {"change admin", "425"}},
        {{7, 7, 1}, 1, {"change admin", "424", "change admin", "424", "change admin", "425"}},
        {{2}, 2, {"change admin"}},
        {{7, 2}, 2, {"change admin", "424", "change admin"}},
    };
    for (const Case& c : cases) {
        Script script;
        script.Changes.assign(c.Changes.begin(), c.Changes.end());
        EXPECT_EQ(quelvin::ChangePasswordLoop(script.Dialogs(), "admin", 0), c.Result);
        EXPECT_EQ(script.Seen, c.Seen);
    }
}

}  // namespace
