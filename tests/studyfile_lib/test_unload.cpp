// Loading and unloading the library: the slots do not outlive it, and a copy of it in an installation folder
// takes the keys of that installation. These cases unload the library; nothing of it may be left behind.
#include "QvpFixture.h"

namespace qvptest {
namespace {

class UnloadTest : public ::testing::Test {
protected:
    QvpLibrary lib;
    testsupport::TempDir dir;
    std::string Write(const std::string& name, const StudyText& text) { return dir.write(name, text.str()); }
    static std::string Bytes(const std::string& path) { return testsupport::readBytes(path); }
    std::pair<std::string, std::string> PatientName(uint16_t slot) {
        Buffer name(QVP_TEXT_CAP), id(QVP_TEXT_CAP);
        EXPECT_EQ(1, lib.GetPatientName(slot, name.get(), id.get()));
        return {name.str(), id.str()};
    }
};

std::string NameLine(const std::string& bytes) {
    const std::size_t at = bytes.find("\r\nName=");
    return at == std::string::npos ? std::string()
                                   : bytes.substr(at + 2, bytes.find("\r\n", at + 2) - at - 2);
}

TEST_F(UnloadTest, UnloadingClosesTheSlotsAndWritesNothing) {
    const std::string a = Write(
        "a.qvp", StudyText().Section("PATIENT DATA").Key("Name", "Ann").Test(1, {Reading()}).Test(2, {}));
    const std::string before = Bytes(a);
    ASSERT_EQ(2, lib.OpenQVPFile(0, a.c_str()));
    ASSERT_EQ(2, lib.OpenQVPFile(1, a.c_str()));
    TBPRec rec{};
    ASSERT_EQ(1, lib.GetBP(1, 2, 0, &rec, nullptr));  // test 2 current in slot 1
    uint16_t test = 0;

    lib.Unload();
    EXPECT_FALSE(QvpLibrary::Mapped()) << "dlclose left the library loaded";
    lib.Load();

    EXPECT_EQ(0, lib.GetStudyCount(0, &test));
    EXPECT_EQ(1, test);
    EXPECT_EQ(0, lib.GetStudyCount(1, &test));
    EXPECT_EQ(1, test);
    EXPECT_EQ("", PatientName(0).first);
    EXPECT_EQ(before, Bytes(a));
}

TEST_F(UnloadTest, KeysComeFromTheSettingsFileBesideTheLibrary) {
    // A copy of the library in a folder of its own, with an installation's settings file beside it.
    std::filesystem::create_directory(dir.path() / "install");
    const std::string copy = (dir.path() / "install" / "libqvp_dll_proj.so.1").string();
    std::filesystem::copy_file(QVP_LIBRARY_FILE, copy);
    dir.write("install/quelcfg32.ini", "[Keys]\r\nField Key=zqxwv\r\nField IV=abcd\r\n");
    QvpLibrary installed(copy);

    const std::string own = Write("own.qvp", StudyText().Test(1, {}));
    const std::string plain = Write("plain.qvp", StudyText().Test(1, {}));
    ASSERT_EQ(1, installed.OpenQVPFile(0, own.c_str()));
    ASSERT_EQ(1, installed.SetPatientName(0, "Ann Lee", "A-1"));
    ASSERT_EQ(1, lib.OpenQVPFile(0, plain.c_str()));
    ASSERT_EQ(1, lib.SetPatientName(0, "Ann Lee", "A-1"));

    const std::string ownName = NameLine(Bytes(own)), defaultName = NameLine(Bytes(plain));
    ASSERT_EQ(0u, ownName.rfind("Name=09$*@+~", 0));
    ASSERT_EQ(0u, defaultName.rfind("Name=09$*@+~", 0));
    EXPECT_NE(ownName, defaultName) << "the installation's key was not used";
    Buffer name(QVP_TEXT_CAP);
    ASSERT_EQ(1, installed.OpenQVPFile(1, own.c_str()));
    ASSERT_EQ(1, installed.GetPatientName(1, name.get(), nullptr));
    EXPECT_EQ("Ann Lee", name.str());
}

}  // namespace
}  // namespace qvptest
