// Reports from a command file through the whole program, with no printer (the print system is asked at a
// socket that does not exist): "pdf" into folders that do not exist yet, on the paper of the user's
// territory, read back with poppler's pdfinfo and pdftotext; and the failures that write code 6 and leave
// no output.
#include "ProgramHarness.h"

#include "core/studyfile/QuelvinProFile.h"

#include "support/StudyBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using e2e::ProgramFolder;
using e2e::ProgramResult;
using testsupport::readBytes;

namespace {

namespace fs = std::filesystem;

const std::string kLanguage = std::string(E2E_LANG_DIR) + "/lang-report/uitext.dll";

// The stored format prints no page of its own: the report is the frame's page.
std::string Settings() {
    return "[Defaults]\r\nPrevious Config=Default\r\nResource File Name=uitext.dll\r\n[Config Default]\r\n"
           "First time=0\r\nDevice=3\r\nReport Format=Default\r\nRptFmt Name Default=Default\r\n"
           "RptFmt Pages Default=0000000000\r\n";
}

std::string Study(const ProgramFolder& folder, const std::string& name) {
    const std::string path = folder.File(name);
    quelvin::TQuelvinProFile maker;
    maker.Open(path);
    testsupport::SaveDownload(maker, path, 3, [](int i) { return testsupport::JuneReading(15, 9, i); });
    return path;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The language and the print system come from the test, not from whoever runs it.
class ReportRun : public ::testing::Test {
protected:
    ReportRun() {
        for (const char* name : {"LANG", "LC_ALL", "LC_PAPER", "CUPS_SERVER"}) ::unsetenv(name);
    }

    std::unique_ptr<e2e::RunningProgram> Start(const ProgramFolder& folder, const std::string& command,
                                               const std::string& lang = "en_US.UTF-8") {
        WriteFile(folder.File("cmd.ini"), command);
        return folder.Start({"/A:" + folder.File("cmd.ini")},
                            {"LANG=" + lang, "CUPS_SERVER=" + folder.File("no-cups.sock")});
    }
};

struct Word {
    std::string Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

// The words of page 1 with their boxes (points, from the top left).
std::vector<Word> WordsOf(const std::string& pdf) {
    const std::string html = RunCommand("pdftotext -bbox -f 1 -l 1 '" + pdf + "' -");
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back(
            {(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return words;
}

const Word* Find(const std::vector<Word>& words, const std::string& start) {
    for (const Word& w : words)
        if (w.Text.rfind(start, 0) == 0) return &w;
    return nullptr;
}

TEST_F(ReportRun, PdfIntoNewFoldersOnTheTerritorysPaper) {
    struct Paper {
        const char* lang;
        const char* size;
    };
    const Paper papers[] = {{"en_US.UTF-8", "612 x 792"}, {"de_DE.UTF-8", "595 x 842"}};
    std::vector<std::unique_ptr<ProgramFolder>> folders;
    std::vector<std::unique_ptr<e2e::RunningProgram>> programs;
    for (const Paper& paper : papers) {
        auto folder = std::make_unique<ProgramFolder>(kLanguage);
        folder->WriteConfig(Settings());
        const std::string command =
            "[Action]\r\nAction=pdf\r\nAutomatic Dialog=1\r\nOutput File=out/sub/r.pdf\r\n"
            "Patient File=" +
            Study(*folder, "p.qvp") + "\r\nResult File=" + folder->File("res.ini") + "\r\n";
        programs.push_back(Start(*folder, command, paper.lang));
        folders.push_back(std::move(folder));
    }
    for (std::size_t i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(papers[i].lang);
        const ProgramFolder& folder = *folders[i];
        const ProgramResult run = folder.Finish(*programs[i], std::chrono::seconds(90));
        EXPECT_TRUE(run.Exited);
        EXPECT_EQ(readBytes(folder.File("res.ini")), "[Result]\r\n");
        const std::string pdf = folder.File("out/sub/r.pdf");
        ASSERT_TRUE(fs::exists(pdf));
        const std::string info = RunCommand("pdfinfo '" + pdf + "'");
        EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
        EXPECT_TRUE(
            std::regex_search(info, std::regex(std::string("Page size: +") + papers[i].size + " pts")))
            << info;
        if (i != 0) continue;

        // Letter without a printer's border: margins of half an inch at the sides, an inch at the bottom.
        const std::vector<Word> words = WordsOf(pdf);
        const Word* title = Find(words, "«T232»");
        ASSERT_NE(title, nullptr);
        EXPECT_NEAR((title->XMin + title->XMax) / 2, 306, 1.0);
        // The left text position: the section's left plus the width of "X" in Arial 9 (0.667 em).
        const Word* patient = Find(words, "«T234»");
        ASSERT_NE(patient, nullptr);
        EXPECT_NEAR(patient->XMin, 36 + 9 * 0.667, 0.5);
        const Word* footer = Find(words, "«T238");
        ASSERT_NE(footer, nullptr);
        EXPECT_GT(footer->YMin, 720);
        EXPECT_NE(Find(words, "1»"), nullptr);
    }
}

// Each failure writes code 6 with its text and leaves no output; printing into a file needs no printer.
TEST_F(ReportRun, FailuresWriteCodeSix) {
    struct Row {
        const char* name;
        std::string action;  // lines of section "Action" after the patient and result files
        std::string result;  // the result text, empty for no code
        const char* output;  // the file that must (success) or must not (failure) exist
    };
    const std::vector<Row> rows = {
        {"data file", "Action=pdf\r\nOutput File=p.qvp\r\n", "Action failed: Output file refused: p.qvp",
         nullptr},
        {"the patient file by another path", "Action=pdf\r\nOutput File=sub/../study.dat\r\n",
         "Action failed: Output file refused: sub/../study.dat", nullptr},
        {"print without printer", "Action=print\r\n", "Action failed: No usable printer.", nullptr},
        {"print into a file without printer", "Action=print\r\nOutput File=out/printed.pdf\r\n", "",
         "out/printed.pdf"},
    };
    std::vector<std::unique_ptr<ProgramFolder>> folders;
    std::vector<std::unique_ptr<e2e::RunningProgram>> programs;
    for (const Row& row : rows) {
        auto folder = std::make_unique<ProgramFolder>(kLanguage);
        folder->WriteConfig(Settings());
        fs::create_directory(folder->File("sub"));
        const std::string study = Study(*folder, "study.dat");
        WriteFile(folder->File("p.qvp"), "keep these bytes");
        const std::string command = "[Action]\r\nPatient File=" + study +
                                    "\r\nResult File=" + folder->File("res.ini") +
                                    "\r\nAutomatic Dialog=1\r\n" + row.action;
        programs.push_back(Start(*folder, command));
        folders.push_back(std::move(folder));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const ProgramFolder& folder = *folders[i];
        const ProgramResult run = folder.Finish(*programs[i], std::chrono::seconds(90));
        EXPECT_TRUE(run.Exited);
        const std::string expected = row.result.empty()
                                         ? "[Result]\r\n"
                                         : "[Result]\r\nResult Code=6\r\nResult Text=" + row.result + "\r\n";
        EXPECT_EQ(readBytes(folder.File("res.ini")), expected);
        EXPECT_EQ(readBytes(folder.File("p.qvp")), "keep these bytes");
        EXPECT_TRUE(run.Boxes.empty());
        if (row.output != nullptr) {
            EXPECT_TRUE(fs::exists(folder.File(row.output)));
        } else {
            EXPECT_FALSE(fs::exists(folder.File("out")));
        }
    }
}

}  // namespace
