// The command file's "export_ascii" through the whole program with the shipped language library: the
// output file byte for byte, and an output file that names a study refused with code 6.
#include "e2e/ProgramHarness.h"

#include "core/studyfile/QuelvinProFile.h"

#include "support/StudyBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using e2e::ProgramFolder;
using e2e::ProgramResult;
using testsupport::readBytes;

namespace {

// Three valid readings at 09:01, 09:02 and 09:03 on 15 June 2005, awake from 07:00.
std::string Study(const ProgramFolder& folder) {
    // Opens a new study file and saves a download of three readings into it, returning its path.
    const std::string path = folder.File("p.qvp");
    quelvin::TQuelvinProFile maker;
    maker.Open(path);
    testsupport::SaveDownload(maker, path, 3, [](int i) { return testsupport::JuneReading(15, 9, i); });
    return path;
}

void RunExport(const ProgramFolder& folder, const std::string& patient, const std::string& output) {
    // The config is written before each run and names uitext.dll as the resource file for the
    // Default config.
    folder.WriteConfig(
        "[Defaults]\r\nPrevious Config=Default\r\nResource File Name=uitext.dll\r\n[Config Default]\r\nFirst "
        "time=0\r\nDevice=3\r\n");
    // Unlike the dialog test's command file, this one has no Automatic Dialog line and adds a
    // Result File, into which the program writes its outcome.
    std::ofstream(folder.File("cmd.ini"), std::ios::binary)
        << "[Action]\r\nAction=export_ascii\r\nPatient File=" << patient << "\r\nOutput File=" << output
        << "\r\nResult File=" << folder.File("res.ini") << "\r\n";
    // The program gets the command file through /A: and up to 90 seconds; it must exit and show no
    // box, even when the export fails.
    const ProgramResult run = folder.Run({"/A:" + folder.File("cmd.ini")}, std::chrono::seconds(90));
    EXPECT_TRUE(run.Exited);
    EXPECT_TRUE(run.Boxes.empty());
}

}  // namespace

TEST(ExportE2E, CommandFileWritesTheOutputFile) {
    ProgramFolder folder;
    const std::string patient = Study(folder);
    // The relative name out.txt is checked below under the program folder.
    RunExport(folder, patient, "out.txt");
    // The tab-separated column header appears once in each of the two sections, edited and
    // omitted.
    const std::string header =
        "Number\tFlags\tSYS\tDIA\tHR\tMAP\tHour\tMinute\tMonth\tDay\tYear\tError\tCondition\tCode\tStatus\tCo"
        "mment"
        "\r\n";
    EXPECT_EQ(readBytes(folder.File("out.txt")),
              "All Edited Readings\r\n3\r\n" + header +
                  "1\t0\t120\t80\t70\t93\t9\t1\t6\t15\t2005\t0\t0\t0\t0\t\r\n"
                  "2\t0\t120\t80\t70\t93\t9\t2\t6\t15\t2005\t0\t0\t0\t0\t\r\n"
                  "3\t0\t120\t80\t70\t93\t9\t3\t6\t15\t2005\t0\t0\t0\t0\t\r\n"
                  "\r\n"
                  "All Omitted Readings\r\n0\r\n" +
                  header + "\r\n");
    // A successful run leaves a Result section with no code and no text.
    EXPECT_EQ(readBytes(folder.File("res.ini")), "[Result]\r\n");
}

TEST(ExportE2E, AnOutputFileNamingAStudyIsRefused) {
    ProgramFolder folder;
    const std::string patient = Study(folder);
    const std::string before = readBytes(patient);
    // The output names the study file itself; the result file must carry code 6 and the refusal
    // text, and the study must stay byte for byte the same.
    RunExport(folder, patient, "p.qvp");
    EXPECT_EQ(
        readBytes(folder.File("res.ini")),
        "[Result]\r\nResult Code=6\r\nResult Text=Action failed: Export failed: p.qvp: Output file refused: "
        "p.qvp\r\n");
    EXPECT_EQ(readBytes(patient), before);
}

}  // namespace
