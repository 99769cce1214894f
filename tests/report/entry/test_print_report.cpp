// The report entry's decisions: preview, PDF and printer with and without a printer, cancelled dialogs, an
// abort from the status window, the save dialog's loop and "PDF Path", and a command file's report format.
#include "EntryFixture.h"

#include "report/render/RenderPDF.h"

#include <QFileDialog>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace entrytest {
namespace {

struct Case {
    const char* name;
    bool preview;
    bool pdf;
    bool printer;             // a usable printer
    const char* commandFile;  // section "Action" of a command file, or none
    bool saveAnswered;        // the save dialog answers "r.pdf", else it is cancelled
    bool printAnswered;       // the print dialog answers OK, else it is cancelled
    int result;
    bool generated;
    int warnings;
    const char* file;  // the one output file in the folder, or none
};

TEST_F(EntryTest, DecisionTable) {
    const std::string out = dir.file("out") + "/p.pdf";
    const std::string printIntoFile =
        "Action=print\r\nAutomatic Dialog=1\r\nOutput File=" + out + "\r\nPrinter Name=nosuch\r\n";
    const Case cases[] = {
        {"preview wins over pdf", true, true, true, nullptr, true, false, 1, true, 0, nullptr},
        {"preview without printer", true, false, false, nullptr, false, false, 1, true, 0, nullptr},
        {"pdf without printer", false, true, false, nullptr, true, false, 1, true, 0, "r.pdf"},
        {"print without printer", false, false, false, nullptr, false, true, 7, false, 1, nullptr},
        {"command file prints without printer", false, false, false, "Action=print\r\n", false, true, 7,
         false, 0, nullptr},
        {"command file prints into a file", false, false, false, printIntoFile.c_str(), false, false, 1, true,
         0, "out/p.pdf"},
        {"save dialog cancelled", false, true, true, nullptr, false, false, 1, false, 0, nullptr},
        {"print dialog cancelled", false, false, true, nullptr, false, false, 1, false, 0, nullptr},
        {"printed", false, false, true, nullptr, false, true, 1, true, 0, "printed.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"r.pdf", "printed.pdf", "out/p.pdf"})
            std::filesystem::remove(dir.file(name));
        Generated.clear();
        windowStatus.calls.clear();
        SaveAsked.clear();
        Warnings = 0;
        PrintAsked = 0;
        HasPrinter = c.printer;
        SaveAnswers.clear();
        if (c.saveAnswered) SaveAnswers.push_back(dir.file("r.pdf"));
        PrintAnswer = c.printAnswered ? std::optional<PrintChoice>(PrintChoice{}) : std::nullopt;
        ActionFile.reset();
        if (c.commandFile != nullptr) UseCommandFile(c.commandFile);

        ModalCloser closer;
        EXPECT_EQ(PrintReport(*context, c.preview, c.pdf, nullptr), c.result);
        EXPECT_EQ(Generated.size(), c.generated ? 1u : 0u);
        // The status shows only while a report is written.
        const std::vector<std::string> shown{"show 1", "hide"};
        EXPECT_EQ(windowStatus.calls, c.generated ? shown : std::vector<std::string>());
        EXPECT_EQ(PrinterStatusWindow(), nullptr);
        EXPECT_EQ(Warnings, c.warnings);
        EXPECT_EQ(SaveAsked.size(), !c.preview && c.pdf ? 1u : 0u);
        for (const char* name : {"r.pdf", "printed.pdf", "out/p.pdf"})
            EXPECT_EQ(Exists(name), c.file != nullptr && std::string(c.file) == name) << name;
    }
    // The printer named for a file that exists nowhere only loses its say over the paper.
    EXPECT_NE(LogText().find("nosuch"), std::string::npos);
}

TEST_F(EntryTest, AbortOnPageTwoWritesNothing) {
    Pages = 3;
    OnPage = [](int page, ReportWriter&) {
        if (page != 2) return;
        TDlgPrinterStatus* window = PrinterStatusWindow();
        ASSERT_NE(window, nullptr);
        window->findChild<QPushButton*>("btAbort")->click();
    };
    SaveAnswers.push_back(dir.file("r.pdf"));
    EXPECT_EQ(PrintReport(*context, false, true, nullptr), ReportAborted);
    EXPECT_FALSE(Exists("r.pdf"));
    EXPECT_EQ(PrinterStatusWindow(), nullptr);
}

// A name with one of the program's data-file extensions reopens the dialog with ".pdf" added; "PDF Path"
// follows only a file that was written.
TEST_F(EntryTest, SaveDialogLoopAndPdfPath) {
    const std::string start = settings.GetPDFPath();
    SaveAnswers = {dir.file("x.qvp"), dir.file("y.ENC"), dir.file("x.pdf")};
    EXPECT_EQ(PrintReport(*context, false, true, nullptr), ReportDone);
    ASSERT_EQ(SaveAsked.size(), 3u);
    EXPECT_EQ(SaveAsked[0].Folder, start);
    EXPECT_EQ(SaveAsked[0].Name, "");
    EXPECT_EQ(SaveAsked[1].Name, "x.qvp.pdf");
    EXPECT_EQ(SaveAsked[2].Name, "y.ENC.pdf");
    EXPECT_EQ(SaveAsked[0].Filter, "PDF files (*.pdf)");
    EXPECT_TRUE(Exists("x.pdf"));
    EXPECT_FALSE(Exists("x.qvp") || Exists("y.ENC") || Exists("x.qvp.pdf"));
    EXPECT_EQ(Generated.size(), 1u);
    const std::string written = dir.path().string() + "/";
    EXPECT_EQ(settings.GetPDFPath(), written);

    // Cancelled, and a file that cannot be written (a file stands where its folder should be): unchanged.
    settings.SetPDFPath(start);
    SaveAnswers = {std::nullopt};
    EXPECT_EQ(PrintReport(*context, false, true, nullptr), ReportDone);
    EXPECT_EQ(settings.GetPDFPath(), start);
    std::ofstream(dir.file("blocker")) << "x";
    SaveAnswers = {dir.file("blocker") + "/r.pdf"};
    try {
        PrintReport(*context, false, true, nullptr);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& error) {
        EXPECT_EQ(
            std::string(error.what()).rfind("PDF file not written: " + dir.file("blocker") + "/r.pdf: ", 0),
            0u)
            << error.what();
    }
    EXPECT_EQ(settings.GetPDFPath(), start);
}

TEST_F(EntryTest, SaveDialogCanCloseAndFilter) {
    struct Row {
        const char* name;
        bool closes;
        const char* box;
    };
    for (const Row& row : {Row{"/a/x.qvp", false, "x.qvp.pdf"}, Row{"/a/y.ENC", false, "y.ENC.pdf"},
                           Row{"z.Qzw", false, "z.Qzw.pdf"}, Row{"/a/x.pdf", true, ""}, Row{"/a/x", true, ""},
                           Row{"/a/x.qvp.pdf", true, ""}}) {
        std::string box;
        EXPECT_EQ(SaveDialogCanClose(row.name, box), row.closes) << row.name;
        EXPECT_EQ(box, row.box) << row.name;
    }
    // The rule is the program's own, not the language library's: it holds without one.
    TResourceDLL* const loaded = ResourceObject;
    ResourceObject = nullptr;
    std::string box;
    const bool closes = SaveDialogCanClose("/a/x.qvp", box);
    ResourceObject = loaded;
    EXPECT_FALSE(closes);
    EXPECT_EQ(box, "x.qvp.pdf");
    EXPECT_EQ(QtFileFilter("PDF files (*.pdf)|*.pdf"), "PDF files (*.pdf)");
    EXPECT_EQ(QtFileFilter("A (*.a)|*.a|B (*.b)|*.b"), "A (*.a);;B (*.b)");
}

// The program's own save dialog: Qt's, in the folder asked, the name in its box, the filter and the suffix.
TEST_F(EntryTest, TheRealSaveDialog) {
    std::filesystem::create_directory(dir.file("pdfs"));
    QStringList seen;
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen << dialog->directory().dirName() << dialog->nameFilters() << dialog->defaultSuffix()
             << QString::number(dialog->testOption(QFileDialog::DontUseNativeDialog))
             << QString::number(dialog->acceptMode() == QFileDialog::AcceptSave);
        seen << dialog->selectedFiles().value(0).section('/', -1);
        dialog->selectFile("chosen");
        static_cast<QDialog*>(dialog)->accept();  // as its Save button does
    });
    const std::optional<std::string> chosen =
        ShowPdfSaveDialog(dir.file("pdfs"), "x.qvp.pdf", "PDF files (*.pdf)");
    EXPECT_EQ(seen, (QStringList{"pdfs", "PDF files (*.pdf)", "pdf", "1", "1", "x.qvp.pdf"}));
    EXPECT_EQ(chosen, dir.file("pdfs") + "/chosen.pdf");
    // No print server: no printer.
    EXPECT_FALSE(PrinterAvailable());
}

// A command file's "Report Format" replaces the caller's format; a name not stored gives "Default" with
// every page, and a log line says so.
TEST_F(EntryTest, CommandFileReportFormat) {
    TReportFormat night = frametest::FrameTest::FormatWithPages({1});
    night.Name = "Night";
    night.Titles[0] = "Night title";
    ASSERT_TRUE(settings.WriteReportFormat("Night", night));
    TReportFormat caller = frametest::FrameTest::FormatWithPages({1});
    caller.Name = "Caller";
    caller.Titles[0] = "Caller title";
    std::vector<std::size_t> titlesInHeader;
    OnPage = [&](int page, ReportWriter& w) {
        if (page == 1) titlesInHeader.push_back(w.Document().FindTexts(1, "Night title").size());
    };

    UseCommandFile("Action=pdf\r\nOutput File=" + dir.file("n.pdf") + "\r\n", "Report Format=Night\r\n");
    EXPECT_EQ(PrintReport(*context, false, true, &caller), ReportDone);
    UseCommandFile("Action=pdf\r\nOutput File=" + dir.file("d.pdf") + "\r\n", "Report Format=Nosuch\r\n");
    EXPECT_EQ(PrintReport(*context, false, true, &caller), ReportDone);
    ASSERT_EQ(Generated.size(), 2u);
    EXPECT_EQ(Generated[0], "Night | Night title | 1 pages");
    EXPECT_EQ(Generated[1], "Default |  | 10 pages");
    EXPECT_EQ(titlesInHeader, (std::vector<std::size_t>{1, 0}));
    EXPECT_NE(LogText().find("Report format not found: Nosuch"), std::string::npos);
    EXPECT_TRUE(Exists("n.pdf") && Exists("d.pdf"));
}

// A command file's "Output File" that names a data file, the "Patient File" by another spelling, a file that
// is no earlier PDF (also when the report is made from the window while the command file stays, and when it
// is printed into the file), or a printer nobody has: refused with its text before anything is written.
TEST_F(EntryTest, CommandFileRefusals) {
    std::filesystem::create_directory(dir.file("sub"));
    std::ofstream(dir.file("p.qvp")) << "keep";
    const std::string notes = dir.file("notes.txt");
    std::ofstream(notes) << "Dear colleague,\n";
    // Another name of the same file.
    std::filesystem::create_hard_link(studyPath, dir.file("same.pdf"));
    struct Row {
        std::string action;
        bool pdf;
        std::string text;
    };
    const std::string foreign = "Output file exists and is not an earlier output of this action: " + notes;
    const Row rows[] = {
        {"Action=pdf\r\nOutput File=" + dir.file("p.qvp") + "\r\n", true,
         "Output file refused: " + dir.file("p.qvp")},
        {"Action=pdf\r\nPatient File=" + studyPath + "\r\nOutput File=" + dir.file("sub") +
             "/../same.pdf\r\n",
         true, "Output file refused: " + dir.file("sub") + "/../same.pdf"},
        {"Action=pdf\r\nOutput File=" + notes + "\r\n", true, foreign},
        {"Action=open\r\nAutomatic Close=0\r\nOutput File=" + notes + "\r\n", true, foreign},
        {"Action=print\r\nAutomatic Dialog=1\r\nOutput File=" + notes + "\r\n", false, foreign},
        {"Action=print\r\nPrinter Name=nosuch\r\n", false, "Printer not found: nosuch"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        UseCommandFile(row.action);
        try {
            PrintReport(*context, false, row.pdf, nullptr);
            ADD_FAILURE() << "not refused";
        } catch (const Exception& error) {
            EXPECT_EQ(error.what(), row.text);
        }
    }
    EXPECT_TRUE(Generated.empty());
    EXPECT_EQ(testsupport::readBytes(dir.file("p.qvp")), "keep");
    EXPECT_EQ(testsupport::readBytes(notes), "Dear colleague,\n");
    EXPECT_NE(LogText().find(foreign), std::string::npos);

    // An earlier PDF is replaced, also by printing into it.
    const std::string earlier = dir.file("earlier.pdf");
    for (const bool pdf : {true, false}) {
        std::ofstream(earlier, std::ios::trunc) << "%PDF-1.4\n% an earlier report\n";
        UseCommandFile(std::string(pdf ? "Action=pdf" : "Action=print") + "\r\nOutput File=" + earlier +
                       "\r\n");
        EXPECT_EQ(PrintReport(*context, false, pdf, nullptr), 1);
        const std::string bytes = testsupport::readBytes(earlier);
        EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
        EXPECT_EQ(bytes.find("an earlier report"), std::string::npos);
    }
}

// A file the user may not write keeps its bytes, also for root; the run fails with the file's name and why.
TEST_F(EntryTest, ReadOnlyOutputFileIsKept) {
    const std::string path = dir.file("ro.pdf");
    // An earlier PDF, so that only its mode stands in the way.
    std::ofstream(path) << "%PDF-1.4 old";
    std::filesystem::permissions(path, std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    UseCommandFile("Action=pdf\r\nOutput File=" + path + "\r\n");
    try {
        PrintReport(*context, false, true, nullptr);
        ADD_FAILURE() << "written";
    } catch (const Exception& error) {
        EXPECT_EQ(error.what(), "PDF file not written: " + path + ": " + std::strerror(EACCES));
    }
    EXPECT_EQ(testsupport::readBytes(path), "%PDF-1.4 old");
}

// A printer that fails in a command-file run: the result gets a fixed text, never the printing system's
// words or the queue's name; the log keeps them.
TEST_F(EntryTest, PrinterFailureInACommandFileRun) {
    ReportDialogSeams().PrintDialog = [this](QPrinter& printer, PrintChoice&, int) {
        printer.setOutputFileName(QString::fromStdString(dir.file("nofolder") + "/queue.pdf"));
        return true;
    };
    UseCommandFile("Action=print\r\nAutomatic Dialog=0\r\n");
    try {
        PrintReport(*context, false, false, nullptr);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Printing failed.");
    }
    EXPECT_NE(LogText().find("queue.pdf"), std::string::npos);
}

// Folders made for a PDF that is then not written go again; folders that were there stay.
TEST_F(EntryTest, FoldersOfAnUnwrittenPdfGo) {
    std::filesystem::create_directory(dir.file("have"));
    const std::string out = dir.file("have") + "/new/sub/r.pdf";
    UseCommandFile("Action=pdf\r\nOutput File=" + out + "\r\n");
    SetBeforePdfPageHook([](int) { throw std::runtime_error("disk full"); });
    try {
        PrintReport(*context, false, true, nullptr);
        ADD_FAILURE() << "written";
    } catch (const Exception& error) {
        EXPECT_EQ(error.what(), "PDF file not written: " + out + ": disk full");
    }
    SetBeforePdfPageHook(nullptr);
    EXPECT_TRUE(Exists("have"));
    EXPECT_FALSE(Exists("have/new"));
}

// A page range that lies wholly beyond the report is refused with a text; one that reaches into it prints
// the pages it holds.
TEST_F(EntryTest, PageRangeBeyondTheReport) {
    Pages = 2;
    PrintAnswer = PrintChoice{5, 6, 1};
    try {
        PrintReport(*context, false, false, nullptr);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Pages 5 to 6 are not in the report, which has 2 pages.");
    }
    EXPECT_FALSE(Exists("printed.pdf"));

    PrintAnswer = PrintChoice{2, 6, 1};
    EXPECT_EQ(PrintReport(*context, false, false, nullptr), ReportDone);
    EXPECT_TRUE(Exists("printed.pdf"));
}

}  // namespace
}  // namespace entrytest
