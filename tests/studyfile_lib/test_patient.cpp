// The patient record, the thresholds and the notes of a test.
#include "QvpFixture.h"

#include <functional>

namespace qvptest {
namespace {

using PatientTest = QvpTest;

// An empty crc writes no FileCRC key; any other value is stored as given.
StudyText PatientFile(std::string_view signature = "Format 1", std::string_view crc = "") {
    StudyText text(signature);
    if (!crc.empty()) text.Key("FileCRC", crc);
    text.Section("PATIENT DATA").Key("Name", "Ann Lee").Key("ID", "A-1").Key("Phone", "555");
    text.Test(1, {Reading()});
    return text;
}

// SetPatientName trims both values, writes them encrypted and re-encrypts the rest of the record
// before saving with a new CRC.
TEST_F(PatientTest, NameRoundTripsTrimmedAndEncrypted) {
    const std::string path = Write("p.qvp", PatientFile());
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
    ASSERT_EQ(1, lib.SetPatientName(0, " \tZoe Quarrington  ", "  QX-991 "));
    EXPECT_EQ(std::make_pair(std::string("Zoe Quarrington"), std::string("QX-991")), PatientName(0));

    const std::string bytes = Bytes(path);
    EXPECT_EQ(std::string::npos, bytes.find("Quarrington"));
    EXPECT_EQ(std::string::npos, bytes.find("QX-991"));
    EXPECT_EQ(std::string::npos, bytes.find("Ann Lee")) << "the record is written back encrypted";
    // The saved file carries a CRC that holds: it reopens.
    EXPECT_NE(std::string::npos, bytes.find("FileCRC="));
    ASSERT_EQ(1, lib.OpenQVPFile(1, path.c_str()));
    EXPECT_EQ("Zoe Quarrington", PatientName(1).first);
}

// A null name or ID leaves that stored field unchanged while the other is replaced.
TEST_F(PatientTest, NullPointerKeepsTheStoredValue) {
    const std::string path = Write("p.qvp", PatientFile());
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
    ASSERT_EQ(1, lib.SetPatientName(0, "New Name", nullptr));
    EXPECT_EQ(std::make_pair(std::string("New Name"), std::string("A-1")), PatientName(0));
    ASSERT_EQ(1, lib.SetPatientName(0, nullptr, "B-2"));
    EXPECT_EQ(std::make_pair(std::string("New Name"), std::string("B-2")), PatientName(0));
}

// Writing the patient record stamps Format 1 on a file without a signature, and keeps Format 2
// where it is already present.
TEST_F(PatientTest, StampsFormat1AndKeepsFormat2) {
    const std::string unsigned_ = Write("u.qvp", PatientFile(""));
    const std::string signed2 = Write("s.qvp", PatientFile("Format 2"));
    ASSERT_EQ(1, lib.OpenQVPFile(0, unsigned_.c_str()));
    ASSERT_EQ(1, lib.OpenQVPFile(1, signed2.c_str()));
    ASSERT_EQ(1, lib.SetPatientName(0, "A", "1"));
    ASSERT_EQ(1, lib.SetPatientName(1, "B", "2"));
    EXPECT_NE(std::string::npos, Bytes(unsigned_).find("Signature=Format 1\r\n"));
    EXPECT_NE(std::string::npos, Bytes(signed2).find("Signature=Format 2\r\n"));
    EXPECT_EQ(std::string::npos, Bytes(signed2).find("Format 1"));
}

// The saved CRC covers the file text: changing one digit after the save makes the next open fail.
TEST_F(PatientTest, SavedFileFailsItsCrcAfterAnEdit) {
    const std::string path = Write("p.qvp", PatientFile());
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
    ASSERT_EQ(1, lib.SetPatientName(0, "Ann Lee", "A-1"));
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));

    std::string bytes = Bytes(path);
    const std::size_t at = bytes.find("Count=1[0001]");
    ASSERT_NE(std::string::npos, at);
    // "Count=" is six bytes, so at + 6 is the digit 1 of the count, which becomes 2.
    bytes[at + 6] = '2';
    Write("p.qvp", bytes);
    EXPECT_EQ(QVP_OPEN_FAILED, lib.OpenQVPFile(0, path.c_str()));
}

// A slot whose open failed its CRC check still writes, and the save stores a new CRC, so the next
// open succeeds.
TEST_F(PatientTest, SlotThatFailedItsCrcStillWritesAndCertifiesTheFileAgain) {
    const std::string path = Write("p.qvp", PatientFile("Format 1", "0badf00d"));
    ASSERT_EQ(QVP_OPEN_FAILED, lib.OpenQVPFile(0, path.c_str()));
    ASSERT_EQ(1, lib.SetPatientName(0, "Ann Lee", nullptr));
    EXPECT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
}

// The address lines are joined with CR LF and the trailing empty lines are dropped; each other
// field is trimmed of spaces and tabs.
TEST_F(PatientTest, DemographicsJoinTheAddressAndTrimTheRest) {
    StudyText text;
    text.Section("PATIENT DATA")
        .Key("Phone", " 555 0100 ")
        .Key("Race", "\tr\t")
        .Key("Gender", "F")
        .Key("Birthday", "01/02/1950")
        .Key("Height", " 170")
        .Key("Weight", "60 ")
        .List("Addr", {"1 Main St", "Apt 2", "Springfield", "", "", "", "", "", "", ""});
    const std::string path = Write("p.qvp", text);
    // The open returns 0 because the file has no test section, yet the patient data is read.
    ASSERT_EQ(0, lib.OpenQVPFile(0, path.c_str()));

    Buffer address(QVP_ADDRESS_CAP), phone(QVP_TEXT_CAP), race(QVP_TEXT_CAP), gender(QVP_TEXT_CAP),
        birthday(QVP_TEXT_CAP), height(QVP_TEXT_CAP), weight(QVP_TEXT_CAP);
    ASSERT_EQ(1, lib.GetPatientDemographics(0, address.get(), phone.get(), race.get(), gender.get(),
                                            birthday.get(), height.get(), weight.get()));
    EXPECT_EQ("1 Main St\r\nApt 2\r\nSpringfield", address.str());
    EXPECT_EQ("555 0100", phone.str());
    EXPECT_EQ("r", race.str());
    EXPECT_EQ("F", gender.str());
    EXPECT_EQ("01/02/1950", birthday.str());
    EXPECT_EQ("170", height.str());
    EXPECT_EQ("60", weight.str());

    // Null outputs are skipped; the others are still filled.
    Buffer only(QVP_TEXT_CAP);
    EXPECT_EQ(
        1, lib.GetPatientDemographics(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, only.get()));
    EXPECT_EQ("60", only.str());
}

// Thresholds come back as signed 16-bit values, down to -32768.
TEST_F(PatientTest, NegativeThresholdsStaySigned) {
    StudyText text;
    text.Section("PATIENT DATA")
        .Key("AwakeSysThresh", "135")
        .Key("AwakeDiaThresh", "-5")
        .Key("AsleepSysThresh", "-32768")
        .Key("AsleepDiaThresh", "75");
    const std::string path = Write("p.qvp", text);
    ASSERT_EQ(0, lib.OpenQVPFile(0, path.c_str()));
    int16_t values[4] = {1, 1, 1, 1};
    ASSERT_EQ(1, lib.GetThresholds(0, &values[0], &values[1], &values[2], &values[3]));
    EXPECT_EQ(135, values[0]);
    EXPECT_EQ(-5, values[1]);
    EXPECT_EQ(-32768, values[2]);
    EXPECT_EQ(75, values[3]);
}

// --- notes
// --------------------------------------------------------------------------------------------------

using NoteGetter = std::function<uint16_t(QvpLibrary&, char*)>;

// Pairs a list key with the getter that reads it back, so one loop covers all three notes.
struct NoteCase {
    const char* list;
    NoteGetter get;
};

// A note getter given a null buffer returns the length of the joined note; with a buffer it copies
// the note and returns 1. For Comments the text is 13 + 2 + 11 = 26 bytes.
TEST_F(PatientTest, NoteGettersReportTheLengthThenCopy) {
    const NoteCase cases[] = {
        {"Comments", [](QvpLibrary& l, char* b) { return l.GetDrComments(0, b); }},
        {"Medications", [](QvpLibrary& l, char* b) { return l.GetMedications(0, b); }},
        {"Clinical Interp", [](QvpLibrary& l, char* b) { return l.GetClinicalInterp(0, b); }},
    };
    for (const NoteCase& c : cases) {
        const std::string item = std::string(c.list) + " item";
        StudyText text;
        text.Test(1, {}).List(c.list, {item, "second line"}, 1);
        const std::string path = Write("n.qvp", text);
        ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str())) << c.list;

        const std::string expected = item + "\r\nsecond line";
        const uint16_t length = c.get(lib, nullptr);
        EXPECT_EQ(expected.size(), length) << c.list;
        // One more byte than the reported length leaves room for the terminator.
        Buffer buffer(length + 1u);
        EXPECT_EQ(1, c.get(lib, buffer.get())) << c.list;
        EXPECT_EQ(expected, buffer.str()) << c.list;
    }
}

// With either buffer null, GetPhysicianNames returns the length of the longer name, here 19, and
// copies nothing.
TEST_F(PatientTest, PhysicianNamesWithANullBufferGiveTheLongerLength) {
    StudyText text;
    text.Test(1, {}).Key("ReferringPhys", "Dr Short").Key("InterprettingPhys", "Dr Much Longer Name");
    const std::string path = Write("n.qvp", text);
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
    Buffer referring(QVP_TEXT_CAP), interpreting(QVP_TEXT_CAP);
    EXPECT_EQ(19, lib.GetPhysicianNames(0, referring.get(), nullptr));
    EXPECT_EQ(19, lib.GetPhysicianNames(0, nullptr, interpreting.get()));
    EXPECT_EQ('X', referring.get()[0]) << "nothing is copied while measuring";
    EXPECT_EQ(1, lib.GetPhysicianNames(0, referring.get(), interpreting.get()));
    EXPECT_EQ("Dr Short", referring.str());
    EXPECT_EQ("Dr Much Longer Name", interpreting.str());
}

// 40 items of 2000 bytes plus 39 CR LF separators make 80078 bytes, so the reported length stops
// at 65534 and the buffer holds the first 65534 bytes, terminated.
TEST_F(PatientTest, LongNotesReportAtMost65534AndFillTheirCap) {
    const std::vector<std::string> items(40, std::string(2000, 'm'));
    StudyText text;
    text.Test(1, {}).List("Medications", items, 1);
    const std::string path = Write("n.qvp", text);
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));

    EXPECT_EQ(65534, lib.GetMedications(0, nullptr));
    Buffer buffer(QVP_NOTE_CAP);
    ASSERT_EQ(1, lib.GetMedications(0, buffer.get()));
    EXPECT_EQ(65534u, buffer.str().size());
    EXPECT_TRUE(buffer.terminated());
    EXPECT_EQ(std::string(2000, 'm') + "\r\n" + std::string(2000, 'm'), buffer.str().substr(0, 4002));
}

}  // namespace
}  // namespace qvptest
