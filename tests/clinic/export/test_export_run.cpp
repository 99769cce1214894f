// The export run over real study files in a temporary folder: output names, failures that stop one test or
// one file and nothing else, and the command file's output file.
#include "clinic/export/ExportRun.h"
#include "clinic/export/TextExportWriter.h"

#include "core/commandfile/ActionFile.h"
#include "core/ini/AtomicFile.h"

#include "clinic/export/ExportFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace quelvin;
using namespace exporttest;
using testsupport::JuneReading;
using testsupport::readBytes;

namespace {

class ExportRunTest : public ExportTest {
protected:
    ExportRunTest() { std::filesystem::create_directory(out); }

    // A study of three tests of two readings each, and its path.
    std::string ThreeTests(const std::string& name) {
        const std::string path = dir.file(name);
        for (int day = 1; day <= 3; ++day) AddTest(path, {JuneReading(day, 8, 0), JuneReading(day, 23, 0)});
        return path;
    }
    // Reading `n` of test `test` with a checksum that does not match its bytes.
    static void BreakReading(const std::string& path, int32_t test, int32_t n) {
        TQuelvinProFile study;
        study.Open(path);
        study.SetTestNumber(test);
        TNewINIFile& ini = *study.GetIniFile();
        const std::string section = "TEST " + std::to_string(test);
        std::string hex = ini.ReadTaggedString(section, std::to_string(n), "");
        hex = hex.substr(0, 28) + (hex.substr(28, 2) == "00" ? "01" : "00");
        ini.WriteTaggedString(section, std::to_string(n), hex);
    }
    std::string Out(const std::string& name) const { return out + "/" + name; }
    // What the text writer gives for a test, for comparing with what the run wrote.
    std::string TextOf(const std::string& path, int32_t test) {
        TQuelvinProFile study;
        study.Open(path);
        TStatistics statistics;
        TExportOptions stored;
        settings.GetExportOptions(stored);
        return WriteTextExport(study, statistics, settings, EffectiveOptions(stored, nullptr), {}, test);
    }

    const std::string out = dir.file("out");
};

TEST_F(ExportRunTest, OneFilePerTestNamedAfterTheStudy) {
    const std::string path = ThreeTests("name.qvp");
    dir.write("out/name002.txt", "keep");
    ExportRun run(settings, nullptr);
    run.LoadOptions();
    EXPECT_TRUE(run.ExportAll({{path, 0}}, false, out).empty());
    EXPECT_EQ(run.Written(),
              (std::vector<std::string>{Out("name001.txt"), Out("2-name002.txt"), Out("name003.txt")}));
    EXPECT_EQ(readBytes(Out("name002.txt")), "keep");
    for (int32_t test = 1; test <= 3; ++test)
        EXPECT_EQ(readBytes(run.Written()[static_cast<std::size_t>(test - 1)]), TextOf(path, test));

    // GDT takes its own extension; one test recorded with the file exports that test alone.
    EXPECT_TRUE(run.ExportAll({{path, 2}}, true, out).empty());
    EXPECT_EQ(run.Written(), std::vector<std::string>{Out("name002.gdt")});
    EXPECT_EQ(readBytes(Out("name002.gdt")).substr(0, 13), "01380006310\r\n");
}

TEST_F(ExportRunTest, AReadingThatCannotBeReadFailsItsTestAlone) {
    const std::string path = ThreeTests("name.qvp");
    BreakReading(path, 2, 2);
    ExportRun run(settings, nullptr);
    run.LoadOptions();
    const std::vector<ExportFailure> failures = run.ExportAll({{path, 0}}, false, out);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Name, Out("name002.txt"));
    EXPECT_FALSE(std::filesystem::exists(Out("name002.txt")));
    EXPECT_EQ(run.Written(), (std::vector<std::string>{Out("name001.txt"), Out("name003.txt")}));
    EXPECT_EQ(FailureReport(failures), "Not written:\n" + Out("name002.txt"));
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"Export failed: " + Out("name002.txt") + " - " + failures[0].Message});
    // Only the omitted readings asked for: the damaged reading still fails the test instead of going missing.
    TExportOptions stored;
    settings.GetExportOptions(stored);
    stored.AllEdited = false;
    settings.SetExportOptions(stored);
    run.LoadOptions();
    EXPECT_EQ(run.ExportAll({{path, 2}}, false, out).size(), 1u);
}

TEST_F(ExportRunTest, DamagedAndMissingFilesAreNamedAndTheOthersExported) {
    const std::string good = ThreeTests("good.qvp");
    const std::string damaged = ThreeTests("damaged.qvp");
    {
        TQuelvinProFile study;
        study.Open(damaged);
        study.WriteFileCRC(0);
    }
    std::filesystem::resize_file(damaged, std::filesystem::file_size(damaged) - 3);
    const std::string missing = dir.file("missing.qvp");
    std::vector<std::pair<int, int>> progress;
    ExportRun run(settings, nullptr);
    run.LoadOptions();
    const std::vector<ExportFailure> failures =
        run.ExportAll({{good, 0}, {damaged, 0}, {missing, 0}, {good, 7}}, false, out,
                      [&progress](int position, int maximum) { progress.emplace_back(position, maximum); });
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].Name, damaged);
    EXPECT_EQ(failures[1].Name, missing);
    EXPECT_EQ(failures[2].Name, good);  // no test 7
    EXPECT_EQ(run.Written(),
              (std::vector<std::string>{Out("good001.txt"), Out("good002.txt"), Out("good003.txt")}));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 4}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(LogLines().size(), 3u);
}

// Only a regular file is a study: a missing name, a folder or a FIFO (which must not hold the run waiting for
// a writer) fails as "File not found"; an empty file is a study without tests.
TEST_F(ExportRunTest, WhatIsNoRegularFileIsNotFoundAndAnEmptyFileHoldsNoTest) {
    const std::string fifo = dir.file("fifo.qvp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.qvp"));
    const std::string empty = dir.write("empty.qvp", "");
    struct Case {
        std::string path;
        int32_t test;
        std::string message;  // empty: no failure
    };
    for (const Case& c :
         {Case{dir.file("missing.qvp"), 0, "File not found"},
          Case{dir.file("missing.qvp"), 2, "File not found"},
          Case{dir.file("folder.qvp"), 0, "File not found"},
          Case{dir.file("folder.qvp"), 2, "File not found"}, Case{fifo, 0, "File not found"},
          Case{fifo, 2, "File not found"}, Case{empty, 0, ""}, Case{empty, 2, "Test 2 not found"}}) {
        ExportRun run(settings, nullptr);
        run.LoadOptions();
        const std::vector<ExportFailure> failures = run.ExportAll({{c.path, c.test}}, false, out);
        EXPECT_TRUE(run.Written().empty()) << c.path;
        if (c.message.empty()) {
            EXPECT_TRUE(failures.empty()) << c.path;
            continue;
        }
        ASSERT_EQ(failures.size(), 1u) << c.path;
        EXPECT_EQ(failures[0].Name, c.path);
        EXPECT_EQ(failures[0].Message, c.message) << c.path << " test " << c.test;
    }
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

int gNamesTaken = 0;
int gNamesToTake = 0;

// Another program makes a file at the name the export found free, just before the export takes it, for the
// first `gNamesToTake` names.
void TakeTheName(const std::string& path) {
    if (gNamesTaken++ < gNamesToTake) std::ofstream(path, std::ios::binary) << "theirs";
}

TEST_F(ExportRunTest, ANameTakenBeforeTheExportLandsIsKeptAndTheNextFreeOneTaken) {
    const std::string path = ThreeTests("name.qvp");
    ExportRun run(settings, nullptr);
    run.LoadOptions();
    gNamesTaken = 0;
    gNamesToTake = 1;
    SetBeforeReplaceHook(TakeTheName);
    std::vector<ExportFailure> failures = run.ExportAll({{path, 2}}, false, out);
    SetBeforeReplaceHook(nullptr);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(readBytes(Out("name002.txt")), "theirs");
    EXPECT_EQ(run.Written(), std::vector<std::string>{Out("2-name002.txt")});
    EXPECT_EQ(readBytes(Out("2-name002.txt")), TextOf(path, 2));
    EXPECT_EQ(gNamesTaken, 2);

    // A folder whose every free name is taken as the export comes fails the test after ten names, each kept.
    gNamesTaken = 0;
    gNamesToTake = 100;
    SetBeforeReplaceHook(TakeTheName);
    failures = run.ExportAll({{path, 1}}, false, out);
    SetBeforeReplaceHook(nullptr);
    EXPECT_EQ(gNamesTaken, 10);
    EXPECT_TRUE(run.Written().empty());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Name, Out("10-name001.txt"));
    EXPECT_EQ(failures[0].Message,
              "Refusing to replace the file made meanwhile at " + Out("10-name001.txt") + ": File exists");
    EXPECT_EQ(readBytes(Out("name001.txt")), "theirs");
    for (int n = 2; n <= 10; ++n) EXPECT_EQ(readBytes(Out(std::to_string(n) + "-name001.txt")), "theirs");
}

TEST_F(ExportRunTest, AStoredDelimiterOfZeroBecomesTab) {
    const std::string path = dir.file("name.qvp");
    AddTest(path, {JuneReading(1, 8, 0)});
    TExportOptions stored;
    settings.GetExportOptions(stored);
    stored.Delimiter = 0;
    settings.SetExportOptions(stored);
    ExportRun run(settings, nullptr);
    run.LoadOptions();
    EXPECT_EQ(run.Options().Delimiter, '\t');
    EXPECT_TRUE(run.ExportAll({{path, 1}}, false, out).empty());
    const std::string bytes = readBytes(Out("name001.txt"));
    EXPECT_EQ(bytes.find('\0'), std::string::npos);
    EXPECT_EQ(bytes.substr(0, 13), "t69\r\n1\r\nt75\tt");
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Export delimiter 0 replaced by Tab"});
}

TEST_F(ExportRunTest, ATestWithoutMeasurementsFailsItsGDTSummaryAlone) {
    const std::string path = dir.file("name.qvp");
    AddTest(path, {JuneReading(1, 8, 0, 0, 0, 0, bpsEventMarker)});
    AddTest(path, {JuneReading(2, 8, 0)});
    ExportRun run(settings, nullptr);
    run.LoadOptions();
    const std::vector<ExportFailure> failures = run.ExportAll({{path, 0}}, true, out);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Name, Out("name001.gdt"));
    EXPECT_FALSE(std::filesystem::exists(Out("name001.gdt")));
    EXPECT_EQ(run.Written(), std::vector<std::string>{Out("name002.gdt")});
}

TEST_F(ExportRunTest, TheCommandFilesOutputFileNeverReplacesAStudyOrAReadOnlyFile) {
    const std::string patient = dir.file("p.qvp");
    AddTest(patient, {JuneReading(1, 8, 0)});
    const std::string readOnly = dir.write("locked.txt", "locked");
    ::chmod(readOnly.c_str(), 0444);
    const std::string copy = dir.write("x.ENC", "copy");
    const std::string other = dir.write("q.qvp", "other study");
    for (const std::string& output : {patient, dir.path().string() + "/./p.qvp", copy, other, readOnly}) {
        const std::string before = readBytes(output);
        TActionFile actionFile(dir.write("cmd.ini", "[Action]\r\nAction=export_ascii\r\nPatient File=" +
                                                        patient + "\r\nOutput File=" + output + "\r\n"));
        ExportRun run(settings, &actionFile);
        run.LoadOptions();
        const std::vector<ExportFailure> failures = run.ExportAll({{patient, 1}}, false, "");
        ASSERT_EQ(failures.size(), 1u) << output;
        EXPECT_EQ(failures[0].Name, output);
        EXPECT_EQ(readBytes(output), before) << output;
    }
    TActionFile actionFile(dir.write("cmd.ini", "[Action]\r\nAction=export_ascii\r\nPatient File=" + patient +
                                                    "\r\nOutput File=" + Out("out.txt") + "\r\n"));
    ExportRun run(settings, &actionFile);
    run.LoadOptions();
    EXPECT_TRUE(run.ExportAll({{patient, 1}}, false, out).empty());
    EXPECT_EQ(readBytes(Out("out.txt")), TextOf(patient, 1));
}

// The command file stays for the whole run, so an export started later from the window also writes its
// "Output File": a file that is no earlier export stays as it is and the test fails with the file's full
// path; an earlier export is replaced, and one run writing several tests into it replaces its own output.
TEST_F(ExportRunTest, TheCommandFilesOutputFileReplacesOnlyAnEarlierExport) {
    const std::string patient = ThreeTests("p.qvp");
    const std::string letter = "Dear colleague,\r\nthe readings follow.\r\n";
    const std::string output = dir.write("out/letter.txt", letter);
    TActionFile actionFile(
        dir.write("cmd.ini", "[Action]\r\nAction=open\r\nAutomatic Close=0\r\nPatient File=" + patient +
                                 "\r\nOutput File=" + output + "\r\n"));
    ExportRun run(settings, &actionFile);
    run.LoadOptions();
    const std::vector<ExportFailure> failures = run.ExportAll({{patient, 1}}, false, "");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Name, output);
    EXPECT_EQ(failures[0].Message,
              "Output file exists and is not an earlier output of this action: " + output);
    EXPECT_EQ(readBytes(output), letter);
    EXPECT_TRUE(run.Written().empty());

    // An earlier export: replaced; all three tests in one run, each replacing the last.
    const std::string earlier = TextOf(patient, 2);
    dir.write("out/letter.txt", earlier);
    EXPECT_TRUE(run.ExportAll({{patient, 0}}, false, "").empty());
    EXPECT_EQ(readBytes(output), TextOf(patient, 3));
    EXPECT_EQ(run.Written(), std::vector<std::string>(3, output));
}

}  // namespace
