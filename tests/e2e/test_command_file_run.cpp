// A command file ("/A:") through the whole program: the dispatch's refusals and their result codes, the
// result file emptied at the start (and never aimed at a file the program holds), a run that raises reported
// as code 6, a second instance answering code 3, "Automatic Close" 0 leaving the program running, and the
// caller's files a run may not read or replace (a command file over 1 MiB, an output or result file that is
// something else).
#include "ProgramHarness.h"

#include "core/studyfile/QuelvinProFile.h"

#include "support/StudyBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using e2e::ProgramFolder;
using e2e::ProgramResult;
using testsupport::readBytes;

namespace {

// Builds a minimal configuration in CRLF-terminated INI form: configuration "Default", the
// first-time flag cleared, and the Device number the caller passes. The refusal rows use this to
// run the same action names under Devices 1 to 4.
std::string Settings(int device) {
    return "[Defaults]\r\nPrevious Config=Default\r\nResource File Name=uitext.dll\r\n[Config "
           "Default]\r\nFirst time=0\r\nDevice=" +
           std::to_string(device) + "\r\n";
}

// Writes a three-reading study at `name` in the folder through SaveDownload and returns its full
// path. A crc of 0 leaves the file as SaveDownload wrote it. Any other value is written as the
// file's CRC afterwards, and the "open" test below expects that study to fail with a CRC error.
std::string StudyWithCRC(const ProgramFolder& folder, const std::string& name, uint32_t crc) {
    const std::string path = folder.File(name);
    quelvin::TQuelvinProFile maker;
    maker.Open(path);
    testsupport::SaveDownload(maker, path, 3, [](int i) { return testsupport::JuneReading(15, 9, i); });
    if (crc != 0) maker.WriteFileCRC(crc);
    return path;
}

// Truncates and writes in binary mode, so the CRLF line ends reach the file byte for byte. The
// temporary stream closes at the end of the statement, so the file is complete before any program
// is started on it.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Matches a substring, not a whole line, so a log line with text before or after the expected
// words still counts. One matching line in the run's log is enough.
bool HasLine(const ProgramResult& run, const std::string& text) {
    return std::any_of(run.LogLines.begin(), run.LogLines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The whole result file as the program writes it. For example, Result(3, "Unknown action:
// download") gives "[Result]\r\nResult Code=3\r\nResult Text=Unknown action: download\r\n".
std::string Result(int code, const std::string& text) {
    return "[Result]\r\nResult Code=" + std::to_string(code) + "\r\nResult Text=" + text + "\r\n";
}

// One refused command file. `expected` is compared byte for byte with the result file. An empty
// `logLine` means only the command-file and end-of-run lines are checked for that row.
struct Row {
    std::string action;
    int device;
    bool patientFile;
    bool outputFile;
    std::string expected;  // the whole result file
    std::string logLine;
};

}  // namespace

// Code 3 is an unknown or missing action, 4 a missing patient file and 5 a missing output file.
// "export_ascii" with a patient file but no output file gets 5, and without either it gets 4, so
// the patient file is checked first.
TEST(CommandFileRun, RefusalsWriteTheirCodeAndTheProgramEnds) {
    const std::vector<Row> rows = {
        {"download", 2, false, false, Result(3, "Unknown action: download"), "action file: unknown action"},
        {"download", 4, false, false, Result(3, "Unknown action: download"), "action file: unknown action"},
        {"upload", 4, false, false, Result(3, "Unknown action: upload"), "action file: unknown action"},
        {"quel_download", 3, false, false, Result(3, "Unknown action: quel_download"), ""},
        {"M1_Upload", 3, false, false, Result(3, "Unknown action: M1_Upload"), ""},
        {"m1_download", 3, false, false, Result(3, "Unknown action: m1_download"), ""},
        {"Download", 1, false, false, Result(3, "Unknown action: Download"), ""},
        {"", 3, false, false, Result(3, "No action specified."), "action file: unknown action"},
        {"open", 3, false, false, Result(4, "Patient file name missing."), "action file: open file"},
        {"export_ascii", 3, true, false, Result(5, "Output file name missing."), "action file: export file"},
        {"pdf", 3, true, false, Result(5, "Output file name missing."), "action file: print pdf"},
        {"export_ascii", 3, false, false, Result(4, "Patient file name missing."),
         "action file: export file"},
    };
    // Every row is a program of its own; they run side by side.
    std::vector<std::unique_ptr<ProgramFolder>> folders;
    // Both vectors are indexed by row. The folders must outlive their programs, which is why each
    // is kept until the second loop.
    std::vector<std::unique_ptr<e2e::RunningProgram>> programs;
    // Every program is started before any is awaited, so the runs overlap and the test takes about
    // as long as its slowest row.
    for (const Row& row : rows) {
        auto folder = std::make_unique<ProgramFolder>();
        folder->WriteConfig(Settings(row.device));
        std::string command =
            "[Action]\r\nAction=" + row.action + "\r\nResult File=" + folder->File("res.ini") + "\r\n";
        // Only rows that need a patient file get a study. That lets the missing-output-file
        // refusal be reached past the patient-file check.
        if (row.patientFile) command += "Patient File=" + StudyWithCRC(*folder, "p.qvp", 0) + "\r\n";
        if (row.outputFile) command += "Output File=" + folder->File("out.txt") + "\r\n";
        WriteFile(folder->File("cmd.ini"), command);
        programs.push_back(folder->Start({"/A:" + folder->File("cmd.ini")}));
        folders.push_back(std::move(folder));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Waits up to 90 seconds for the program to end and gathers its exit state and log lines.
        const ProgramResult run = folders[i]->Finish(*programs[i], std::chrono::seconds(90));
        const std::string label = row.action + " / Device " + std::to_string(row.device);
        EXPECT_TRUE(run.Exited) << label;
        EXPECT_EQ(readBytes(folders[i]->File("res.ini")), row.expected) << label;
        // Every run, refused or not, first logs the full path of the command file it was given.
        EXPECT_TRUE(HasLine(run, "action file specified: " + folders[i]->File("cmd.ini"))) << label;
        if (!row.logLine.empty()) {
            EXPECT_TRUE(HasLine(run, row.logLine)) << label;
        }
        EXPECT_TRUE(HasLine(run, "End of run.")) << label;
    }
}

// The study's CRC is overwritten with 0x12345678 after the download, so opening it raises a CRC
// error. That error must come back as code 6 without touching the study or leaving a ".lease" file
// beside it.
TEST(CommandFileRun, ARunThatRaisesWritesCodeSixAndEndsTheProgram) {
    ProgramFolder folder;
    folder.WriteConfig(Settings(3));
    const std::string study = StudyWithCRC(folder, "p.qvp", 0x12345678);
    const std::string bytes = readBytes(study);
    WriteFile(folder.File("cmd.ini"), "[Action]\r\nAction=open\r\nPatient File=" + study +
                                          "\r\nResult File=" + folder.File("res.ini") + "\r\n");
    const ProgramResult run = folder.Run({"/A:" + folder.File("cmd.ini")}, std::chrono::seconds(90));
    EXPECT_TRUE(run.Exited);
    const std::string result = readBytes(folder.File("res.ini"));
    // rfind at position 0 checks only the prefix. The detail after "CRC Error: " is not fixed by
    // this test.
    EXPECT_EQ(result.rfind("[Result]\r\nResult Code=6\r\nResult Text=Action failed: CRC Error: ", 0), 0u)
        << result;
    EXPECT_TRUE(HasLine(run, "Action failed: CRC Error: "));
    EXPECT_TRUE(HasLine(run, "End of run."));
    // The failed open must not have written the study; its bytes are compared with those read
    // before the run.
    EXPECT_EQ(readBytes(study), bytes);
    EXPECT_FALSE(std::filesystem::exists(study + ".lease"));
}

TEST(CommandFileRun, TheResultFileIsEmptiedAtTheStartOnly) {
    // A stale result from some earlier run. Each block below checks whether it survives.
    const std::string old = "[Result]\r\nResult Code=0\r\nResult Text=M2 download ok\r\n";
    // An "open" run writes no result of its own: the caller finds an empty section, not the last run's "ok".
    {
        ProgramFolder folder;
        folder.WriteConfig(Settings(3));
        const std::string study = StudyWithCRC(folder, "p.qvp", 0);
        // The stale result is in place before the start, so a result file of exactly
        // "[Result]\r\n" afterwards proves it was emptied and nothing more was added.
        WriteFile(folder.File("res.ini"), old);
        WriteFile(folder.File("cmd.ini"), "[Action]\r\nAction=open\r\nPatient File=" + study +
                                              "\r\nResult File=" + folder.File("res.ini") + "\r\n");
        const ProgramResult run = folder.Run({"/A:" + folder.File("cmd.ini")}, std::chrono::seconds(90));
        EXPECT_TRUE(HasLine(run, "action file: open file"));
        EXPECT_EQ(readBytes(folder.File("res.ini")), "[Result]\r\n");
    }
    // A start that fails (a language library that is missing) empties it too, and then writes what its box
    // would have said, since no box is shown to a run nobody attends.
    {
        ProgramFolder folder;
        folder.WriteConfig(Settings(3));
        WriteFile(folder.File("res.ini"), old);
        WriteFile(folder.File("cmd.ini"),
                  "[Action]\r\nAction=open\r\nResult File=" + folder.File("res.ini") + "\r\n");
        // "/R:" names a language library that does not exist, so the start itself fails before the
        // action is dispatched. No timeout is passed, so the harness's default applies.
        const ProgramResult run = folder.Run({"/R:missing.dll", "/A:" + folder.File("cmd.ini")});
        EXPECT_TRUE(HasLine(run, "Resource file missing.dll not found!"));
        // No message box may be shown; the failure text goes into the result file as code 6
        // instead.
        EXPECT_TRUE(run.Boxes.empty());
        EXPECT_EQ(readBytes(folder.File("res.ini")),
                  Result(6, "Action failed: Resource file missing.dll not found!"));
    }
    // In automation mode no command file runs and its result file is not touched.
    {
        ProgramFolder folder;
        folder.WriteConfig(Settings(3));
        WriteFile(folder.File("res.ini"), old);
        WriteFile(folder.File("cmd.ini"),
                  "[Action]\r\nAction=open\r\nResult File=" + folder.File("res.ini") + "\r\n");
        // "-automation" comes before "/A:". The command file must then be ignored entirely,
        // neither run nor its result file emptied.
        auto program = folder.Start({"-automation", "/A:" + folder.File("cmd.ini")});
        ASSERT_TRUE(folder.WaitForLogLine("Launched as automation server."));
        // An automation server does not end by itself, so it is stopped with SIGTERM once its
        // start line is logged.
        program->Signal(SIGTERM);
        const ProgramResult run = folder.Finish(*program);
        EXPECT_FALSE(HasLine(run, "action file specified: "));
        EXPECT_EQ(readBytes(folder.File("res.ini")), old);
    }
    // No result file named: none appears.
    {
        ProgramFolder folder;
        folder.WriteConfig(Settings(3));
        // No "Result File" line is given, and "quel_download" is refused as an unknown action, so
        // only the refusal path runs.
        WriteFile(folder.File("cmd.ini"), "[Action]\r\nAction=quel_download\r\n");
        folder.Run({"/A:" + folder.File("cmd.ini")}, std::chrono::seconds(90));
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename().string());
        // find(...) != 0 fails for any entry whose name begins with "res", so no result file of
        // any such name may appear in the folder.
        for (const std::string& name : names) EXPECT_NE(name.find("res"), 0u) << name;
    }
}

// Device 2 refuses "download" as unknown, so each run reaches the point of writing a result. Each
// result file named is a file the program holds: the configuration, the users file or another
// study. The same folder and cmd.ini are reused for all three, one run after another.
TEST(CommandFileRun, AResultFileNamingAFileTheProgramHoldsIsNotWritten) {
    ProgramFolder folder;
    folder.WriteConfig(Settings(2));
    const std::string other = StudyWithCRC(folder, "other.QVP", 0);
    for (const std::string& named : {folder.ConfigPath(), folder.UsersFilePath(), other}) {
        const std::string bytes = readBytes(named);
        WriteFile(folder.File("cmd.ini"), "[Action]\r\nAction=download\r\nResult File=" + named + "\r\n");
        const ProgramResult run = folder.Run({"/A:" + folder.File("cmd.ini")}, std::chrono::seconds(90));
        EXPECT_TRUE(HasLine(run, "action file: unknown action")) << named;
        // The refusal to write is logged with the full path of the file named.
        EXPECT_TRUE(HasLine(run, "result file " + named)) << named;
        EXPECT_EQ(readBytes(named), bytes) << named;
    }
}

// The first instance is started with no command file and awaited until its stand-alone start line
// appears. The log is then read so that later instances can be shown to have added nothing to it.
TEST(CommandFileRun, ASecondInstanceAnswersCodeThreeAndWritesNothingElse) {
    ProgramFolder folder;
    folder.WriteConfig(Settings(3));
    auto first = folder.Start({});
    ASSERT_TRUE(folder.WaitForLogLine("Launched as stand-alone application."));
    const std::string log = readBytes(folder.LogPath());

    WriteFile(folder.File("cmd.ini"),
              "[Action]\r\nAction=open\r\nResult File=" + folder.File("res.ini") + "\r\n");
    auto second = folder.Start({"/A:" + folder.File("cmd.ini")});
    int status = -1;
    // The second instance is expected to end on its own, with exit status 0, within 60 seconds.
    ASSERT_TRUE(second->Wait(std::chrono::seconds(60), status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Code 3 is the only thing it writes, and only because its command file names a result file.
    EXPECT_EQ(readBytes(folder.File("res.ini")), Result(3, "Another instance is running."));

    // The third command file has no result file, so the only possible trace of it would be in the
    // log, which must match the snapshot.
    WriteFile(folder.File("cmd2.ini"), "[Action]\r\nAction=open\r\n");
    auto third = folder.Start({"/A:" + folder.File("cmd2.ini")});
    ASSERT_TRUE(third->Wait(std::chrono::seconds(60), status));
    EXPECT_EQ(readBytes(folder.LogPath()), log) << "a second instance writes no log line";

    // The first instance is stopped last, so it held the instance lock throughout both later
    // starts.
    first->Signal(SIGTERM);
    folder.Finish(*first);
}

// With "Automatic Close=0" the "open" action runs and the program must keep running. It ends only
// when signalled, and "End of run." is still the last line of its log.
TEST(CommandFileRun, WithoutAutomaticCloseTheProgramStaysUntilClosed) {
    ProgramFolder folder;
    folder.WriteConfig(Settings(3));
    const std::string study = StudyWithCRC(folder, "p.qvp", 0);
    WriteFile(folder.File("cmd.ini"),
              "[Action]\r\nAction=open\r\nAutomatic Close=0\r\nPatient File=" + study + "\r\n");
    auto program = folder.Start({"/A:" + folder.File("cmd.ini")});
    ASSERT_TRUE(folder.WaitForLogLine("action file: open file", std::chrono::seconds(60)));
    int status = 0;
    // TryReap returns false while the process is alive; a true result here means the program
    // exited after the action.
    EXPECT_FALSE(program->TryReap(status)) << "the program ended by itself";
    program->Signal(SIGTERM);
    const ProgramResult run = folder.Finish(*program);
    ASSERT_FALSE(run.LogLines.empty());
    EXPECT_NE(run.LogLines.back().find("End of run."), std::string::npos);
}

// What another program hands over and names: a command file too large to read, and output and result files
// under which something else already stands. Those are left byte for byte and the refusal is logged with the
// full path; an earlier output of the same action and a true result file are replaced, and that is logged.
TEST(CommandFileRun, FilesOfTheCallerAreReadOrReplacedOnlyWhenTheyAreWhatTheRunExpects) {
    struct Row {
        const char* what;
        std::string action;
        const char* output;       // "Output File" in the folder, "" for none
        std::string outputBytes;  // an existing output file's bytes; absent when empty
        std::string resultBytes;  // an existing result file's bytes; absent when empty
        std::size_t commandSize;  // the command file padded to this size; 0: as it is
        int runs;                 // 2: run again, so that the second run finds the first one's output
        std::string result;       // the whole result file expected; "" : the result file as it was
        std::vector<std::string> logLines;  // "<out>", "<res>", "<cmd>" stand for the files' full paths
    };
    // A [Result] section stands in this file, but after an unrelated [Database] section. A file
    // with any other section must not be taken for a result file.
    const std::string unrelatedIni = "[Database]\r\nServer=db1\r\n[Result]\r\nResult Code=0\r\n";
    const std::string letter = "Dear colleague,\r\nthe readings follow.\r\n";
    const std::vector<Row> rows = {
        {"1 MB + 1 byte",
         "export_ascii",
         "out.txt",
         "",
         "",
         1048577,
         1,
         Result(6, "Action failed: Command file too large: 1048577 bytes (at most 1048576)."),
         {"Command file - <cmd> is refused: Command file too large: 1048577 bytes (at most 1048576).",
          "Action failed: Command file too large: 1048577 bytes (at most 1048576)."}},
        {"an unrelated text file as the export's output",
         "export_ascii",
         "out.txt",
         letter,
         "",
         0,
         1,
         Result(6, "Action failed: Output file exists and is not an earlier output of this action: <out>"),
         {"Action failed: Output file exists and is not an earlier output of this action: <out>"}},
        {"a settings file as the PDF",
         "pdf",
         "out.pdf",
         "[Defaults]\r\nDevice=3\r\n",
         "",
         0,
         1,
         Result(6, "Action failed: Output file exists and is not an earlier output of this action: <out>"),
         {"Action failed: Output file exists and is not an earlier output of this action: <out>"}},
        {"a result file naming an unrelated ini file",
         "quel_download",
         "",
         "",
         unrelatedIni,
         0,
         1,
         "",
         {"Command file - result file <res> is not a result file (a section other than \"Result\"); it is "
          "left "
          "as it is and no result is written"}},
        {"an earlier export",
         "export_ascii",
         "out.txt",
         "",
         "",
         0,
         2,
         "[Result]\r\n",
         {"Command file - output file replaced: <out>"}},
        {"a true result file",
         "quel_download",
         "",
         "",
         "[Result]\r\nResult Code=0\r\nResult Text=M2 upload ok\r\n",
         0,
         1,
         Result(3, "Unknown action: quel_download"),
         {"Command file - result file replaced: <res>"}},
    };
    // Per-row state, kept until the second loop. The command file's path and bytes, the output
    // path, and the output and result file contents are captured before the program starts.
    struct Run {
        std::unique_ptr<ProgramFolder> folder;
        std::unique_ptr<e2e::RunningProgram> program;
        std::string command, commandBytes, output, outputBefore, resultBefore;
    };
    std::vector<Run> runs;
    for (const Row& row : rows) {
        Run run;
        run.folder = std::make_unique<ProgramFolder>();
        ProgramFolder& folder = *run.folder;
        folder.WriteConfig(Settings(3));
        // An empty `output` means the command file names no output file. The later existence check
        // on `run.output` then checks an empty path.
        run.output = row.output[0] != '\0' ? folder.File(row.output) : "";
        if (!row.outputBytes.empty()) WriteFile(run.output, row.outputBytes);
        if (!row.resultBytes.empty()) WriteFile(folder.File("res.ini"), row.resultBytes);
        std::string command = "[Action]\r\nAction=" + row.action +
                              "\r\nPatient File=" + StudyWithCRC(folder, "p.qvp", 0) +
                              "\r\nResult File=" + folder.File("res.ini") + "\r\n";
        if (!run.output.empty()) command += "Output File=" + run.output + "\r\n";
        while (command.size() + 102 < row.commandSize) command += ";" + std::string(99, '-') + "\r\n";
        // Each filler line is ";" plus 99 dashes plus CRLF, 102 bytes. The loop stops once one
        // more would reach the target. This last line is ";" plus (target − size − 3) dashes plus
        // CRLF, which makes the file exactly commandSize bytes long, here 1048577, one more than 1
        // MiB.
        if (row.commandSize != 0)
            command += ";" + std::string(row.commandSize - command.size() - 3, '-') + "\r\n";
        run.command = folder.File("cmd.ini");
        WriteFile(run.command, command);
        run.commandBytes = command;
        run.outputBefore = run.output.empty() ? "" : readBytes(run.output);
        // Snapshot of the result file before the start. Rows that expect no new result compare
        // against this.
        run.resultBefore = readBytes(folder.File("res.ini"));
        run.program = folder.Start({"/A:" + run.command});
        runs.push_back(std::move(run));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Run& run = runs[i];
        ProgramResult result = run.folder->Finish(*run.program, std::chrono::seconds(90));
        // For a second run, the first run must already have left an output, and it must not have
        // logged "replaced: " since nothing stood there. The second run then starts only after the
        // first has ended.
        if (rows[i].runs == 2) {
            ASSERT_FALSE(readBytes(run.output).empty()) << rows[i].what << ": the first run wrote its output";
            run.outputBefore = readBytes(run.output);
            EXPECT_FALSE(HasLine(result, "replaced: ")) << rows[i].what << ": nothing stood there before";
            result = run.folder->Run({"/A:" + run.command}, std::chrono::seconds(90));
        }
        const Row& row = rows[i];
        SCOPED_TRACE(row.what);
        // Replaces every occurrence of each placeholder with the row's full path, in both the
        // expected result and the log lines.
        const auto fill = [&](std::string text) {
            for (const auto& [token, path] : {std::pair<std::string, std::string>{"<out>", run.output},
                                              {"<res>", run.folder->File("res.ini")},
                                              {"<cmd>", run.command}})
                for (std::size_t at; (at = text.find(token)) != std::string::npos;)
                    text.replace(at, token.size(), path);
            return text;
        };
        EXPECT_TRUE(result.Exited);
        EXPECT_TRUE(HasLine(result, "End of run."));
        // An empty expected result means the result file must still hold exactly what it held
        // before the start.
        EXPECT_EQ(readBytes(run.folder->File("res.ini")),
                  row.result.empty() ? run.resultBefore : fill(row.result));
        for (const std::string& line : row.logLines) EXPECT_TRUE(HasLine(result, fill(line))) << fill(line);
        EXPECT_EQ(readBytes(run.command), run.commandBytes) << "a command file is never written";
        // Rows that planted an unrelated file at the output path require that file to be left
        // exactly as it was.
        if (!row.outputBytes.empty()) {
            EXPECT_EQ(readBytes(run.output), run.outputBefore) << "left byte for byte";
        }
        // The size check confirms the padding reached the exact limit. A refused command file must
        // have run nothing, so no output appears.
        if (row.commandSize != 0) {
            EXPECT_EQ(run.commandBytes.size(), row.commandSize);
            EXPECT_FALSE(std::filesystem::exists(run.output)) << "nothing of the command file was run";
        }
        // The replaced export must equal the first run's output, since both come from the same
        // study and command.
        if (row.runs == 2) {
            EXPECT_EQ(readBytes(run.output), run.outputBefore) << "the same export again";
        }
    }
}

}  // namespace
