#pragma once
// What the report entry's tests share: the frame tests' study, settings and headless context; a builder
// with test section printers (the summary section records the active format, then writes `Pages` pages,
// each page calling `OnPage`), the
// real printing-status window behind a recorder; the save and print dialogs, the printer check and the
// no-printer warning answered by the test; a log; and a command file when a case asks for one.

#include "../FrameFixture.h"

#include "core/commandfile/ActionFile.h"
#include "core/runtime/Log.h"
#include "platform/TextCodec.h"
#include "report/DlgPrinterStatus.h"
#include "report/PrintReport.h"
#include "report/ReportDialogs.h"

#include "support/QtApp.h"

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace entrytest {

using namespace quelvin;
using frametest::Tok;

// Records the status calls and passes them on to the program's status window.
class WindowStatus : public ReportStatus {
public:
    void Show(bool abortable, std::function<void()> onAbort) override {
        calls.push_back(abortable ? "show 1" : "show 0");
        window.Show(abortable, std::move(onAbort));
    }
    void SetText(const std::string& text) override { window.SetText(text); }
    void Hide() override {
        calls.push_back("hide");
        window.Hide();
    }
    std::vector<std::string> calls;
    ProgramPrinterStatus window;
};

struct SaveAsk {
    std::string Folder;
    std::string Name;
    QString Filter;
};

// Closes any modal window (the preview) with Done as soon as it is up.
class ModalCloser {
public:
    ModalCloser() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            ++Closed;
            if (auto* done = modal->findChild<QPushButton*>("btDone")) {
                done->click();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->done(1);
            }
        });
        timer_.start();
    }
    int Closed = 0;

private:
    QTimer timer_;
};

// No printer: the print system is asked at a socket that does not exist (before anything asks it).
struct NoPrintServer {
    NoPrintServer() { ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1); }
};

class EntryTest : public NoPrintServer, public testsupport::QtAppFirst, public frametest::FrameTest {
protected:
    // The entry's own language library; only the entry's files include this header.
    EntryTest() : FrameTest(ENTRY_TEST_LANG) {
        log = std::make_unique<TLog>(dir.file("quellog.txt"));
        InstallProgramLog(log.get());
        savedDialogs = ReportDialogSeams();
        savedMaker = ReportBuilderMaker();
        ReportDialogs& seams = ReportDialogSeams();
        seams.SaveDialog = [this](const std::string& folder, const std::string& name, const QString& filter) {
            SaveAsked.push_back({folder, name, filter});
            std::optional<std::string> answer;
            if (!SaveAnswers.empty()) {
                answer = SaveAnswers.front();
                SaveAnswers.pop_front();
            }
            return answer;
        };
        seams.PrintDialog = [this](QPrinter& printer, PrintChoice& choice, int) {
            ++PrintAsked;
            if (!PrintAnswer) return false;
            choice = *PrintAnswer;
            // The chosen "printer" is a PDF file, which the test reads back.
            printer.setOutputFileName(QString::fromStdString(dir.file("printed.pdf")));
            return true;
        };
        seams.PrinterAvailable = [this] { return HasPrinter; };
        seams.NoPrinterWarning = [this] { ++Warnings; };
        ReportBuilderMaker() = [this](ReportContext& c, const PageSetup& setup) {
            auto made = std::make_unique<TReportBuilder>(c, metrics, setup);
            made->SetSections(Sections());
            made->SetStatus(&windowStatus);
            made->SetPumpFunction([] { QApplication::processEvents(); });
            return made;
        };
        MakeContext(AddTest(10));
    }

    ~EntryTest() override {
        ReportDialogSeams() = savedDialogs;
        ReportBuilderMaker() = savedMaker;
        ActionFile.reset();
        InstallProgramLog(nullptr);
    }

    // The summary section: `Pages` pages; `OnPage` at each page with its number.
    ReportSections Sections() {
        ReportSections sections;
        sections[rsSummary] = [this](TReportBuilder& b, ReportWriter& w) {
            const TReportFormat& format = b.ActiveReportFormat();
            const auto pages = std::count(format.PageFlags.begin(), format.PageFlags.end(), true);
            Generated.push_back(format.Name + " | " + format.Titles[0] + " | " + std::to_string(pages) +
                                " pages");
            b.StartSection(w);
            for (int page = 1; page <= Pages; ++page) {
                if (page > 1) b.ContinueOnNewPage(w);
                w.Println("page " + std::to_string(page));
                if (OnPage) OnPage(page, w);
            }
        };
        return sections;
    }

    // A command file in the test's folder; `action` lines go to section "Action", `data` to "Data".
    void UseCommandFile(const std::string& action, const std::string& data = {}) {
        const std::string path = dir.file("cmd.ini");
        std::ofstream(path, std::ios::binary) << "[Action]\r\n" << action << "[Data]\r\n" << data;
        ActionFile = std::make_unique<TActionFile>(path);
    }

    std::string LogText() const { return testsupport::readBytes(dir.file("quellog.txt")); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }

    std::unique_ptr<TLog> log;
    ReportDialogs savedDialogs;
    ReportBuilderFactory savedMaker;
    WindowStatus windowStatus;

    int Pages = 1;
    std::function<void(int page, ReportWriter& writer)> OnPage;
    std::vector<std::string> Generated;

    std::deque<std::optional<std::string>> SaveAnswers;
    std::vector<SaveAsk> SaveAsked;
    std::optional<PrintChoice> PrintAnswer;
    int PrintAsked = 0;
    bool HasPrinter = true;
    int Warnings = 0;
};

}  // namespace entrytest
