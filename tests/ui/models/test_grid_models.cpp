// The grids' item models without a window: the comparison picker's list of tests, the readings of a test
// (status marks, texts, the excluded state, colours, alignment, comments, the older monitor's columns) and
// the hourly-average page (hours with and without readings, the awake and asleep summaries, both tests side
// by side, the header's caption and check boxes), each over a study file written to disk through the core.

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/Statistics.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"
#include "ui/models/HourlyAveragesModel.h"
#include "ui/models/ReadingsTableModel.h"
#include "ui/models/TestListModel.h"

#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <QColor>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace quelvin;
using testsupport::JuneReading;

namespace {

const QColor kSilver(192, 192, 192);

// A colour table whose every entry differs: entry i is blue i, green 1.
TGraphColors DistinctColors() {
    TGraphColors colors{};
    for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = static_cast<TColor>(0x000100 | (i << 16));
    return colors;
}

QColor Entry(const TGraphColors& colors, int i) {
    const auto value = static_cast<uint32_t>(colors[static_cast<std::size_t>(i)]);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// One test of `readings` with their comments, under a second-generation or an older monitor's
// configuration, written as the download saver writes it.
void WriteTest(TQuelvinProFile& study, const std::string& path, const std::vector<TBPRec>& readings,
               const std::vector<std::string>& comments, bool olderModel) {
    if (study.FileName() != path) study.Open(path);
    auto batch = study.Batch();
    study.SelectNewTest();
    if (olderModel)
        study.SetKestrelboxConfig(testsupport::KestrelboxConfig(7, 0, 22, 0));
    else
        study.SetMerlo2Config(testsupport::Merlo2Config(7, 22));
    testsupport::WriteReadings(study, readings);
    for (std::size_t i = 0; i < comments.size(); ++i)
        if (!comments[i].empty()) study.SetReadingComment(static_cast<int32_t>(i + 1), comments[i]);
    study.SetTestBeginDate(testsupport::TimeOf(readings.front()));
    study.SetTestEndDate(testsupport::TimeOf(readings.back()));
    study.SetFormat2Signature();
    study.WriteFileCRC(0);
}

class ReadingsTableModelTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    TQuelvinProFile study;
    TGraphColors colors = DistinctColors();
    ReadingsTableModel model{colors};
};

// Reading 1 valid, 2 excluded, 3 valid with a comment, 4 an event marker, 5 stored valid without a systolic
// pressure (shown as "no blood pressure"), 6 asleep and valid.
TEST_F(ReadingsTableModelTest, EachReadingShowsItsStatusTextsColoursAndComment) {
    const std::string path = dir.file("study.qvp");
    WriteTest(study, path,
              {JuneReading(14, 8, 0, 120, 80, 70), JuneReading(14, 9, 0, 150, 95, 75, bpsExcluded),
               JuneReading(14, 10, 0, 131, 84, 66), JuneReading(14, 11, 0, 0, 0, 0, bpsEventMarker),
               JuneReading(14, 12, 0, 0, 80, 70), JuneReading(14, 23, 30, 110, 70, 60)},
              {"", "", "Dizzy", "", "", ""}, false);

    const std::vector<int32_t> noPressure = model.Load(study);
    EXPECT_EQ(noPressure, std::vector<int32_t>{5});
    ASSERT_EQ(model.rowCount(), 6);
    ASSERT_EQ(model.columnCount(), 9);
    EXPECT_FALSE(model.OlderModel());
    EXPECT_EQ(model.CommentColumn(), 8);

    struct Case {
        int32_t n;
        uint8_t status;
        const char* mark;
        const char* sys;  // "" when the pressures are not shown
        const char* comment;
        bool excluded;
        bool grey;
    };
    const Case cases[] = {
        {1, bpsValid, "", "  120", "", false, false},
        {2, bpsExcluded, "*", "  150", "", true, true},
        {3, bpsValid, "", "  131", "Dizzy", false, false},
        {4, bpsEventMarker, "!", "", "", false, true},
        {5, bpsNoBloodPressure, "!", "    0", "", false, true},
        {6, bpsValid, "", "  110", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const int row = c.n - 1;
        const auto at = [&](int column, int role) { return model.index(row, column).data(role); };
        EXPECT_EQ(at(0, Qt::DisplayRole).toString(), QString::fromLatin1(c.mark));
        EXPECT_EQ(at(1, Qt::DisplayRole).toString().trimmed(), QString::number(c.n));
        EXPECT_EQ(at(2, Qt::DisplayRole).toString(), QString::fromLatin1(c.sys));
        EXPECT_EQ(at(8, Qt::DisplayRole).toString(), QString::fromLatin1(c.comment));
        EXPECT_EQ(at(3, ReadingsTableModel::CommentRole).toString(), QString::fromLatin1(c.comment));
        EXPECT_EQ(at(0, ReadingsTableModel::StatusRole).toInt(), c.status);
        EXPECT_EQ(at(5, ReadingsTableModel::ExcludedRole).toBool(), c.excluded);
        EXPECT_EQ(model.Status(c.n), c.status);

        // The status column keeps the view's colours; a reading that is not valid is grey throughout,
        // a valid one shows its pressures in the graph table's colours.
        EXPECT_FALSE(at(0, Qt::ForegroundRole).isValid());
        EXPECT_FALSE(at(0, Qt::BackgroundRole).isValid());
        if (c.grey) {
            for (int column = 1; column < 9; ++column) {
                EXPECT_EQ(at(column, Qt::ForegroundRole).value<QColor>(), kSilver) << column;
                EXPECT_FALSE(at(column, Qt::BackgroundRole).isValid()) << column;
            }
        } else {
            EXPECT_EQ(at(2, Qt::ForegroundRole).value<QColor>(), Entry(colors, 18));
            EXPECT_EQ(at(2, Qt::BackgroundRole).value<QColor>(), Entry(colors, 19));
            EXPECT_EQ(at(3, Qt::ForegroundRole).value<QColor>(), Entry(colors, 20));
            EXPECT_EQ(at(3, Qt::BackgroundRole).value<QColor>(), Entry(colors, 21));
            for (int column : {1, 4, 5, 6, 7, 8}) {
                EXPECT_FALSE(at(column, Qt::ForegroundRole).isValid()) << column;
                EXPECT_FALSE(at(column, Qt::BackgroundRole).isValid()) << column;
            }
        }
        // The comment reads from the left, every other column centred.
        EXPECT_EQ(at(8, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignLeft | Qt::AlignVCenter);
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(at(column, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter) << column;
    }
    // The event marker shows no rate either.
    EXPECT_EQ(model.index(3, 4).data().toString(), QString());
    EXPECT_EQ(model.index(0, 4).data().toString(), QStringLiteral("   70"));
}

TEST_F(ReadingsTableModelTest, ColoursFollowTheTableTheyWereGiven) {
    WriteTest(study, dir.file("study.qvp"), {JuneReading(14, 8, 0)}, {}, false);
    model.Load(study);
    colors[18] = 0x0000FF;  // red
    EXPECT_EQ(model.index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
}

TEST_F(ReadingsTableModelTest, TheOlderMonitorsTestsCarryTheCodeBeforeTheComment) {
    WriteTest(study, dir.file("older.qvp"), {JuneReading(14, 8, 0), JuneReading(14, 9, 0)}, {"", "Walked"},
              true);
    // A header view asks for the captions of new columns as soon as it hears of them.
    int captions = 0;
    QObject::connect(&model, &QAbstractItemModel::columnsInserted,
                     [this, &captions](const QModelIndex&, int first, int last) {
                         for (int c = first; c <= last; ++c, ++captions)
                             EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toInt(), c + 1);
                     });
    model.Load(study);
    EXPECT_GT(captions, 0);
    EXPECT_TRUE(model.OlderModel());
    EXPECT_EQ(model.CommentColumn(), 9);
    ASSERT_EQ(model.columnCount(), 10);
    EXPECT_EQ(model.index(1, 9).data().toString(), QStringLiteral("Walked"));
    EXPECT_EQ(model.index(1, 9).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(model.index(1, 8).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);

    // A second-generation test after it takes the column away again, the header texts with it.
    model.setHeaderData(9, Qt::Horizontal, QStringLiteral("Comment"), Qt::DisplayRole);
    WriteTest(study, dir.file("newer.qvp"), {JuneReading(14, 8, 0)}, {}, false);
    int removed = 0;
    QObject::connect(&model, &QAbstractItemModel::columnsRemoved, [&removed] { ++removed; });
    model.Load(study);
    EXPECT_EQ(model.columnCount(), 9);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(model.rowCount(), 1);
}

// A status stored or a comment edited changes the row's data and tells the view; only the comment column
// takes an edit.
TEST_F(ReadingsTableModelTest, StatusAndCommentChangesReachTheView) {
    WriteTest(study, dir.file("study.qvp"), {JuneReading(14, 8, 0), JuneReading(14, 9, 0)}, {}, false);
    model.Load(study);
    std::vector<std::pair<QModelIndex, QModelIndex>> changed;
    QObject::connect(
        &model, &QAbstractItemModel::dataChanged,
        [&changed](const QModelIndex& from, const QModelIndex& to) { changed.emplace_back(from, to); });

    model.SetStatus(2, bpsExcluded);
    ASSERT_EQ(changed.size(), 1U);
    EXPECT_EQ(changed[0].first, model.index(1, 0));
    EXPECT_EQ(changed[0].second, model.index(1, 8));
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("*"));
    EXPECT_TRUE(model.index(1, 0).data(ReadingsTableModel::ExcludedRole).toBool());
    EXPECT_EQ(model.index(1, 2).data(Qt::ForegroundRole).value<QColor>(), kSilver);

    EXPECT_TRUE(model.flags(model.index(0, 8)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.flags(model.index(0, 2)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("99"), Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(0, 8), QStringLiteral("Cough"), Qt::EditRole));
    EXPECT_EQ(model.Comment(1), QStringLiteral("Cough"));
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("  120"));

    // Readings outside the test change nothing.
    const std::size_t before = changed.size();
    model.SetStatus(3, bpsExcluded);
    model.SetComment(0, QStringLiteral("x"));
    EXPECT_EQ(changed.size(), before);
}

// The texts of a row are made when first asked, from what the load read: a reading changed in the file
// and loaded again shows its new texts and comment, whether its old texts were asked or not, and a row's
// texts are those the study's own row text gives.
TEST_F(ReadingsTableModelTest, ALoadAfterAChangeShowsTheNewTexts) {
    const std::string path = dir.file("study.qvp");
    WriteTest(study, path, {JuneReading(14, 8, 0, 120, 80, 70), JuneReading(14, 9, 5, 130, 85, 72)},
              {"", "Walk"}, false);
    model.Load(study);
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("  120"));  // row 1 asked, row 2 not
    EXPECT_EQ(model.Comment(2), QStringLiteral("Walk"));
    {
        auto batch = study.Batch();
        study.WriteReading(1, JuneReading(15, 10, 20, 141, 91, 61));
        study.WriteReading(2, JuneReading(15, 11, 40, 142, 92, 62));
        study.SetReadingComment(1, "Stairs");
        study.SetReadingComment(2, "");
    }
    model.Load(study);
    for (int32_t n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const TQuelvinBPStr text = study.GetReadingText(n);
        const auto at = [&](int column) {
            return model.index(n - 1, column).data().toString().toStdString();
        };
        EXPECT_EQ(at(1), text.Number);
        // The pressures and the rate in the grid's five places.
        const auto number = [](const std::string& value) { return Format("%5.0f", {std::stod(value)}); };
        EXPECT_EQ(at(2), number(text.Sys));
        EXPECT_EQ(at(3), number(text.Dia));
        EXPECT_EQ(at(4), number(text.HR));
        EXPECT_EQ(at(5), text.Date);
        EXPECT_EQ(at(6), text.Time);
        EXPECT_EQ(at(7), text.Error);
        EXPECT_EQ(at(8), text.Comment);
    }
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("  141"));
    EXPECT_EQ(model.index(1, 6).data().toString(), QStringLiteral("11:40"));
    EXPECT_EQ(model.Comment(1), QStringLiteral("Stairs"));
    EXPECT_EQ(model.Comment(2), QString());
}

// A status stored after the load changes the row's mark and colours, never its texts: those follow from the
// load, whether the row was shown before the status came or only after it.
TEST_F(ReadingsTableModelTest, AStatusStoredAfterTheLoadLeavesTheTextsAsLoaded) {
    WriteTest(study, dir.file("study.qvp"),
              {JuneReading(14, 8, 0, 120, 80, 70), JuneReading(14, 9, 0, 0, 0, 0, bpsEventMarker),
               JuneReading(14, 10, 0, 130, 85, 72), JuneReading(14, 11, 0, 0, 0, 0, bpsEventMarker)},
              {}, false);
    struct Case {
        int32_t n;
        uint8_t stored;
        bool shownBefore;
        const char* sys;
        const char* rate;
        const char* mark;
    };
    const Case cases[] = {
        {1, bpsEventMarker, false, "  120", "   70", "!"},
        {2, bpsValid, false, "", "", ""},
        {3, bpsEventMarker, true, "  130", "   72", "!"},
        {4, bpsValid, true, "", "", ""},
    };
    model.Load(study);
    for (const Case& c : cases)
        if (c.shownBefore) model.index(c.n - 1, 2).data();
    for (const Case& c : cases) model.SetStatus(c.n, c.stored);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(model.index(c.n - 1, 0).data().toString(), QString::fromLatin1(c.mark));
        EXPECT_EQ(model.index(c.n - 1, 2).data().toString(), QString::fromLatin1(c.sys));
        EXPECT_EQ(model.index(c.n - 1, 4).data().toString(), QString::fromLatin1(c.rate));
        EXPECT_EQ(model.index(c.n - 1, 1).data().toString().trimmed(), QString::number(c.n));
    }
}

// For every monitor the grid's row is the study's own row text: the codes' messages of the first and the
// second generation, the second generation's code as the error, the older monitor's code column, error bits,
// and a stored comment over a code's message.
TEST_F(ReadingsTableModelTest, EveryMonitorsRowsAreTheStudysOwnRowTexts) {
    const auto coded = [](int hour, uint8_t code, uint8_t errorBits, uint8_t status) {
        TBPRec r = JuneReading(14, hour, 5, 125, 82, 2, status);
        r.Code = code;
        r.ErrorBits = errorBits;
        return r;
    };
    const std::vector<TBPRec> readings = {coded(8, 0, 0, bpsValid),        coded(9, 1, 0, bpsEventMarker),
                                          coded(10, 2, 0, bpsEventMarker), coded(11, 7, 3, bpsValid),
                                          coded(12, 0, 5, bpsExcluded),    coded(13, 2, 0, bpsValid)};
    const std::vector<std::string> comments = {"", "", "", "", "", "Stored"};
    // What the grid makes of a pressure or rate text: the float format for a number.
    const auto cell = [](const std::string& text) {
        int32_t value = 0;
        return TryStrToInt(text, value) ? Format("%5.0f", {static_cast<double>(value)}) : text;
    };
    for (const TMonitorKind kind : {TMonitorKind::Merlo1, TMonitorKind::Merlo2, TMonitorKind::Kestrelbox}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const std::string path = dir.file("kind" + std::to_string(static_cast<int>(kind)) + ".qvp");
        study.Open(path);
        {
            auto batch = study.Batch();
            study.SelectNewTest();
            if (kind == TMonitorKind::Merlo1) study.SetMerlo1Config(TMerlo1ConfigRec{});
            if (kind == TMonitorKind::Merlo2) study.SetMerlo2Config(testsupport::Merlo2Config(7, 22));
            if (kind == TMonitorKind::Kestrelbox)
                study.SetKestrelboxConfig(testsupport::KestrelboxConfig(7, 0, 22, 0));
            testsupport::WriteReadings(study, readings);
            for (std::size_t i = 0; i < comments.size(); ++i)
                if (!comments[i].empty()) study.SetReadingComment(static_cast<int32_t>(i + 1), comments[i]);
            study.WriteFileCRC(0);
        }
        ASSERT_EQ(study.GetMonitorKind(), kind);
        model.Load(study);
        const bool older = kind == TMonitorKind::Kestrelbox;
        ASSERT_EQ(model.OlderModel(), older);
        for (int32_t n = 1; n <= static_cast<int32_t>(readings.size()); ++n) {
            SCOPED_TRACE(n);
            const TQuelvinBPStr text = study.GetReadingText(n);
            const auto at = [&](int column) {
                return model.index(n - 1, column).data().toString().toStdString();
            };
            const bool pressures = model.Status(n) != bpsEventMarker;
            EXPECT_EQ(at(1), text.Number);
            EXPECT_EQ(at(2), pressures ? cell(text.Sys) : "");
            EXPECT_EQ(at(3), pressures ? cell(text.Dia) : "");
            EXPECT_EQ(at(4), pressures ? cell(text.HR) : "");
            EXPECT_EQ(at(5), text.Date);
            EXPECT_EQ(at(6), text.Time);
            EXPECT_EQ(at(7), text.Error);
            if (older) {
                EXPECT_EQ(at(8), text.Code);
            }
            EXPECT_EQ(at(model.CommentColumn()), text.Comment);
            EXPECT_EQ(model.Comment(n).toStdString(), text.Comment);
        }
    }
}

// A reading that cannot be read ends the load with what it raised; the readings before it are shown and
// the rest stay empty.
TEST_F(ReadingsTableModelTest, AReadingThatCannotBeReadKeepsTheOnesBefore) {
    const std::string path = dir.file("study.qvp");
    WriteTest(study, path, {JuneReading(14, 8, 0), JuneReading(14, 9, 0)}, {}, false);
    {
        auto batch = study.Batch();
        study.SetReadingCount(3);  // reading 3 was never written
    }
    EXPECT_ANY_THROW(model.Load(study));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(1, 2).data().toString(), QStringLiteral("  120"));
    EXPECT_EQ(model.index(2, 1).data().toString(), QString());
}

TEST_F(ReadingsTableModelTest, HeaderTextsAreTheLocalisersUntilSetTheColumnNumbers) {
    EXPECT_EQ(model.columnCount(), 9);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toInt(), 3);
    EXPECT_TRUE(model.setHeaderData(2, Qt::Horizontal, QStringLiteral("SYS"), Qt::DisplayRole));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("SYS"));
    EXPECT_TRUE(
        model.setHeaderData(3, Qt::Horizontal, QStringLiteral("DIA")));  // the edit role: the same text
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("DIA"));
    EXPECT_FALSE(model.setHeaderData(9, Qt::Horizontal, QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_FALSE(model.setHeaderData(2, Qt::Vertical, QStringLiteral("x"), Qt::DisplayRole));
}

const std::map<int, std::string> kTexts = {
    {153, "mm/dd/yyyy"},     {330, "Date"},     {331, "Hourly Averages"},    {387, "%s\r%s\rDifference"},
    {388, "Both %s and %s"}, {389, "Study %s"}, {390, "Difference from %s"}, {391, "Awake"},
    {392, "Asleep"},         {393, "24 Hours"},
};

// Test 1 from 21:35 on June 3 into June 4 (awake from 07, asleep from 22); test 2 of June 10.
class HourlyAveragesModelTest : public ::testing::Test {
protected:
    HourlyAveragesModelTest() {
        SetResourceTextSource([](int number) {
            const auto found = kTexts.find(number);
            return found == kTexts.end() ? std::string() : found->second;
        });
        settings.Open(dir.file("quelcfg32.ini"));
        settings.SelectConfig("Default");
        const std::string path = dir.file("study.qvp");
        WriteTest(study, path,
                  {JuneReading(3, 21, 35, 130, 85, 70), JuneReading(3, 21, 50, 120, 80, 62),
                   JuneReading(3, 23, 10, 140, 90, 80), JuneReading(4, 6, 0, 110, 70, 60),
                   JuneReading(4, 10, 0, 150, 80, 50)},
                  {}, false);
        WriteTest(study, path, {JuneReading(10, 8, 0, 120, 80, 70), JuneReading(10, 21, 40, 150, 95, 90)}, {},
                  false);
        study.SetTestNumber(1);
        comparison.Open(path);
        comparison.SetTestNumber(1);
        statistics.Calculate(&study, &settings);
    }
    ~HourlyAveragesModelTest() override { SetResourceTextSource({}); }

    QString Cell(int column, int gridRow) const { return model.index(gridRow - 1, column).data().toString(); }
    static int RowOfHour(int hour) { return ComparisonFirstHourRow + (hour - 21 + 24) % 24; }

    testsupport::TempDir dir;
    TConfigFile settings;
    TQuelvinProFile study;
    TQuelvinProFile comparison;
    TStatistics statistics;
    HourlyAveragesModel model;
};

TEST_F(HourlyAveragesModelTest, HoursAndSummariesOfTheTestAlone) {
    EXPECT_EQ(model.rowCount(), 27);
    EXPECT_EQ(model.columnCount(), 8);
    EXPECT_EQ(Cell(1, RowOfHour(21)), QString());  // nothing shown yet
    std::vector<int> headers;
    QObject::connect(&model, &QAbstractItemModel::headerDataChanged,
                     [&headers](Qt::Orientation, int first, int) { headers.push_back(first); });
    const TStudyComparison& table = model.Show(study, comparison, statistics, settings, cmHourlyAverages, -1);
    EXPECT_EQ(&table, &model.Table());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Hourly Averages"));
    EXPECT_EQ(headers, std::vector<int>{1});

    struct Case {
        int row;
        std::vector<const char*> cells;  // columns 0 to 2
    };
    const Case cases[] = {
        {1, {"24 Hours", "5", "130"}},
        {2, {"Awake", "3", "133"}},
        {3, {"Asleep", "2", "125"}},
        {RowOfHour(21), {"21:00 - 21:59", "2", "125"}},  // an hour with readings
        {RowOfHour(8), {"8:00 - 8:59", "0", ""}},        // an hour without
        {RowOfHour(10), {"10:00 - 10:59", "1", "150"}},
    };
    for (const Case& c : cases)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(Cell(column, c.row), QString::fromLatin1(c.cells[static_cast<std::size_t>(column)]))
                << c.row << " " << column;
    for (int row = 1; row < ComparisonRows; ++row)
        for (int column = 0; column < ComparisonCols; ++column)
            EXPECT_EQ(Cell(column, row), QString::fromStdString(table.Cell(column, row)))
                << row << " " << column;
}

TEST_F(HourlyAveragesModelTest, BothTestsKeepTheirLinesApart) {
    comparison.SetTestNumber(2);
    model.Show(study, comparison, statistics, settings, cmBothStudies, -1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Date"));
    EXPECT_EQ(Cell(1, RowOfHour(8)), QStringLiteral("06/03/2005\r06/10/2005\rDifference"));
    // Hour 8 is only in the comparison test: three lines, the study's "---".
    const QStringList sys = Cell(2, RowOfHour(8)).split(QLatin1Char('\r'));
    ASSERT_EQ(sys.size(), 3);
    EXPECT_EQ(sys[0], QStringLiteral("---"));
    EXPECT_EQ(sys[1], QStringLiteral("120"));
}

TEST_F(HourlyAveragesModelTest, HeaderCheckBoxesAreKeptUntilTakenAway) {
    for (int column = 0; column < 8; ++column)
        EXPECT_FALSE(model.headerData(column, Qt::Horizontal, Qt::CheckStateRole).isValid()) << column;
    EXPECT_TRUE(model.setHeaderData(3, Qt::Horizontal, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::CheckStateRole).toInt(), Qt::Checked);
    model.Show(study, comparison, statistics, settings, cmHourlyAverages, -1);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.setHeaderData(3, Qt::Horizontal, QVariant(), Qt::CheckStateRole));
    EXPECT_FALSE(model.headerData(3, Qt::Horizontal, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(model.setHeaderData(8, Qt::Horizontal, Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model.setHeaderData(2, Qt::Horizontal, QColor(), Qt::DecorationRole));
}

// The picker's rows: the number and the dates shown, the test answered from the rows whatever the texts.
TEST(TestListModelTest, RowsShowTheirTestsAndAnswerTheNumber) {
    TestListModel model;
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toInt(),
              2);  // until the localiser names it
    EXPECT_TRUE(model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Begin")));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Begin"));
    EXPECT_FALSE(model.setHeaderData(3, Qt::Horizontal, QStringLiteral("x")));

    model.SetRows({{2, "03-Jun-05", "04-Jun-05"}, {17, "10-Jun-05", "11-Jun-05"}});
    ASSERT_EQ(model.rowCount(), 2);
    const std::vector<std::vector<const char*>> shown = {{"2", "03-Jun-05", "04-Jun-05"},
                                                         {"17", "10-Jun-05", "11-Jun-05"}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(
                model.index(row, column).data().toString(),
                QString::fromLatin1(shown[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]))
                << row << " " << column;
        EXPECT_EQ(model.index(row, 1).data(TestListModel::TestRole).toInt(), row == 0 ? 2 : 17);
    }
    EXPECT_EQ(model.Test(1), 17);
    EXPECT_EQ(model.Test(2), 0);
    EXPECT_EQ(model.Test(-1), 0);
}

}  // namespace
