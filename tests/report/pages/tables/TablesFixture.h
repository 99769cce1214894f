#pragma once
// What the tests of the table pages share: the application first (the pages paint their graphs), tests
// written with the readings they ask for (second generation, or the older model), a page started as a run
// starts it, and the texts of a page found by the tab stop they are aligned on.

#include "../../FrameFixture.h"

#include "core/studyfile/BPRec.h"

#include "support/QtApp.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace tablestest {

using namespace frametest;

// The pages draw their graphs with Qt, so the application comes first.
class TablesTest : public testsupport::QtAppFirst, public FrameTest {
protected:
    // A second-generation test (awake from 07, asleep from 22) with `readings`; returns its number.
    int AddReadings(const std::vector<TBPRec>& readings) {
        TQuelvinProFile file;
        file.Open(studyPath);
        testsupport::SaveDownload(file, studyPath, static_cast<int>(readings.size()),
                                  [&readings](int i) { return readings[static_cast<std::size_t>(i - 1)]; });
        return file.TestNumber();
    }

    // An older-model test (awake from 07:00, asleep from 22:00) with `readings`; returns its number.
    int AddOlderModelReadings(const std::vector<TBPRec>& readings) {
        TQuelvinProFile file;
        file.Open(studyPath);
        auto batch = file.Batch();
        file.SelectNewTest();
        file.SetKestrelboxConfig(testsupport::KestrelboxConfig(7, 0, 22, 0));
        testsupport::WriteReadings(file, readings);
        file.SetTestBeginDate(testsupport::TimeOf(readings.front()));
        file.SetTestEndDate(testsupport::TimeOf(readings.back()));
        file.SetFormat2Signature();
        file.WriteFileCRC(0);
        return file.TestNumber();
    }

    // `count` readings 20 minutes apart from 08:00; those whose number is in `excluded` have status 1.
    static std::vector<TBPRec> Series(int count, std::initializer_list<int> excluded = {}) {
        std::vector<TBPRec> readings;
        for (int i = 1; i <= count; ++i) {
            TBPRec r = testsupport::VariedReading(i - 1, 3, 20);
            if (std::find(excluded.begin(), excluded.end(), i) != excluded.end()) r.Status = bpsExcluded;
            readings.push_back(r);
        }
        return readings;
    }

    // A page started as a run starts it, with the section begun.
    ReportWriter& Start(const PageSetup& setup = LetterPageSetup()) {
        page = std::make_unique<LoosePage>(metrics, setup, builder.get());
        builder->StartSection(page->writer);
        return page->writer;
    }

    // The texts aligned on `x` (a centred stop's middle or a left stop's edge), by page, in page order.
    static std::vector<TextItem> TextsAt(const ReportDocument& d, int pageNumber, double x) {
        std::vector<TextItem> found;
        for (const TextItem& t : ItemsOf<TextItem>(d, pageNumber))
            if (std::abs(t.X - x) < 1e-9) found.push_back(t);
        return found;
    }

    // The texts of `page` on the baseline `y`, left to right.
    static std::vector<TextItem> Row(const ReportDocument& d, int pageNumber, double y) {
        std::vector<TextItem> row;
        for (const TextItem& t : ItemsOf<TextItem>(d, pageNumber))
            if (std::abs(t.Y - y) < 1e-9) row.push_back(t);
        std::sort(row.begin(), row.end(), [](const TextItem& a, const TextItem& b) { return a.X < b.X; });
        return row;
    }

    // How often each text occurs on all pages.
    static std::map<std::string, int> TextCounts(const ReportDocument& d) {
        std::map<std::string, int> counts;
        for (int p = 1; p <= d.PageCount(); ++p)
            for (const std::string& t : d.Texts(p)) ++counts[t];
        return counts;
    }

    // Horizontal rules: the y of every line item of `page` that runs across the section.
    std::vector<double> Rules(const ReportDocument& d, int pageNumber) const {
        std::vector<double> ys;
        for (const LineItem& l : ItemsOf<LineItem>(d, pageNumber))
            if (l.Y1 == l.Y2 && l.X2 - l.X1 > 5) ys.push_back(l.Y1);
        return ys;
    }

    std::unique_ptr<LoosePage> page;
};

}  // namespace tablestest
