// What a command file's report holds, through the whole program, read back with poppler's tools: a command
// file that names a report format other than the configuration's current one gets that format's title
// lines, summary type and graph type, the same report as when that format is the current one; and the demo
// studies' reports print no empty pre-study slot as a date of 0 or a pressure of 0.
#include "ProgramHarness.h"

#include "core/studyfile/QuelvinProFile.h"

#include "report/render/PdfTools.h"
#include "support/StudyBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using e2e::ProgramFolder;
using e2e::ProgramResult;
using testsupport::readBytes;
using testsupport::RunCommand;

namespace {

namespace fs = std::filesystem;

const std::string kBlocksLanguage = std::string(E2E_LANG_DIR) + "/lang-blocks/uitext.dll";

std::string Tok(int n) {
    return "\u00ABT" + std::to_string(n) + "\u00BB";
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A program folder with its command file, started on a "pdf" into "out.pdf" of test `test` of `study`;
// `format` is the command file's "Report Format" (none when empty).
struct PdfRun {
    std::unique_ptr<ProgramFolder> Folder;
    std::unique_ptr<e2e::RunningProgram> Program;
    std::string Pdf;

    PdfRun(const std::string& language, const std::string& settings,
           const std::function<std::string(const ProgramFolder&)>& study, int test,
           const std::string& format) {
        Folder = std::make_unique<ProgramFolder>(language);
        Folder->WriteConfig(settings);
        Pdf = Folder->File("out.pdf");
        std::string command = "[Action]\r\nAction=pdf\r\nAutomatic Dialog=1\r\nOutput File=" + Pdf +
                              "\r\nPatient File=" + study(*Folder) +
                              "\r\nTest Number=" + std::to_string(test) +
                              "\r\nResult File=" + Folder->File("res.ini") + "\r\n";
        // The format's name belongs to section "Data", with the other values a command file hands over.
        if (!format.empty()) command += "[Data]\r\nReport Format=" + format + "\r\n";
        WriteFile(Folder->File("cmd.ini"), command);
        Program = Folder->Start({"/A:" + Folder->File("cmd.ini")},
                                {"LANG=en_US.UTF-8", "CUPS_SERVER=" + Folder->File("no-cups.sock")});
    }

    // Waits for the run; a run that wrote its PDF and an empty result.
    void Finish() {
        const ProgramResult run = Folder->Finish(*Program, std::chrono::seconds(110));
        EXPECT_TRUE(run.Exited);
        EXPECT_TRUE(run.Boxes.empty());
        EXPECT_EQ(readBytes(Folder->File("res.ini")), "[Result]\r\n");
        ASSERT_TRUE(fs::exists(Pdf));
    }

    std::vector<std::string> Pages() const {
        const std::string all = RunCommand("pdftotext -layout '" + Pdf + "' -");
        std::vector<std::string> pages;
        std::string::size_type start = 0;
        for (std::string::size_type ff; (ff = all.find('\f', start)) != std::string::npos; start = ff + 1)
            pages.push_back(all.substr(start, ff - start));
        return pages;
    }

    // The bytes of each picture of the PDF, in order, as pdfimages writes them out.
    std::vector<std::string> Pictures() const {
        const std::string stem = Folder->File("pictures/p");
        fs::create_directories(fs::path(stem).parent_path());
        RunCommand("pdfimages -png '" + Pdf + "' '" + stem + "'");
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(fs::path(stem).parent_path())) files.push_back(entry);
        std::sort(files.begin(), files.end());
        std::vector<std::string> pictures;
        for (const fs::path& file : files) pictures.push_back(readBytes(file.string()));
        return pictures;
    }
};

// Where `token` first stands in `page`; npos when it does not.
std::string::size_type At(const std::string& page, const std::string& token) {
    return page.find(token);
}

// The configuration's current format "Current" and a second one, "Named": both print the summary and the
// patient page, each with its own title line, summary type and graph type (line and bar).
std::string TwoFormats(const std::string& current) {
    return "[Defaults]\r\nPrevious Config=Default\r\nResource File Name=uitext.dll\r\n[Config Default]\r\n"
           "First time=0\r\nDevice=3\r\nReport Format=" +
           current +
           "\r\n"
           "RptFmt Name Current=Current\r\nRptFmt Pages Current=1100000000\r\n"
           "RptFmt Title1 Current=Title of the current format\r\nRptFmt GraphTypeCurrent=1\r\n"
           "RptFmt GraphScaleCurrent=1\r\nRptFmt SummaryTypeCurrent=0\r\n"
           "RptFmt Name Named=Named\r\nRptFmt Pages Named=1100000000\r\n"
           "RptFmt Title1 Named=Title of the named format\r\nRptFmt GraphTypeNamed=2\r\n"
           "RptFmt GraphScaleNamed=1\r\nRptFmt SummaryTypeNamed=3\r\n";
}

// A day of readings with the notes every block prints.
std::string NotedStudy(const ProgramFolder& folder) {
    const std::string path = folder.File("p.qvp");
    quelvin::TQuelvinProFile file;
    file.Open(path);
    testsupport::SaveDownload(file, path, 48, [](int i) { return testsupport::VariedReading(i - 1, 3, 30); });
    auto batch = file.Batch();
    file.SetComments({"Slept well."});
    file.SetMedications({"None."});
    file.SetClinicalInterp({"Normal."});
    file.WriteFileCRC(0);
    return path;
}

TEST(CommandFileReportContent, TheNamedFormatGivesItsTitlesSummaryAndGraph) {
    for (const char* name : {"LANG", "LC_ALL", "LC_PAPER", "CUPS_SERVER"}) ::unsetenv(name);
    // Named by the command file; the same format as the current one; the current format alone.
    PdfRun named(kBlocksLanguage, TwoFormats("Current"), NotedStudy, 1, "Named");
    PdfRun current(kBlocksLanguage, TwoFormats("Named"), NotedStudy, 1, "");
    PdfRun other(kBlocksLanguage, TwoFormats("Current"), NotedStudy, 1, "");
    for (PdfRun* run : {&named, &current, &other}) run->Finish();
    if (HasFailure()) return;

    const std::vector<std::string> pages = named.Pages();
    ASSERT_EQ(pages.size(), 2u);
    for (const std::string& page : pages) {
        EXPECT_NE(At(page, "Title of the named format"), std::string::npos) << page;
        EXPECT_EQ(At(page, "Title of the current format"), std::string::npos) << page;
    }
    // Summary type 3: medications and comments on the summary page, pre-study and interpretation on the
    // patient page, each pair in that order.
    const std::string& summary = pages[0];
    const std::string& patient = pages[1];
    ASSERT_NE(At(patient, Tok(239)), std::string::npos);
    EXPECT_LT(At(summary, Tok(251)), At(summary, Tok(250)));
    EXPECT_NE(At(summary, Tok(250)), std::string::npos);
    EXPECT_EQ(At(summary, Tok(252)), std::string::npos);
    EXPECT_LT(At(patient, Tok(252)), At(patient, Tok(329)));
    EXPECT_NE(At(patient, Tok(329)), std::string::npos);
    EXPECT_EQ(At(patient, Tok(250)), std::string::npos);

    // The whole report is the one the named format gives as the current format: texts and pictures, the
    // bar graph included; the current format's report draws a line graph instead.
    EXPECT_EQ(pages, current.Pages());
    const std::vector<std::string> pictures = named.Pictures();
    ASSERT_FALSE(pictures.empty());
    // (Compared as a whole: a failure would print every picture's bytes.)
    EXPECT_TRUE(pictures == current.Pictures()) << "the pictures differ from those of the current format";
    const std::vector<std::string> others = other.Pictures();
    ASSERT_EQ(others.size(), pictures.size());
    EXPECT_FALSE(others == pictures) << "the graph does not follow the named format's graph type";
    const std::vector<std::string> otherPages = other.Pages();
    ASSERT_EQ(otherPages.size(), 2u);
    EXPECT_LT(At(otherPages[0], Tok(251)), At(otherPages[0], Tok(329)));
    EXPECT_LT(At(otherPages[1], Tok(250)), At(otherPages[1], Tok(252)));
}

// Every test of every demo study as a complete report (the stored format "Default" prints every page).
TEST(CommandFileReportContent, DemoReportsPrintNoEmptyPreStudySlot) {
    for (const char* name : {"LANG", "LC_ALL", "LC_PAPER", "CUPS_SERVER"}) ::unsetenv(name);
    const std::string settings =
        "[Defaults]\r\nPrevious Config=Default\r\nResource File Name=uitext.dll\r\n[Config Default]\r\n"
        "First time=0\r\nDevice=3\r\n";
    struct Demo {
        const char* file;
        int test;
    };
    const Demo demos[] = {{"Whitfield Anna - 24-hour test.qvp", 1},
                          {"Kimura Robert - two tests.qvp", 1},
                          {"Kimura Robert - two tests.qvp", 2},
                          {"Lowe Margaret - older model.qvp", 1},
                          {"Reyes Thomas - first generation.qvp", 1}};
    std::vector<std::unique_ptr<PdfRun>> runs;
    for (const Demo& demo : demos) {
        const auto study = [&demo](const ProgramFolder& folder) {
            const std::string patients = folder.File("patients");
            const std::string command =
                std::string("'") + QVP_DEMO_DATA_EXE + "' '" + patients + "' >/dev/null";
            if (std::system(command.c_str()) != 0) throw std::runtime_error("qvp-demo-data failed");
            return patients + "/" + demo.file;
        };
        runs.push_back(std::make_unique<PdfRun>("", settings, study, demo.test, ""));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(std::string(demos[i].file) + ", test " + std::to_string(demos[i].test));
        runs[i]->Finish();
        if (HasFatalFailure()) return;
        const std::string text = RunCommand("pdftotext -layout '" + runs[i]->Pdf + "' -");
        EXPECT_EQ(text.find("12/30/1899"), std::string::npos);
        EXPECT_EQ(text.find("0/ 0 mmHg"), std::string::npos);
        EXPECT_EQ(text.find("0/  0 mmHg"), std::string::npos);
        EXPECT_NE(text.find("Pre-Study Readings"), std::string::npos);
    }
    // The check reads the block: the first study's clinic readings are there.
    const std::string first = RunCommand("pdftotext -layout '" + runs[0]->Pdf + "' -");
    EXPECT_NE(first.find("03/03/2025:"), std::string::npos);
    EXPECT_NE(first.find("162/ 98 mmHg, 158/ 96 mmHg"), std::string::npos);
}

}  // namespace
