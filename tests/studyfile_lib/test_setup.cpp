// What the library takes from its installation (the keys beside it) and gives back (the optional failure log).
#include "QvpFixture.h"

#include <algorithm>
#include <cstdlib>

namespace qvptest {
namespace {

using SetupTest = QvpTest;

std::string NameLine(const std::string& bytes) {
    const std::size_t at = bytes.find("\r\nName=");
    return at == std::string::npos ? std::string() : bytes.substr(at + 2, bytes.find("\r\n", at + 2) - at - 2);
}

TEST_F(SetupTest, KeysComeFromTheSettingsFileBesideTheLibrary) {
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

TEST_F(SetupTest, FailuresGoToTheLogNamedByTheEnvironment) {
    const std::string log = dir.file("qvp.log");
    const std::string bad = Write("bad.qvp", StudyText().Key("FileCRC", "12345678").Test(1, {}));
    const std::string good = Write("good.qvp", StudyText().Test(1, {}));

    ASSERT_EQ(0, ::setenv("QVP_DLL_LOG", log.c_str(), 1));
    EXPECT_EQ(1, lib.OpenQVPFile(0, good.c_str()));
    EXPECT_FALSE(Exists(log)) << "success logs nothing";
    EXPECT_EQ(QVP_OPEN_FAILED, lib.OpenQVPFile(0, bad.c_str()));
    EXPECT_EQ(0, lib.GetBP(0, 1, 5, nullptr, nullptr));  // a null record is a result, not a failure to log
    TBPRec rec{};
    EXPECT_EQ(0, lib.GetBP(0, 1, 5, &rec, nullptr));
    ::unsetenv("QVP_DLL_LOG");
    EXPECT_EQ(QVP_OPEN_FAILED, lib.OpenQVPFile(0, bad.c_str()));

    const std::string text = Bytes(log);
    EXPECT_NE(std::string::npos, text.find(" OpenQVPFile: CRC Error: 12345678 ")) << text;
    EXPECT_NE(std::string::npos, text.find(" GetBP: Index error\r\n")) << text;
    EXPECT_EQ(2, std::count(text.begin(), text.end(), '\n')) << text;
}

}  // namespace
}  // namespace qvptest
