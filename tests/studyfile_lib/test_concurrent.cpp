// Two programs that write one study file through the library at the same time: every commit re-reads and
// replaces the file under the file's own lock, so neither loses the other's records and the file's CRC holds.
#include "QvpFixture.h"

#include "support/Scoped.h"
#include "support/StartTogether.h"

#include <cstdio>

#include <sys/wait.h>

namespace qvptest {
namespace {

using ConcurrentTest = QvpTest;

constexpr uint16_t kTestsPerWriter = 500;

// The record a writer stores for a test: the writer and the test number in bytes the checksum does not cover
// alone.
M2Record RecordFor(int writer, uint16_t test) {
    M2Record record{};
    record[1] = static_cast<uint8_t>(writer + 1);
    record[2] = static_cast<uint8_t>(test & 0xFF);
    record[3] = static_cast<uint8_t>(test >> 8);
    return record;
}

TEST_F(ConcurrentTest, TwoProcessesKeepEachOthersRecords) {
    const testsupport::TempDir memory(testsupport::MemoryTempBase());
    const std::string path = memory.write("shared.qvp", StudyText().Test(1, {Reading()}).str());
    // A writer whose export fails says why in the library's failure log.
    const testsupport::EnvVar failureLog("QVP_DLL_LOG", memory.file("failures.log"));
    const auto statuses = testsupport::RunStartedTogether(2, [&](int writer) {
        if (lib.OpenQVPFile(0, path.c_str()) == QVP_OPEN_FAILED) return 2;
        // Writer 0 takes the odd tests, writer 1 the even ones.
        for (uint16_t k = 0; k < kTestsPerWriter; ++k) {
            const auto test = static_cast<uint16_t>(2 * k + 1 + writer);
            if (lib.SetM2Config(0, test, RecordFor(writer, test).data()) != 1) return 3;
        }
        return 0;
    });
    for (const int status : statuses)
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << status << "\n"
            << testsupport::readBytes(memory.file("failures.log"));

    ASSERT_EQ(1, lib.OpenQVPFile(1, path.c_str())) << "the last commit's CRC covers everything both wrote";
    int lost = 0;
    for (int writer = 0; writer < 2; ++writer) {
        for (uint16_t k = 0; k < kTestsPerWriter; ++k) {
            const auto test = static_cast<uint16_t>(2 * k + 1 + writer);
            M2Record back{};
            ASSERT_EQ(1, lib.GetM2Config(1, test, back.data()));
            const M2Record expected = RecordFor(writer, test);
            if (!std::equal(expected.begin() + 1, expected.begin() + 4, back.begin() + 1)) ++lost;
        }
    }
    EXPECT_EQ(lost, 0);
    std::printf("%d of %d records lost\n", lost, 2 * kTestsPerWriter);
}

}  // namespace
}  // namespace qvptest
