// The second-generation monitor record of a test and the patient name it carries.
#include "QvpFixture.h"

#include <algorithm>

namespace qvptest {
namespace {

using M2Test = QvpTest;

// Builds one test whose second-generation record is stored as tagged hex; a nonzero spoil is used
// below to break the record's checksum.
std::string FileWithRecord(const M2Record& record, int spoil = 0) {
    StudyText text;
    text.Test(1, {Reading()}).Key("Merlo2Config", Tagged(RecordHex(record, spoil), 1));
    return text.str();
}

// SetM2Config stores bytes 1 to 107 as given, never stores byte 0, and writes a computed checksum
// into byte 108.
TEST_F(M2Test, RecordRoundTripsWithAFreshChecksum) {
    const std::string path = Write("m.qvp", StudyText().Test(1, {Reading()}));
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
    M2Record record{};
    // The filler pattern gives a byte 108 that differs from the computed checksum, which the last
    // assertion checks.
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7 + 3);
    ASSERT_EQ(1, lib.SetM2Config(0, 1, record.data()));

    // Reading back through the second slot also checks that the saved file passes its CRC.
    ASSERT_EQ(1, lib.OpenQVPFile(1, path.c_str())) << "saved with a valid CRC";
    M2Record back{};
    ASSERT_EQ(1, lib.GetM2Config(1, 1, back.data()));
    EXPECT_EQ(0, back[0]) << "byte 0 is never stored";
    EXPECT_TRUE(std::equal(record.begin() + 1, record.begin() + 108, back.begin() + 1));
    // The checksum is the one's complement of the sum of bytes 1 to 107, kept to its low byte by
    // the cast.
    unsigned sum = 0;
    for (std::size_t i = 1; i < 108; ++i) sum += back[i];
    EXPECT_EQ(static_cast<uint8_t>(~sum), back[108]);
    EXPECT_NE(record[108], back[108]);
}

// A test with no record fills the output with zeros, overwriting the 0xAA seed, and reports an
// empty name and ID.
TEST_F(M2Test, TestWithoutARecordGivesZeros) {
    const std::string path = Write("m.qvp", StudyText().Test(1, {Reading()}));
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
    M2Record record;
    record.fill(0xAA);
    ASSERT_EQ(1, lib.GetM2Config(0, 1, record.data()));
    EXPECT_EQ(M2Record{}, record);
    Buffer name(QVP_M2_NAME_CAP), id(QVP_M2_ID_CAP);
    ASSERT_EQ(1, lib.GetM2PatientName(0, 1, name.get(), id.get()));
    EXPECT_EQ("", name.str());
    EXPECT_EQ("", id.str());
}

TEST_F(M2Test, PatientNameFromTheRecord) {
    struct Case {
        std::string id, name, expectedId, expectedName;
    };
    // The first case fills the name and ID fields to their full length; the last checks that
    // leading and trailing spaces and tabs are trimmed.
    const Case cases[] = {
        {"123456789012", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "123456789012",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
        {"7", "Bob", "7", "Bob"},
        {"  X1 ", "  Bob Brown\t ", "X1", "Bob Brown"},
    };
    for (const Case& c : cases) {
        const std::string path = Write("m.qvp", FileWithRecord(MakeM2Record(c.id, c.name)));
        ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
        Buffer name(QVP_M2_NAME_CAP), id(QVP_M2_ID_CAP);
        ASSERT_EQ(1, lib.GetM2PatientName(0, 1, name.get(), id.get())) << c.name;
        EXPECT_EQ(c.expectedName, name.str());
        EXPECT_EQ(c.expectedId, id.str());
    }
}

// Writing the patient name from the record trims both fields; empty fields give placeholders,
// while fields of spaces only trim to empty strings.
TEST_F(M2Test, SetPatientNameFromTheRecord) {
    struct Case {
        std::string id, name, expectedId, expectedName;
    };
    const Case cases[] = {
        {"", "", "???", "Unknown patient name"},
        {"   ", "   ", "", ""},
        {" 42 ", " Bob Brown ", "42", "Bob Brown"},
    };
    for (const Case& c : cases) {
        const std::string path = Write("m.qvp", FileWithRecord(MakeM2Record(c.id, c.name)));
        ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
        ASSERT_EQ(1, lib.SetPatientNameFromM2Config(0, 1)) << c.name;
        // The result is read through the second slot, which also checks the saved CRC.
        ASSERT_EQ(1, lib.OpenQVPFile(1, path.c_str())) << "saved with a valid CRC";
        EXPECT_EQ(std::make_pair(c.expectedName, c.expectedId), PatientName(1));
    }
}

// A record with a broken checksum makes all three record calls fail, and the file is not
// rewritten.
TEST_F(M2Test, RecordWithABadChecksumFailsAndWritesNothing) {
    const std::string path = Write("m.qvp", FileWithRecord(MakeM2Record("1", "Bob"), 1));
    const std::string before = Bytes(path);
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
    Buffer name(QVP_M2_NAME_CAP), id(QVP_M2_ID_CAP);
    M2Record record{};
    EXPECT_EQ(0, lib.GetM2PatientName(0, 1, name.get(), id.get()));
    EXPECT_EQ(0, lib.GetM2Config(0, 1, record.data()));
    EXPECT_EQ(0, lib.SetPatientNameFromM2Config(0, 1));
    EXPECT_EQ(before, Bytes(path));
}

}  // namespace
}  // namespace qvptest
