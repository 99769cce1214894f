// The whole report through the program: a command file "pdf" on a reviewed study of 300 readings (every
// tenth excluded, diary comments, three calipers, a comparison test in the file) with every page chosen and
// white coat and AASI on, read back with poppler's tools. The page count agrees with every footer, each
// section's heading opens its own pages in print order, and each graph page holds its pictures at 96 pixels
// per inch beside the header's logo. A command-file run shows no comparison (its compare mode is the main
// window's first, the hourly averages), so the comparison page is not printed.
#include "ProgramHarness.h"

#include "report/pages/whole/WholePdf.h"
#include "report/pages/whole/WholeStudy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

using e2e::ProgramFolder;
using e2e::ProgramResult;

namespace {

const std::string kLanguage = std::string(E2E_LANG_DIR) + "/lang-whole/uitext.dll";

std::string Settings() {
    return "[Defaults]\r\nPrevious Config=Default\r\nResource File Name=uitext.dll\r\n"
           "Enable white coat analysis=1\r\nEnable AASI=1\r\n[Config Default]\r\nFirst time=0\r\nDevice=3\r\n"
           "Report Format=Default\r\nRptFmt Name Default=Default\r\nRptFmt Pages Default=1111111111\r\n";
}

// The first page (from 1) whose text holds `token`; 0 when none does.
int FirstPageWith(const std::vector<std::string>& pages, const std::string& token) {
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].find(token) != std::string::npos) return static_cast<int>(i) + 1;
    return 0;
}

TEST(CommandFileWholeReport, EveryPageOfAReviewedStudy) {
    for (const char* name : {"LANG", "LC_ALL", "LC_PAPER", "CUPS_SERVER"}) ::unsetenv(name);
    ProgramFolder folder(kLanguage);
    folder.WriteConfig(Settings());
    const std::string study = folder.File("whole.qvp");
    const int test = wholereport::WriteStudy(study, {300}).front();
    const std::string command =
        "[Action]\r\nAction=pdf\r\nAutomatic Dialog=1\r\nOutput File=out/whole.pdf\r\n"
        "Patient File=" +
        study + "\r\nTest Number=" + std::to_string(test) + "\r\nResult File=" + folder.File("res.ini") +
        "\r\n";
    std::ofstream(folder.File("cmd.ini"), std::ios::binary | std::ios::trunc) << command;
    auto program = folder.Start({"/A:" + folder.File("cmd.ini")},
                                {"LANG=en_US.UTF-8", "CUPS_SERVER=" + folder.File("no-cups.sock")});
    const ProgramResult run = folder.Finish(*program, std::chrono::seconds(110));
    ASSERT_TRUE(run.Exited);
    EXPECT_EQ(testsupport::readBytes(folder.File("res.ini")), "[Result]\r\n");
    EXPECT_TRUE(run.Boxes.empty());
    const std::string pdf = folder.File("out/whole.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf));

    // pdfinfo's pages are the N of every footer, and each footer numbers its own page.
    const std::vector<std::string> pages = wholereport::PageTexts(pdf);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(testsupport::PdfInfo(pdf, "Pages"), std::to_string(pages.size()));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const wholereport::Footer footer = wholereport::FooterOf(pages[i]);
        EXPECT_EQ(footer.Page, static_cast<int>(i) + 1);
        EXPECT_EQ(footer.Count, static_cast<int>(pages.size())) << "page " << i + 1;
    }

    // Each heading first appears after the one before it; the summary opens the report.
    const std::vector<int> printed = {1, 2, 3, 4, 6, 8, 9};
    std::map<int, int> firstPage = {{0, 1}};
    int previous = 1;
    for (const int item : printed) {
        const std::string& token = wholereport::HeadingTokens().at(item);
        const int page = FirstPageWith(pages, token);
        EXPECT_GT(page, previous) << token;
        firstPage[item] = page;
        previous = std::max(previous, page);
    }
    EXPECT_EQ(FirstPageWith(pages, wholereport::HeadingTokens().at(7)), 0) << "no comparison in mode 0";

    // The logo is the one picture of the patient page; every page has it once, and the summary, graph,
    // hourly and histogram pages their graphs, all at 96 pixels per inch across.
    const std::vector<wholereport::PdfImage> images = wholereport::Images(pdf);
    const std::vector<wholereport::PdfImage> patientPage = wholereport::ImagesOn(images, firstPage[1]);
    ASSERT_EQ(patientPage.size(), 1u);
    const wholereport::PdfImage logo = patientPage.front();
    const std::map<int, std::size_t> pictures = {
        {firstPage[0], 1}, {firstPage[4], 1}, {firstPage[6], 1}, {firstPage[8], 8}};
    for (int page = 1; page <= static_cast<int>(pages.size()); ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::vector<wholereport::PdfImage> on = wholereport::ImagesOn(images, page);
        EXPECT_EQ(std::count_if(on.begin(), on.end(),
                                [&](const wholereport::PdfImage& image) {
                                    return image.Width == logo.Width && image.Height == logo.Height;
                                }),
                  1);
        const auto it = pictures.find(page);
        EXPECT_EQ(on.size(), 1 + (it == pictures.end() ? 0 : it->second));
        for (const wholereport::PdfImage& image : on) EXPECT_EQ(image.XPpi, 96);
    }
}

}  // namespace
