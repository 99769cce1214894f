// The users-file watch's decisions on a real folder: each look compares the snapshot of the one name with the
// folder as it is, so what counts is the end state of a change, never how many signals it made.
#include "platform/FolderWatch.h"

#include "support/RunEvents.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using quelvin::FolderWatch;

namespace {

using testsupport::RunEventsUntil;

// The one name every watch here follows; the capitalised name and the ".tmp" save below are judged
// against it.
const char* const kName = "_dedov.txt";

// The statics outlive the application object, which keeps referring to argc and argv; the object
// is made only once per process.
void EnsureCoreApp() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

// Truncates on each write, so an empty string still creates, or empties, the file.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The watcher needs the application object before it is made.
struct CoreAppFirst {
    CoreAppFirst() { EnsureCoreApp(); }
};

// A watch on a fresh folder that records each look: "unchanged", or the change it reported.
class FolderWatchTest : public ::testing::Test, private CoreAppFirst {
protected:
    // Base classes are built before members, so the application object exists before the watch is
    // made; the signals are connected before any Start, and other.txt gives the quiet cases a
    // second file to rename.
    FolderWatchTest() {
        QObject::connect(&watch, &FolderWatch::Changed, [this](FolderWatch::Change change) {
            looks.push_back(change == FolderWatch::Change::Created   ? "created"
                            : change == FolderWatch::Change::Deleted ? "deleted"
                                                                     : "renamed");
        });
        QObject::connect(&watch, &FolderWatch::Unchanged, [this] { looks.push_back("unchanged"); });
        WriteFile(File("other.txt"), "other");
    }

    // Each call starts the same fixture watch again, which a reported change has stopped.
    void StartWatch() { ASSERT_TRUE(watch.Start(dir.path().string(), kName)); }

    // Only reported changes count; how many "unchanged" looks came between them does not.
    std::vector<std::string> Changes() const {
        std::vector<std::string> changes;
        for (const std::string& look : looks)
            if (look != "unchanged") changes.push_back(look);
        return changes;
    }

    // A missing change shows up in the checks that follow.
    void RunUntilChange() {
        RunEventsUntil([this] { return !Changes().empty(); });
    }

    // A file created after whatever the test did makes the watch look at the folder once more, even after a
    // change that the folder's watcher does not signal (a write in place); runs until that look.
    void LookOnceMore() {
        // The counter gives each probe file a new name (look-1, look-2, …), so every probe is a
        // creation the folder's watcher signals.
        const std::size_t before = looks.size();
        WriteFile(File("look-" + std::to_string(++lookFiles_)), "");
        RunEventsUntil([&] { return looks.size() > before; });
        ASSERT_GT(looks.size(), before) << "the watch never looked";
    }

    fs::path File(const std::string& name) const { return dir.path() / name; }

    testsupport::TempDir dir;
    FolderWatch watch;
    std::vector<std::string> looks;

private:
    int lookFiles_ = 0;
};

struct ChangeCase {
    const char* Name;
    bool FileAtStart;
    std::function<void(const fs::path& folder)> Act;
    const char* Expected;
};

// Each case uses its own folder and its own watch, so nothing is left over from the case before.
TEST_F(FolderWatchTest, EachChangeOfTheNameIsReportedOnceAndStopsTheWatch) {
    const ChangeCase cases[] = {
        {"renamed within the folder", true,
         [](const fs::path& d) { fs::rename(d / kName, d / "_dedov.bak"); }, "renamed"},
        {"deleted", true, [](const fs::path& d) { fs::remove(d / kName); }, "deleted"},
        {"moved out of the folder", true,
         [](const fs::path& d) {
             fs::create_directory(d / "away");
             fs::rename(d / kName, d / "away" / kName);
         },
         "deleted"},
        {"another file renamed onto it", true,
         [](const fs::path& d) {
             // Renaming onto the existing name replaces it, which counts as "renamed", not
             // "deleted".
             WriteFile(d / "new.tmp", "someone else's users");
             fs::rename(d / "new.tmp", d / kName);
         },
         "renamed"},
        {"created", false, [](const fs::path& d) { WriteFile(d / kName, "users"); }, "created"},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::TempDir folder;
        if (c.FileAtStart) WriteFile(folder.path() / kName, "users");
        FolderWatch one;
        std::vector<FolderWatch::Change> seen;
        QObject::connect(&one, &FolderWatch::Changed, [&](FolderWatch::Change change) {
            seen.push_back(change);
            // The watch must already be off when the handler runs.
            EXPECT_FALSE(one.Active()) << "stopped before it reports";
        });
        ASSERT_TRUE(one.Start(folder.path().string(), kName));
        c.Act(folder.path());
        RunEventsUntil([&] { return !seen.empty(); });
        // Exactly one report: a watch stops on its first change.
        ASSERT_EQ(1u, seen.size());
        const char* got = seen[0] == FolderWatch::Change::Created   ? "created"
                          : seen[0] == FolderWatch::Change::Deleted ? "deleted"
                                                                    : "renamed";
        EXPECT_STREQ(c.Expected, got);
        EXPECT_FALSE(one.Active());
    }
}

struct QuietCase {
    const char* Name;
    std::function<void(const fs::path& folder, FolderWatch& watch)> Act;
};

// None of these is a change of the name; the watch stays on and still sees the deletion that follows.
TEST_F(FolderWatchTest, OtherFilesContentAndTheProgramsOwnSaveReportNothing) {
    const QuietCase cases[] = {
        {"another file renamed",
         [](const fs::path& d, FolderWatch&) { fs::rename(d / "other.txt", d / "o2"); }},
        {"another file created and deleted",
         [](const fs::path& d, FolderWatch&) {
             WriteFile(d / "x.tmp", "x");
             fs::remove(d / "x.tmp");
         }},
        {"the name in capitals created",
         [](const fs::path& d, FolderWatch&) { WriteFile(d / "_DEDOV.TXT", "x"); }},
        {"the content written in place",
         [](const fs::path& d, FolderWatch&) { WriteFile(d / kName, "more"); }},
        {"the program's own save, expected",
         [](const fs::path& d, FolderWatch& w) {
             WriteFile(d / "_dedov.txt.tmp", "saved users");
             fs::rename(d / "_dedov.txt.tmp", d / kName);
             // Expect comes after the rename but before the event loop runs, so the look that sees
             // the replaced file is still covered by it.
             w.Expect();
         }},
    };
    for (const QuietCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case rewrites the file, since the deletion at the end of the previous case removed
        // it.
        looks.clear();
        WriteFile(File(kName), "users");
        StartWatch();
        c.Act(dir.path(), watch);
        // Needed because a write in place is not signalled; without this look, the empty Changes()
        // would prove nothing.
        LookOnceMore();
        EXPECT_TRUE(Changes().empty());
        EXPECT_TRUE(watch.Active());

        // The deletion after each quiet case shows the watch stayed on.
        fs::remove(File(kName));
        RunUntilChange();
        EXPECT_EQ(std::vector<std::string>{"deleted"}, Changes());
    }
}

// The same save as the last quiet case, but without Expect, is reported as a rename.
TEST_F(FolderWatchTest, ASaveNotExpectedIsARename) {
    WriteFile(File(kName), "users");
    StartWatch();
    WriteFile(File("_dedov.txt.tmp"), "saved users");
    fs::rename(File("_dedov.txt.tmp"), File(kName));
    RunUntilChange();
    EXPECT_EQ(std::vector<std::string>{"renamed"}, Changes());
}

TEST_F(FolderWatchTest, AStoppedWatchExpectsNothingAndAMissingFolderCannotBeWatched) {
    WriteFile(File(kName), "users");
    StartWatch();
    watch.Stop();
    EXPECT_FALSE(watch.Active());
    // Expect on a stopped watch does not turn it on again.
    watch.Expect();
    EXPECT_FALSE(watch.Active());
    EXPECT_FALSE(watch.Start((dir.path() / "missing").string(), kName));
    EXPECT_FALSE(watch.Active());
}

}  // namespace
