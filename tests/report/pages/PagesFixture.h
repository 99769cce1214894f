#pragma once
// What the tests of the report's pages share: a study made through the core with any number of readings, a
// headless builder printing the real section printers (`ReportPages()`), and queries of the written
// document's text items by the test language's tokens («Tnnn») and page. Builds on the frame's fixture
// (tests/report/FrameFixture.h): its folder, settings, test language, fixed-width metrics and status.

#include "../FrameFixture.h"

#include "core/studyfile/BPRec.h"
#include "report/pages/ReportPages.h"

#include "support/QtApp.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagestest {

using namespace quelvin;
using frametest::kChar;
using frametest::kLine;
using frametest::LoosePage;
using frametest::Tok;

// The token of language text `n` as the test language holds it: "«T<n>»".
inline std::string T(int n) {
    return Tok("T" + std::to_string(n));
}

// Whether `text` holds the token of text `n`, also in a text with placeholders ("«T<n> ...»").
inline bool HasToken(std::string_view text, int n) {
    const std::string stem = "\xABT" + std::to_string(n);
    for (std::size_t at = text.find(stem); at != std::string_view::npos; at = text.find(stem, at + 1)) {
        const std::size_t next = at + stem.size();
        if (next < text.size() && (text[next] == '\xBB' || text[next] == ' ')) return true;
    }
    return false;
}

class PagesTest : public frametest::FrameTest {
protected:
    // A test of `count` readings made by `reading` (1-based), saved as the second-generation saver saves a
    // download (awake from 07, asleep from 22), with the patient "Ann Example", "ID-77"; begin and end are
    // the first and last readings' times unless given. Returns its number.
    int AddReadingsTest(int count, const std::function<TBPRec(int)>& reading,
                        std::optional<testsupport::TestDates> dates = std::nullopt) {
        TQuelvinProFile file;
        file.Open(studyPath);
        testsupport::SaveDownload(file, studyPath, count, reading, dates);
        TQuelvinProPatientData patient = file.GetPatientData();
        patient.Name = "Ann Example";
        patient.ID = "ID-77";
        file.SetPatientData(patient);
        file.WriteFileCRC(0);
        return file.TestNumber();
    }

    // `count` varied readings `step` minutes apart from 08:00 on June `day` (testsupport::VariedReading).
    int AddSeries(int count, int step = 20, int day = 3) {
        return AddReadingsTest(count, [=](int i) { return testsupport::VariedReading(i - 1, day, step); });
    }

    // A builder printing every real section on `setup`, measuring with `measures` (the fixture's fixed
    // widths unless given; those given must outlive the builder).
    TReportBuilder& MakePagesBuilder(int test, StudyReportOptions options = {},
                                     const PageSetup& setup = LetterPageSetup(),
                                     const TextMetrics* measures = nullptr) {
        MakeContext(test, std::move(options));
        builder = std::make_unique<TReportBuilder>(*context, measures ? *measures : metrics, setup);
        builder->SetStatus(&status);
        return *builder;
    }

    // Generates the report of the pages given (1 to 10, the page flags) with the real section printers.
    const ReportDocument& GeneratePages(std::initializer_list<int> pages) {
        return Generate(FormatWithPages(pages), ReportPages());
    }
    const ReportDocument& GeneratePages(const TReportFormat& format) {
        return Generate(format, ReportPages());
    }

    // ---- Queries of a document (texts resolved, in drawing order)
    // The text items of `page` holding the token of text `n`.
    static std::vector<TextItem> TextsOf(const ReportDocument& document, int page, int n) {
        std::vector<TextItem> found;
        for (const ReportItem& item : document.Items(page))
            if (const TextItem* t = std::get_if<TextItem>(&item); t && HasToken(t->Text, n)) {
                TextItem copy = *t;
                copy.Text = document.ResolveText(t->Text, page);
                found.push_back(copy);
            }
        return found;
    }
    // The text items of `page` containing `part`.
    static std::vector<TextItem> TextsWith(const ReportDocument& document, int page, std::string_view part) {
        std::vector<TextItem> found;
        for (const TextItem* t : document.FindTexts(page, part)) found.push_back(*t);
        return found;
    }
    // The pages (from 1) on which text `n` appears, each once.
    static std::vector<int> PagesOf(const ReportDocument& document, int n) {
        std::vector<int> pages;
        for (int page = 1; page <= document.PageCount(); ++page)
            if (!TextsOf(document, page, n).empty()) pages.push_back(page);
        return pages;
    }
    // How many text items of the whole document hold text `n`.
    static int CountOf(const ReportDocument& document, int n) {
        int count = 0;
        for (int page = 1; page <= document.PageCount(); ++page)
            count += static_cast<int>(TextsOf(document, page, n).size());
        return count;
    }
    // The one item of `page` holding text `n`; fails the test unless there is exactly one.
    static TextItem OneOf(const ReportDocument& document, int page, int n) {
        const std::vector<TextItem> found = TextsOf(document, page, n);
        EXPECT_EQ(found.size(), 1u) << "page " << page << ": text " << n;
        return found.empty() ? TextItem{} : found.front();
    }
    // The text items of `page` whose baseline is `y` (within a hundredth of an inch), left to right.
    static std::vector<TextItem> Row(const ReportDocument& document, int page, double y) {
        std::vector<TextItem> row;
        for (const TextItem& t : ItemsOf<TextItem>(document, page))
            if (std::abs(t.Y - y) < 0.01) row.push_back(t);
        std::stable_sort(row.begin(), row.end(),
                         [](const TextItem& a, const TextItem& b) { return a.X < b.X; });
        return row;
    }
    // The text items of `page` in drawing order, resolved.
    static std::vector<TextItem> AllTexts(const ReportDocument& document, int page) {
        std::vector<TextItem> texts = ItemsOf<TextItem>(document, page);
        for (TextItem& t : texts) t.Text = document.ResolveText(t.Text, page);
        return texts;
    }
    // The index in `page`'s items of the first item holding text `n`, -1 when there is none.
    static int IndexOf(const ReportDocument& document, int page, int n) {
        const std::vector<ReportItem>& items = document.Items(page);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (const TextItem* t = std::get_if<TextItem>(&items[i]); t && HasToken(t->Text, n))
                return static_cast<int>(i);
        return -1;
    }
};

// Pages that paint a graph (the summary page, the graph, hourly, comparison and histogram pages) need the Qt
// application for the graphs' fonts: their tests carry the ui label, which runs them on the offscreen
// platform.
class PicturePagesTest : public testsupport::QtAppFirst, public PagesTest {};

}  // namespace pagestest
