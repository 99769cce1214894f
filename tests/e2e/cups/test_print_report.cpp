// A study report printed from a command file through a real CUPS server (the fixture's private one, whose
// only queue is a PDF printer with Letter paper) comes out of the queue as the same document that the "pdf"
// action writes against that server: the same pages, the same paper and, page by page, the same ink box.
// The queue's PDF carries its text as drawn glyphs, so the text layer is not compared. A "Printer Name"
// that names no printer of the server prints nothing and fails the run.
#include "e2e/ProgramHarness.h"

#include "core/studyfile/QuelvinProFile.h"

#include "support/StudyBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace fs = std::filesystem;
using e2e::ProgramFolder;
using e2e::ProgramResult;
using testsupport::readBytes;

namespace {

const std::string kServerDir = CUPS_DIR;
const std::string kServer = kServerDir + "/cups.sock";
const std::string kOutput = kServerDir + "/out";

// The command's standard output; `status` gets its exit code.
std::string Capture(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    const int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct PdfLayout {
    int Pages = 0;
    std::string PageSize;  // "612 x 792", in points
};

PdfLayout LayoutOf(const std::string& pdf) {
    int status = 0;
    const std::string info = Capture("pdfinfo " + Quoted(pdf), status);
    PdfLayout layout;
    for (const std::string& line : e2e::SplitLines(info)) {
        if (line.rfind("Pages:", 0) == 0) layout.Pages = std::stoi(line.substr(6));
        if (line.rfind("Page size:", 0) == 0) {
            const std::string rest = line.substr(line.find_first_not_of(' ', 10));
            layout.PageSize = rest.substr(0, rest.find(" pts"));
        }
    }
    return layout;
}

// The smallest rectangle holding every pixel darker than paper white, in pixels of a 72 ppi grey rendering.
struct InkBox {
    bool Empty = true;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

InkBox InkOfPGM(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    EXPECT_EQ(magic, "P5") << path;
    EXPECT_EQ(maxValue, 255) << path;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    EXPECT_TRUE(in) << path;
    InkBox box;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)] >= 250)
                continue;
            if (box.Empty) box = {false, x, y, x, y};
            box.Left = std::min(box.Left, x);
            box.Right = std::max(box.Right, x);
            box.Top = std::min(box.Top, y);
            box.Bottom = std::max(box.Bottom, y);
        }
    }
    return box;
}

// The ink box of every page, rendered by pdftoppm at 72 ppi in grey into `folder`.
std::vector<InkBox> InkBoxes(const std::string& pdf, const fs::path& folder) {
    fs::create_directories(folder);
    int status = 0;
    Capture("pdftoppm -r 72 -gray " + Quoted(pdf) + " " + Quoted((folder / "page").string()), status);
    EXPECT_EQ(status, 0) << "pdftoppm " << pdf;
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".pgm") pages.push_back(entry.path());
    // "page-1.pgm" or "page-01.pgm": the numbers have one width within a document.
    std::sort(pages.begin(), pages.end());
    std::vector<InkBox> boxes;
    for (const fs::path& page : pages) boxes.push_back(InkOfPGM(page.string()));
    return boxes;
}

std::vector<fs::path> PdfsIn(const std::string& folder) {
    std::vector<fs::path> pdfs;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
    return pdfs;
}

bool QueueIsEmpty() {
    int status = 0;
    const std::string jobs = Capture(std::string("lpstat -o ") + CUPS_QUEUE + " 2>/dev/null", status);
    return status == 0 && jobs.empty();
}

// The stored format prints no page of its own: the report is the frame's page.
std::string Settings() {
    return "[Defaults]\r\nPrevious Config=Default\r\nResource File Name=uitext.dll\r\n[Config Default]\r\n"
           "First time=0\r\nDevice=3\r\nReport Format=Default\r\nRptFmt Name Default=Default\r\n"
           "RptFmt Pages Default=0000000000\r\n";
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int JobsEver() {
    int status = 0;
    const std::string jobs = Capture(std::string("lpstat -W all -o ") + CUPS_QUEUE + " 2>/dev/null", status);
    return static_cast<int>(e2e::SplitLines(jobs).size());
}

// The server is the fixture's; the language is German, whose paper is A4, so that Letter can only come from
// the server's default printer.
class PrintThroughCups : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        const std::string reason = Capture(Quoted(CUPS_SERVER_SCRIPT) + " check", status);
        if (status == 77) GTEST_SKIP() << reason;
        ASSERT_EQ(status, 0) << reason;
        ASSERT_TRUE(fs::exists(kServer))
            << "no server at " << kServer << ": the fixture cups_server did not start it";
        for (const char* name : {"LANG", "LC_ALL", "LC_PAPER"}) ::unsetenv(name);
        // lpstat asks the same server as the program.
        ::setenv("CUPS_SERVER", kServer.c_str(), 1);
        folder_.WriteConfig(Settings());
        quelvin::TQuelvinProFile maker;
        maker.Open(study_);
        testsupport::SaveDownload(maker, study_, 3, [](int i) { return testsupport::JuneReading(15, 9, i); });
    }

    // Runs the program on a command file "Action=<action>" for the study with "Automatic Dialog" 1 and
    // `values` ("Key=value\r\n" lines); returns the result file.
    std::string Run(const std::string& name, const std::string& action, const std::string& values) const {
        const std::string result = folder_.File(name + "-result.ini");
        WriteFile(folder_.File(name + ".ini"), "[Action]\r\nAction=" + action + "\r\nPatient File=" + study_ +
                                                   "\r\nAutomatic Dialog=1\r\n" + values +
                                                   "Result File=" + result + "\r\n");
        auto program = folder_.Start({"/A:" + folder_.File(name + ".ini")}, {"LANG=de_DE.UTF-8"});
        const ProgramResult run = folder_.Finish(*program, std::chrono::seconds(90));
        EXPECT_TRUE(run.Exited) << name;
        EXPECT_TRUE(run.Boxes.empty()) << name;
        return readBytes(result);
    }

    ProgramFolder folder_;
    const std::string study_ = folder_.File("p.qvp");
};

}  // namespace

TEST_F(PrintThroughCups, ThePrintedReportHasThePagesPaperAndInkOfThePdfAction) {
    const std::string direct = folder_.File("direct.pdf");
    EXPECT_EQ(Run("pdf", "pdf", "Output File=" + direct + "\r\n"), "[Result]\r\n");
    ASSERT_TRUE(fs::exists(direct));

    for (const fs::path& old : PdfsIn(kOutput)) fs::remove(old);
    // The queue's name in other letter case: printers are matched without it.
    std::string named = CUPS_QUEUE;
    for (char& c : named) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Run("print", "print", "Printer Name=" + named + "\r\n"), "[Result]\r\n");
    // The job has ended when the queue lists none and its PDF is there (the backend writes it while it runs).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && (PdfsIn(kOutput).empty() || !QueueIsEmpty()))
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const std::vector<fs::path> printed = PdfsIn(kOutput);
    ASSERT_EQ(printed.size(), 1u) << "PDFs in " << kOutput << " 30 seconds after the print run";

    const PdfLayout want = LayoutOf(direct);
    const PdfLayout got = LayoutOf(printed[0].string());
    EXPECT_EQ(want.PageSize, "612 x 792");
    EXPECT_GE(want.Pages, 1);
    EXPECT_EQ(got.Pages, want.Pages);
    EXPECT_EQ(got.PageSize, want.PageSize);

    const std::vector<InkBox> wantInk = InkBoxes(direct, folder_.File("direct-pages"));
    const std::vector<InkBox> gotInk = InkBoxes(printed[0].string(), folder_.File("printed-pages"));
    ASSERT_EQ(gotInk.size(), wantInk.size());
    for (std::size_t page = 0; page < wantInk.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const InkBox& w = wantInk[page];
        const InkBox& g = gotInk[page];
        ASSERT_FALSE(w.Empty) << "the PDF action's page is blank";
        ASSERT_FALSE(g.Empty) << "the printed page is blank";
        EXPECT_LE(std::abs(g.Left - w.Left), 2);
        EXPECT_LE(std::abs(g.Top - w.Top), 2);
        EXPECT_LE(std::abs(g.Right - w.Right), 2);
        EXPECT_LE(std::abs(g.Bottom - w.Bottom), 2);
    }
}

// With a printer there, a "Printer Name" that names none is a failure: nothing goes to any printer.
TEST_F(PrintThroughCups, AnUnknownPrinterNamePrintsNothing) {
    const int jobsBefore = JobsEver();
    EXPECT_EQ(Run("print", "print", "Printer Name=nosuch\r\n"),
              "[Result]\r\nResult Code=6\r\nResult Text=Action failed: Printer not found: nosuch\r\n");
    // A job the program had sent would be listed, pending or done.
    EXPECT_EQ(JobsEver(), jobsBefore);
}
