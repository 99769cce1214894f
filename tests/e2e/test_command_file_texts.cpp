// What a command file's caller reads when the run fails, through the whole program: a "Patient File" that is
// missing, lies in a missing folder, is no study or holds no test gets its own text naming it (code 6 for
// open, export, PDF and print, code 2 for a download, which takes a new file as its normal road); an
// export's failure carries its reason; a "Test Number" that names no test gives the last test; a box the
// start would show is logged and becomes the result; and "/A:" naming no file ends the program at once
// with a non-zero exit.
#include "ProgramHarness.h"

#include "core/studyfile/QuelvinProFile.h"

#include "support/StudyBuilder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using e2e::ProgramFolder;
using e2e::ProgramResult;
using testsupport::readBytes;

namespace fs = std::filesystem;

namespace {

std::string Settings(int device) {
    return "[Defaults]\r\nPrevious Config=Default\r\nResource File Name=uitext.dll\r\n[Config "
           "Default]\r\nFirst time=0\r\nDevice=" +
           std::to_string(device) + "\r\n";
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool HasLine(const ProgramResult& run, const std::string& text) {
    return std::any_of(run.LogLines.begin(), run.LogLines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::string Result(int code, const std::string& text) {
    return "[Result]\r\nResult Code=" + std::to_string(code) + "\r\nResult Text=" + text + "\r\n";
}

// Test t of the study holds three readings on June 10 + t, so an export tells which test it wrote.
void WriteStudy(const std::string& path, int tests) {
    quelvin::TQuelvinProFile maker;
    maker.SetWriteGuard({});
    maker.Open(path);
    for (int t = 1; t <= tests; ++t)
        testsupport::SaveDownload(maker, path, 3,
                                  [t](int i) { return testsupport::JuneReading(10 + t, 9, i); });
    if (tests == 0) {
        quelvin::TQuelvinProPatientData data;
        data.Name = "No Tests";
        maker.SetPatientData(data);
        maker.WriteFileCRC(0);
    }
}

// What stands under "Patient File".
enum class Patient { Study, Missing, InMissingFolder, Letter, Folder, Empty, NoTests, OtherIni };

struct Row {
    const char* what = "";
    std::string action{};
    Patient patient = Patient::Study;
    std::string testNumber{};  // the "Test Number" line's value; none when empty
    std::string output{};      // "Output File" in the fixture folder; none when empty
    // The whole result file expected, "<pf>" and "<out>" standing for the full paths; a text ending in ": "
    // is followed by the reason, which the system words: only the start is compared, and `reason` must be in
    // what follows.
    std::string result{};
    std::string reason{};
    std::vector<std::string> logLines{};  // "<cmd>" stands for the command file's full path
    int exportedDay = 0;                  // the June day of the readings the export holds (test t: 10 + t)
    bool readOnlyOutput = false;          // an earlier (empty) export, made read-only
    bool outputWritten = false;           // the output exists afterwards
    bool commandFile = true;              // false: "/A:" names a file that is not there
    bool commandFolder = false;           // "/A:" names a folder
    const char* library = "";             // "/R:" value
    int exitStatus = 0;
};

struct Started {
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<e2e::RunningProgram> program;
    std::string patient, output, command, patientBefore;
};

// Makes the row's fixture folder and starts the program there.
Started Start(const Row& row) {
    Started run;
    run.folder = std::make_unique<ProgramFolder>();
    const ProgramFolder& folder = *run.folder;
    folder.WriteConfig(Settings(3));
    switch (row.patient) {
        case Patient::Study:
            run.patient = folder.File("p.qvp");
            WriteStudy(run.patient, 3);
            break;
        case Patient::Missing:
            run.patient = folder.File("p.qvp");
            break;
        case Patient::InMissingFolder:
            run.patient = folder.File("gone/p.qvp");
            break;
        case Patient::Letter:
            run.patient = folder.File("letter.qvp");
            WriteFile(run.patient, "Dear colleague,\r\nthe readings follow.\r\n");
            break;
        case Patient::Folder:
            run.patient = folder.File("folder.qvp");
            fs::create_directory(run.patient);
            break;
        case Patient::Empty:
            run.patient = folder.File("empty.qvp");
            WriteFile(run.patient, "");
            break;
        case Patient::NoTests:
            run.patient = folder.File("p.qvp");
            WriteStudy(run.patient, 0);
            break;
        case Patient::OtherIni:
            run.patient = folder.File("p.qvp");
            WriteFile(run.patient, "[Database]\r\nServer=db1\r\n");
            break;
    }
    if (fs::is_regular_file(run.patient)) run.patientBefore = readBytes(run.patient);
    if (!row.output.empty()) run.output = folder.File(row.output);
    if (row.output == "other.qvp") WriteStudy(run.output, 1);
    if (row.readOnlyOutput) {
        WriteFile(run.output, "");
        ::chmod(run.output.c_str(), 0444);
    }
    std::string command = "[Action]\r\nAction=" + row.action + "\r\nPatient File=" + run.patient +
                          "\r\nResult File=" + folder.File("res.ini") + "\r\n";
    if (!row.testNumber.empty()) command += "Test Number=" + row.testNumber + "\r\n";
    if (!run.output.empty()) command += "Output File=" + run.output + "\r\n";
    run.command = folder.File("cmd.ini");
    if (row.commandFolder)
        fs::create_directory(run.command);
    else if (row.commandFile)
        WriteFile(run.command, command);
    std::vector<std::string> args{"/A:" + run.command};
    if (*row.library) args.insert(args.begin(), std::string("/R:") + row.library);
    run.program = folder.Start(args);
    return run;
}

void Check(const Row& row, Started& run) {
    SCOPED_TRACE(row.what);
    const ProgramResult result = run.folder->Finish(*run.program, std::chrono::seconds(90));
    const auto fill = [&](std::string text) {
        for (const auto& [token, path] : {std::pair<std::string, std::string>{"<pf>", run.patient},
                                          {"<out>", run.output},
                                          {"<cmd>", run.command}})
            for (std::size_t at; (at = text.find(token)) != std::string::npos;)
                text.replace(at, token.size(), path);
        return text;
    };
    EXPECT_TRUE(result.Exited);
    EXPECT_EQ(result.ExitStatus, row.exitStatus);
    EXPECT_TRUE(result.Boxes.empty()) << "a run nobody attends shows no box";
    for (const std::string& line : row.logLines) EXPECT_TRUE(HasLine(result, fill(line))) << fill(line);
    if (row.exitStatus != 0) {
        // Nothing ran: no window, no action, no result file.
        EXPECT_FALSE(HasLine(result, "Launched as"));
        EXPECT_FALSE(HasLine(result, "action file"));
        EXPECT_FALSE(fs::exists(run.folder->File("res.ini")));
        return;
    }
    EXPECT_TRUE(HasLine(result, "End of run."));
    const std::string resultFile = readBytes(run.folder->File("res.ini"));
    const std::string expected = fill(row.result);
    if (expected.ends_with(": \r\n")) {
        // The system words the output's reason: it follows the name, on the same line.
        const std::string start = expected.substr(0, expected.size() - 2);
        ASSERT_EQ(resultFile.rfind(start, 0), 0u) << resultFile;
        const std::string reason = resultFile.substr(start.size());
        EXPECT_NE(reason.find(row.reason), std::string::npos) << resultFile;
        EXPECT_EQ(reason.find('\n'), reason.size() - 1) << "one line";
    } else {
        EXPECT_EQ(resultFile, expected);
    }
    if (!run.patientBefore.empty()) {
        EXPECT_EQ(readBytes(run.patient), run.patientBefore) << "the patient file stays as it was";
    }
    EXPECT_FALSE(fs::exists(run.patient + ".lease"));
    if (row.output.empty() || row.output == "other.qvp") return;
    if (row.readOnlyOutput) {
        EXPECT_EQ(readBytes(run.output), "");
        return;
    }
    EXPECT_EQ(fs::exists(run.output), row.outputWritten);
    if (row.exportedDay == 0) return;
    const std::string text = readBytes(run.output);
    for (int day = 11; day <= 13; ++day) {
        const bool found = text.find("\t6\t" + std::to_string(day) + "\t2005\t") != std::string::npos;
        EXPECT_EQ(found, day == row.exportedDay) << "June " << day << "\n" << text;
    }
}

}  // namespace

TEST(CommandFileTexts, FailuresNameTheirCauseAndATestNumberNamingNoTestGivesTheLast) {
    const std::vector<Row> rows = {
        {.what = "open: no such file",
         .action = "open",
         .patient = Patient::Missing,
         .result = Result(6, "Action failed: Patient file not found: <pf>"),
         .logLines = {"Action failed: Patient file not found: <pf>"}},
        {.what = "open: no such folder",
         .action = "open",
         .patient = Patient::InMissingFolder,
         .result = Result(6, "Action failed: Folder of patient file not found: <pf>")},
        {.what = "open: a letter",
         .action = "open",
         .patient = Patient::Letter,
         .result = Result(6, "Action failed: Patient file is not a study file: <pf>")},
        {.what = "open: another program's ini file",
         .action = "open",
         .patient = Patient::OtherIni,
         .result = Result(6, "Action failed: Patient file is not a study file: <pf>")},
        {.what = "open: an empty file",
         .action = "open",
         .patient = Patient::Empty,
         .testNumber = "0",
         .result = Result(6, "Action failed: Patient file is not a study file: <pf>")},
        {.what = "open: a study without tests",
         .action = "open",
         .patient = Patient::NoTests,
         .testNumber = "-1",
         .result = Result(6, "Action failed: Patient file holds no test: <pf>")},
        {.what = "export: a folder as the patient file",
         .action = "export_ascii",
         .patient = Patient::Folder,
         .output = "out.txt",
         .result = Result(6, "Action failed: Patient file is not a study file: <pf>")},
        {.what = "pdf: no such file",
         .action = "pdf",
         .patient = Patient::Missing,
         .output = "out.pdf",
         .result = Result(6, "Action failed: Patient file not found: <pf>")},
        {.what = "print: no such folder",
         .action = "print",
         .patient = Patient::InMissingFolder,
         .testNumber = "0",
         .result = Result(6, "Action failed: Folder of patient file not found: <pf>")},
        {.what = "download: no such folder",
         .action = "m2_download",
         .patient = Patient::InMissingFolder,
         .result = Result(2, "Folder of patient file not found: <pf>"),
         .logLines = {"Command file - Folder of patient file not found: <pf>"}},
        {.what = "download: a letter",
         .action = "download",
         .patient = Patient::Letter,
         .result = Result(2, "Patient file is not a study file: <pf>")},
        {.what = "export: the output's folder is missing",
         .action = "export_ascii",
         .output = "gone/out.txt",
         .result = Result(6, "Action failed: Export failed: <out>: "),
         .reason = "No such file or directory"},
        {.what = "export: the output is read-only",
         .action = "export_ascii",
         .output = "out.txt",
         .result = Result(6, "Action failed: Export failed: <out>: "),
         .reason = "Permission denied",
         .readOnlyOutput = true},
        {.what = "export: the output is a study file",
         .action = "export_ascii",
         .output = "other.qvp",
         .result = Result(6, "Action failed: Export failed: <out>: Output file refused: <out>")},
        {.what = "export: test 2",
         .action = "export_ascii",
         .testNumber = "2",
         .output = "out.txt",
         .result = "[Result]\r\n",
         .exportedDay = 12,
         .outputWritten = true},
        {.what = "export: test 7 of three",
         .action = "export_ascii",
         .testNumber = "7",
         .output = "out.txt",
         .result = "[Result]\r\n",
         .logLines = {"Command file - test 7 is not in <pf>; its last test, 3, is used"},
         .exportedDay = 13,
         .outputWritten = true},
        {.what = "export: test 0",
         .action = "export_ascii",
         .testNumber = "0",
         .output = "out.txt",
         .result = "[Result]\r\n",
         .exportedDay = 13,
         .outputWritten = true},
        {.what = "export: test -4",
         .action = "export_ascii",
         .testNumber = "-4",
         .output = "out.txt",
         .result = "[Result]\r\n",
         .exportedDay = 13,
         .outputWritten = true},
        {.what = "export: test 10000",
         .action = "export_ascii",
         .testNumber = "10000",
         .output = "out.txt",
         .result = "[Result]\r\n",
         .exportedDay = 13,
         .outputWritten = true},
        {.what = "pdf: test 9 of three",
         .action = "pdf",
         .testNumber = "9",
         .output = "out.pdf",
         .result = "[Result]\r\n",
         .logLines = {"Command file - test 9 is not in <pf>; its last test, 3, is used"},
         .outputWritten = true},
        {.what = "a box at the start: the language library is missing",
         .action = "open",
         .result = Result(6, "Action failed: Resource file missing.dll not found!"),
         .logLines = {"Command file - box not shown: Quelvin Pro: Resource file missing.dll not found!"},
         .library = "missing.dll"},
        {.what = "no command file",
         .action = "open",
         .logLines = {"Command file not found: <cmd>"},
         .commandFile = false,
         .exitStatus = 2},
        {.what = "a folder as the command file",
         .action = "open",
         .logLines = {"Command file not found: <cmd>"},
         .commandFolder = true,
         .exitStatus = 2},
    };

    // Every row is a program of its own; they run side by side, a few at a time.
    constexpr std::size_t kAtOnce = 8;
    for (std::size_t first = 0; first < rows.size(); first += kAtOnce) {
        const std::size_t last = std::min(rows.size(), first + kAtOnce);
        std::vector<Started> runs;
        for (std::size_t i = first; i < last; ++i) runs.push_back(Start(rows[i]));
        for (std::size_t i = first; i < last; ++i) Check(rows[i], runs[i - first]);
    }
}

}  // namespace
