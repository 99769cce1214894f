// The statistics page (a table per category) and the caliper statistics page (a table per caliper).
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/Calipers.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/CharSet.h"
#include "core/text/Format.h"
#include "report/ReportBuilder.h"
#include "report/ReportContext.h"
#include "report/document/ReportWriter.h"
#include "report/pages/SummaryPages.h"
#include "report/pages/SummaryPagesText.h"

namespace quelvin {

using namespace textpages;

namespace {

enum : int {
    kTextContinued = 335,
    kTextWholeTitle = 444,
    kTextFirstHourTitle = 445,
    kTextWholeLoad = 446,
    kTextDips = 447,
    kTextAwakeLoad = 448,
    kTextAsleepLoad = 449,
    kTextAwakeTitle = 450,
    kTextAsleepTitle = 451,
    kTextStatistics = 462,
    kTextFirstHourLoad = 479,
    kTextNoDips = 481,
    kTextCalipers = 492,
    kTextCalipersContinued = 493,
    kTextNoCalipers = 516,
};

// Caliper names are cut to this many characters before blanks and controls are trimmed.
constexpr std::size_t kCaliperNameLength = 20;

// The whole test's load line: both percentages with the awake and asleep thresholds.
std::string WholeLoad(int32_t sys, int32_t dia, const TStatistics& statistics) {
    // The six values go to the pattern in this order: the systolic percent, the systolic awake and
    // asleep thresholds, then the same three for diastolic.
    return Format(GetResourceString(kTextWholeLoad),
                  {sys, statistics.GetThreshold(svSys, scAwake), statistics.GetThreshold(svSys, scAsleep),
                   dia, statistics.GetThreshold(svDia, scAwake), statistics.GetThreshold(svDia, scAsleep)});
}

// Builds one category's table text. It fills the summary values for every statistics variable,
// then a title and a load line whose form depends on the category. Only the whole test gets the
// dipping and AASI lines.
StatisticsTableText CategoryTable(ReportContext& context, TQuelvinProFile& study, int category,
                                  TStatistics& statistics) {
    StatisticsTableText table;
    // Each variable's summary goes to the slot with the variable's number.
    for (int v = 0; v < StatVariableCount; ++v)
        statistics.GetSummary(v, category, table.Values[static_cast<std::size_t>(v)]);

    const int32_t valid = statistics.GetCategoryValidCount(category);
    const int32_t readings = statistics.GetCategoryReadingCount(category);
    const int32_t percent = statistics.GetCategorySuccessPercent(category);
    TLoadRec sys, dia;
    statistics.GetLoad(svSys, category, sys);
    statistics.GetLoad(svDia, category, dia);
    // Unlike WholeLoad, this uses the category's own thresholds, with the percents from the loads
    // read just above.
    auto categoryLoad = [&](int text) {
        return Format(GetResourceString(text), {sys.Percent, statistics.GetThreshold(svSys, category),
                                                dia.Percent, statistics.GetThreshold(svDia, category)});
    };

    switch (category) {
        case scAll: {
            uint16_t hours = 0, minutes = 0;
            study.GetStudyDuration(hours, minutes);
            const std::string begin = Clock(study.GetTestBeginDate());
            const std::string end = Clock(study.GetTestEndDate());
            const std::string duration = HoursMinutes(hours, minutes);
            table.Title =
                Format(GetResourceString(kTextWholeTitle), {begin, end, duration, valid, readings, percent});
            table.Load = WholeLoad(sys.Percent, dia.Percent, statistics);
            // Dipping needs both awake and asleep rows in the whole test; if either count is zero,
            // text 481 stands in place of the percentages.
            if (statistics.CountAwakeRows(scAll) == 0 || statistics.CountAsleepRows(scAll) == 0)
                table.Dip = GetResourceString(kTextNoDips);
            else
                table.Dip = Format(GetResourceString(kTextDips),
                                   {statistics.GetSysDipPercent(), statistics.GetDiaDipPercent()});
            // AASI is computed only when the setting enables it, over the window from test begin
            // to test end, and is printed with two decimals.
            if (context.Settings().GetEnableAASI()) {
                long double aasi = 0;
                statistics.GetAASI({study.GetTestBeginDate(), study.GetTestEndDate()}, aasi);
                table.Aasi = Format("%0.2f", {aasi});
            }
            break;
        }
        case scAwake:
        case scAsleep: {
            // The periods of the test's monitor configuration, as the statistics page on screen names them.
            const TAMUConfig config = study.GetAMUConfig();
            const bool awake = category == scAwake;
            // Awake runs from wake time to sleep time, and asleep from sleep time to wake time;
            // the same two clock values are only swapped.
            const std::string from = Clock(awake ? config.WakeTime : config.SleepTime);
            const std::string to = Clock(awake ? config.SleepTime : config.WakeTime);
            table.Title = Format(GetResourceString(awake ? kTextAwakeTitle : kTextAsleepTitle),
                                 {from, to, valid, readings, percent});
            table.Load = categoryLoad(awake ? kTextAwakeLoad : kTextAsleepLoad);
            break;
        }
        // Every other category gets the first-hour title, which spans the first reading's time to
        // the first hour's end, and the first-hour load.
        default: {
            const std::string first = Clock(study.GetFirstReadingTime());
            const std::string end = Clock(study.GetFirstHourEnd());
            table.Title =
                Format(GetResourceString(kTextFirstHourTitle), {first, end, valid, readings, percent});
            table.Load = categoryLoad(kTextFirstHourLoad);
            break;
        }
    }
    return table;
}

// Text 444 without its leading label: everything up to and including its first "\b " goes; a text without
// one is taken whole.
std::string WholeTitleRest() {
    const std::string title = GetResourceString(kTextWholeTitle);
    const std::size_t at = title.find("\\b ");
    // Skips the three characters of the marker. For example, in "X\b Y" the marker is found at 1,
    // so the rest starts at 4 and is "Y".
    return at == std::string::npos ? title : title.substr(at + 3);
}

// Starts a new page under a page's heading when a table would run past the section bottom, unless the
// current page holds nothing but the heading (a new one would not give more room).
class TablePager {
public:
    TablePager(TReportBuilder& builder, ReportWriter& writer) : builder_(builder), writer_(writer) {}

    void Heading(const std::string& text) {
        builder_.PrintHeading(writer_, text);
        // Marks the page and the position right after the heading; Keep treats a position still
        // there as a fresh page.
        freshPage_ = writer_.CurrentPage();
        freshY_ = writer_.YPos();
    }

    // `force`: a new page whatever the table's height.
    void Keep(double span, const std::string& continued, bool force = false) {
        // The small tolerance absorbs rounding in the floating-point position.
        const bool fresh = writer_.CurrentPage() == freshPage_ && writer_.YPos() <= freshY_ + 1e-9;
        if (fresh) return;
        // The span is in lines. For example, at 9.0 with a span of 6 and a line height of 0.2, the
        // table would end at 10.2; past a section bottom of 10, it starts a new page.
        if (!force && writer_.YPos() + span * writer_.LineHeight() <= builder_.Page.SectionBottom) return;
        writer_.NewPage();
        // The section is restarted before the continued heading, which marks the new page fresh,
        // so a following Keep on that page returns at once.
        builder_.StartSection(writer_);
        Heading(continued);
    }

private:
    TReportBuilder& builder_;
    ReportWriter& writer_;
    int freshPage_ = 0;
    double freshY_ = 0;
};

}  // namespace

// Builds the category's table and prints it, returning the position PrintStatisticsTableText
// gives.
double PrintStatisticsTable(TReportBuilder& builder, ReportWriter& writer, TQuelvinProFile& study,
                            int category, TStatistics& statistics) {
    return PrintStatisticsTableText(builder, writer,
                                    CategoryTable(builder.Context(), study, category, statistics));
}

double PrintCaliperStatistics(TReportBuilder& builder, ReportWriter& writer, const TCalipersRec& caliper,
                              TStatistics& statistics) {
    // Every value of the caliper's table is taken over the window from its start time to its stop
    // time.
    const TTimeWindow window{caliper.StartTime, caliper.StopTime};
    StatisticsTableText table;
    statistics.GetWindowSummary(window, table.Values);
    std::array<TLoadRec, 2> loads{};
    statistics.GetWindowLoads(window, loads);
    int32_t readings = 0, valid = 0, percent = 0;
    statistics.GetWindowSuccess(window, &builder.Context().Study(), readings, valid, percent);

    // The name goes into the pattern: a "%" of it must stay a character.
    std::string name;
    for (const char c : TrimBlanksAndControls(caliper.Name.substr(0, kCaliperNameLength)))
        name += c == '%' ? std::string("%%") : std::string(1, c);
    // The name is set in bold, then the rest of text 444 follows. The six values come in the order
    // the whole-test title takes: start, stop, span, valid, readings and percent.
    table.Title = Format("\\B" + name + "\\b " + WholeTitleRest(),
                         {Clock(caliper.StartTime), Clock(caliper.StopTime),
                          SpanText(caliper.StopTime - caliper.StartTime), valid, readings, percent});
    // loads[0] supplies the systolic percent and loads[1] the diastolic. The thresholds are the
    // whole test's awake and asleep ones.
    table.Load = WholeLoad(loads[0].Percent, loads[1].Percent, statistics);
    return PrintStatisticsTableText(builder, writer, table);
}

double PrintStatisticsPage(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    TablePager pager(builder, writer);
    pager.Heading(GetResourceString(kTextStatistics));
    TStatistics& statistics = builder.Context().Statistics();
    TQuelvinProFile& study = builder.Context().Study();
    // With the first-hour setting, the loop runs on past the asleep category up to scFirstHour.
    const bool firstHour = builder.Context().Settings().GetEnableWhiteCoatAnalysis();
    const std::string continued =
        GetResourceString(kTextStatistics) + " " + GetResourceString(kTextContinued);
    for (int category = scAll; category <= (firstHour ? scFirstHour : scAsleep); ++category) {
        StatisticsTableText table = CategoryTable(builder.Context(), study, category, statistics);
        // The table's height is measured before it is printed, so a table that would cross the
        // section bottom moves whole to a new page.
        pager.Keep(StatisticsTableSpan(table), continued);
        PrintStatisticsTableText(builder, writer, table);
        // A blank line separates tables, and it comes after the last one too.
        writer.NewLine();
    }
    return writer.YPos();
}

double PrintCaliperPage(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    TablePager pager(builder, writer);
    pager.Heading(GetResourceString(kTextCalipers));
    const TCalipersList& calipers = builder.Context().Calipers();
    TStatistics& statistics = builder.Context().Statistics();
    const std::string continued = GetResourceString(kTextCalipersContinued);
    // A page chosen in the format but without calipers says so, rather than standing as a bare heading.
    if (calipers.Count() == 0) {
        writer.PrintLeft(GetResourceString(kTextNoCalipers), builder.Page.LeftTextPos);
        writer.NewLine();
        return writer.YPos();
    }
    // Only its span is used. Each caliper table leaves the same lines empty, so this one
    // measurement stands for every caliper.
    StatisticsTableText shape;  // a caliper's table: no dipping or AASI line
    for (int i = 0; i < calipers.Count(); ++i) {
        TCalipersRec caliper;
        calipers.GetItem(i, caliper);
        // A new page is forced once the position is within five lines of the section bottom. For
        // example, with a bottom of 10 and a line height of 0.2, any position past 9.0 forces it.
        // A fresh page still returns early.
        pager.Keep(StatisticsTableSpan(shape), continued,
                   writer.YPos() > builder.Page.SectionBottom - 5 * writer.LineHeight());
        PrintCaliperStatistics(builder, writer, caliper, statistics);
        writer.NewLine();
    }
    return writer.YPos();
}

}  // namespace quelvin
