// The optional failure log named by the environment.
#include "QvpFixture.h"

#include "support/Scoped.h"

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>

namespace qvptest {
namespace {

using SetupTest = QvpTest;

TEST_F(SetupTest, FailuresGoToTheLogNamedByTheEnvironment) {
    const std::string log = dir.file("qvp.log");
    const std::string bad = Write("bad.qvp", StudyText().Key("FileCRC", "12345678").Test(1, {}));
    const std::string good = Write("good.qvp", StudyText().Test(1, {}));

    const testsupport::EnvVar logName("QVP_DLL_LOG", log);
    EXPECT_EQ(1, lib.OpenQVPFile(0, good.c_str()));
    EXPECT_FALSE(Exists(log)) << "success logs nothing";
    EXPECT_EQ(QVP_OPEN_FAILED, lib.OpenQVPFile(0, bad.c_str()));
    EXPECT_EQ(0, lib.GetBP(0, 1, 5, nullptr, nullptr));  // a null record is a result, not a failure to log
    TBPRec rec{};
    // Test 1 has no readings, so with a record to fill this call fails as an index error and
    // writes the log's second line.
    EXPECT_EQ(0, lib.GetBP(0, 1, 5, &rec, nullptr));
    logName.Set(std::nullopt);
    // With the variable removed, this failure writes nothing, which the two-line count below
    // depends on.
    EXPECT_EQ(QVP_OPEN_FAILED, lib.OpenQVPFile(0, bad.c_str()));

    const std::string text = Bytes(log);
    EXPECT_NE(std::string::npos, text.find(" OpenQVPFile: CRC Error: 12345678 ")) << text;
    EXPECT_NE(std::string::npos, text.find(" GetBP: Index error\r\n")) << text;
    EXPECT_EQ(2, std::count(text.begin(), text.end(), '\n')) << text;
    struct stat st {};
    ASSERT_EQ(0, ::stat(log.c_str(), &st));
    // The mask 077 covers the group and other permission bits, and all of them must be clear.
    EXPECT_EQ(0u, st.st_mode & 077) << "only the owner reads the log";
}

}  // namespace
}  // namespace qvptest
