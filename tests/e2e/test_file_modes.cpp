// Who may read what the program writes, through the whole program under the usual umask 022: an export, a
// PDF (and the folders made for it), command-file results, the log and the settings come out 0640, for the
// clinic's group and no one else; the users file 0600; and a file made 0600 by hand stays 0600 when the
// program rewrites it.
#include "ProgramHarness.h"

#include "core/studyfile/QuelvinProFile.h"

#include "support/StudyBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using e2e::ProgramFolder;
using e2e::ProgramResult;
using testsupport::readBytes;

// The umask this test process, and so the program it starts, runs with.
class ProgramUmask {
public:
    explicit ProgramUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ProgramUmask() { ::umask(previous_); }
    ProgramUmask(const ProgramUmask&) = delete;
    ProgramUmask& operator=(const ProgramUmask&) = delete;

private:
    mode_t previous_;
};

mode_t PermissionBits(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string ThreeReadingStudy(const ProgramFolder& folder) {
    const std::string path = folder.File("patient.qvp");
    quelvin::TQuelvinProFile maker;
    maker.Open(path);
    testsupport::SaveDownload(maker, path, 3, [](int i) { return testsupport::JuneReading(15, 9, i); });
    return path;
}

ProgramResult RunCommandFile(const ProgramFolder& folder, const std::string& name, const std::string& text) {
    std::ofstream(folder.File(name), std::ios::binary | std::ios::trunc) << text;
    return folder.Run({"/A:" + folder.File(name)}, std::chrono::seconds(90));
}

TEST(FileModes, WhatTheProgramMakesIsForItsGroupOnly) {
    const ProgramUmask mask(022);
    ProgramFolder folder;  // its users file is made by qvp-users-file
    EXPECT_EQ(PermissionBits(folder.UsersFilePath()), 0600u) << "the users file";
    const std::string study = ThreeReadingStudy(folder);
    ASSERT_FALSE(std::filesystem::exists(folder.ConfigPath())) << "the program makes the settings itself";

    const ProgramResult exported =
        RunCommandFile(folder, "export.ini",
                       "[Action]\r\nAction=export_ascii\r\nPatient File=" + study +
                           "\r\nOutput File=" + folder.File("export.txt") +
                           "\r\nResult File=" + folder.File("export-result.ini") + "\r\n");
    EXPECT_TRUE(exported.Exited);
    const std::string pdf = folder.File("reports/june/patient.pdf");
    const ProgramResult printed =
        RunCommandFile(folder, "pdf.ini",
                       "[Action]\r\nAction=pdf\r\nPatient File=" + study + "\r\nOutput File=" + pdf +
                           "\r\nResult File=" + folder.File("pdf-result.ini") + "\r\n");
    EXPECT_TRUE(printed.Exited);

    struct Made {
        const char* what;
        std::string path;
        mode_t expected;
    };
    const std::vector<Made> made = {
        {"the settings", folder.ConfigPath(), 0640},
        {"the log", folder.LogPath(), 0640},
        {"the export", folder.File("export.txt"), 0640},
        {"the export's result", folder.File("export-result.ini"), 0640},
        {"the PDF", pdf, 0640},
        {"the PDF's result", folder.File("pdf-result.ini"), 0640},
        {"a folder made for the PDF", folder.File("reports"), 0750},
        {"a folder made for the PDF", folder.File("reports/june"), 0750},
    };
    for (const Made& m : made) {
        SCOPED_TRACE(m.what);
        ASSERT_TRUE(std::filesystem::exists(m.path)) << m.path << "\n" << readBytes(folder.LogPath());
        EXPECT_EQ(PermissionBits(m.path), m.expected) << std::oct << PermissionBits(m.path);
    }
    EXPECT_NE(readBytes(pdf).rfind("%PDF-", 0), std::string::npos);
}

// The settings and a result file that the clinic made readable by their owner only: the program rewrites both
// (the library's name into the settings, the result file emptied at the start) and both stay 0600.
TEST(FileModes, AFileMadePrivateByHandStaysPrivateWhenTheProgramRewritesIt) {
    const ProgramUmask mask(022);
    ProgramFolder folder;
    const std::string settings =
        "[Defaults]\r\nPrevious Config=Default\r\n[Config Default]\r\nFirst time=0\r\n";
    folder.WriteConfig(settings);
    const std::string result = folder.File("result.ini");
    std::ofstream(result, std::ios::binary) << "[Result]\r\nResult Code=0\r\n";
    for (const std::string& path : {folder.ConfigPath(), result}) ASSERT_EQ(::chmod(path.c_str(), 0600), 0);

    const ProgramResult run =
        RunCommandFile(folder, "open.ini", "[Action]\r\nAction=open\r\nResult File=" + result + "\r\n");
    EXPECT_TRUE(run.Exited);
    EXPECT_NE(folder.ReadConfig(), settings) << "the program wrote the settings";
    EXPECT_EQ(folder.ConfigValue("Defaults", "Resource File Name").value_or(""), "uitext.dll");
    EXPECT_EQ(readBytes(result), "[Result]\r\nResult Code=4\r\nResult Text=Patient file name missing.\r\n");
    EXPECT_EQ(PermissionBits(folder.ConfigPath()), 0600u);
    EXPECT_EQ(PermissionBits(result), 0600u);
}

}  // namespace
