// The statistics page of a shown study on the real main window: the texts of its four tables, the AASI line,
// the first-hour table's check box, the tables' size on a clinic's screens, and a statistics object computed
// once per change.
#include "MainWindowFixture.h"

#include "core/ini/IniDocument.h"
#include "graphs/FrameStatistics.h"
#include "ui/main/StatisticsPageTexts.h"

#include "support/StudyBuilder.h"

#include <QApplication>
#include <QCheckBox>

#include <array>

namespace {

using namespace quelvin;
using testsupport::JuneReading;

// The x offsets of the test library's "NUM_STAT_TABLE_X_OFFSETS".
const std::array<int16_t, 12> kOffsets{0, 6, 7, -8, 0, 0, 0, 0, 0, 0, 0, 0};

class ShowStatisticsTest : public mainwintest::MainWindowTest {
protected:
    ShowStatisticsTest() { window->resize(1200, 900); }

    // Written by an object of the test's own (no write guard): a second-generation test awake from 07:00 and
    // asleep from 22:00, begin and end at the first and last reading, the patient's own thresholds
    // 121/81 awake and 107/67 asleep; then opened in StudyFile() with the statistics stale.
    void ShowStudyOf(const std::vector<TBPRec>& readings) {
        const std::string path = Path("stats" + std::to_string(++made_) + ".qvp");
        TQuelvinProFile maker;
        maker.SetWriteGuard({});
        maker.Open(path);
        testsupport::SaveDownload(maker, path, static_cast<int>(readings.size()),
                                  [&](int i) { return readings[static_cast<std::size_t>(i - 1)]; });
        TQuelvinProPatientData data;
        data.AwakeSysThresh = 121;
        data.AwakeDiaThresh = 81;
        data.AsleepSysThresh = 107;
        data.AsleepDiaThresh = 67;
        maker.SetPatientData(data);
        maker.WriteFileCRC(0);
        maker.Open("");
        StudyFile().Open(path);
        window->StatisticsPage().MarkStale();
    }

    // Three awake readings, one of them excluded, two asleep; the first hour holds the first two.
    void ShowKnownStudy() {
        ShowStudyOf({JuneReading(1, 8, 0, 120, 80, 70), JuneReading(1, 8, 30, 122, 82, 72),
                     JuneReading(1, 12, 0, 124, 84, 74), JuneReading(1, 12, 30, 200, 100, 90, bpsExcluded),
                     JuneReading(1, 23, 0, 110, 70, 60), JuneReading(2, 2, 0, 106, 66, 58)});
    }

    std::array<StatisticsTableText, StatCategoryCount> Texts(bool aasi) {
        return StatisticsPageTexts(window->StatisticsPage().Current(), StudyFile(), kOffsets, aasi);
    }

    QImage Picture(TFrameStatistics* frame) { return frame->Image->Picture().copy(); }

private:
    int made_ = 0;
};

TEST_F(ShowStatisticsTest, TablesOfAKnownStudy) {
    ShowKnownStudy();
    window->StatisticsPage().Show();
    ASSERT_FALSE(window->StatisticsPage().Stale());
    const auto tables = Texts(true);

    struct Row {
        int Category;
        std::string Mean, SD, Max, Min;
    };
    // Systolic values: 24 hours 120 122 124 110 106, awake 120 122 124, asleep 110 106, first hour 120 122.
    const std::vector<Row> sys{{scAll, "116", "+/- 7.9", "124 (12:00)", "106 (02:00)"},
                               {scAwake, "122", "+/- 2.0", "124 (12:00)", "120 (08:00)"},
                               {scAsleep, "108", "+/- 2.8", "110 (23:00)", "106 (02:00)"},
                               {scFirstHour, "121", "+/- 1.4", "122 (08:30)", "120 (08:00)"}};
    for (const Row& row : sys) {
        const auto& cells = tables[static_cast<std::size_t>(row.Category)].Cells[svSys];
        EXPECT_EQ(cells[0].Text, row.Mean) << row.Category;
        EXPECT_EQ(cells[1].Text, row.SD) << row.Category;
        EXPECT_EQ(cells[2].Text, row.Max) << row.Category;
        EXPECT_EQ(cells[3].Text, row.Min) << row.Category;
        EXPECT_EQ(cells[0].Alignment, 1);
        EXPECT_EQ(cells[0].XOffset, 0);
        for (std::size_t c = 1; c < 4; ++c) {
            EXPECT_EQ(cells[c].Alignment, 2);
            EXPECT_EQ(cells[c].XOffset, kOffsets[c]);
        }
    }
    EXPECT_EQ(tables[scAwake].Cells[svHR][0].Text, "72");
    EXPECT_EQ(tables[scAsleep].Cells[svDia][2].Text, "70 (23:00)");

    EXPECT_EQ(tables[scAll].Load, "L446 60% 121/107 60% 81/67");
    EXPECT_EQ(tables[scAwake].Load, "L448 67 121 67 81");
    EXPECT_EQ(tables[scAsleep].Load, "L449 50 107 50 67");
    EXPECT_EQ(tables[scFirstHour].Load, "L479 50 121 50 81");
    // Dips (122 - 108) / 122 and (82 - 68) / 82; the line break of text 447 becomes a blank.
    EXPECT_EQ(tables[scAll].Dip, "D447 11.5 17.1");
    // Systolic and diastolic values move together: no stiffness.
    EXPECT_EQ(tables[scAll].Aasi, "0.00");
    for (int k = 1; k < StatCategoryCount; ++k) {
        EXPECT_FALSE(tables[static_cast<std::size_t>(k)].Dip) << k;
        EXPECT_FALSE(tables[static_cast<std::size_t>(k)].Aasi) << k;
    }

    EXPECT_EQ(tables[scAll].Title, "T444 08:00 - 02:00 (18:00) 5/6 83%");
    EXPECT_EQ(tables[scAwake].Title, "T450 07:00 - 22:00 3/4 75%");
    EXPECT_EQ(tables[scAsleep].Title, "T451 22:00 - 07:00 2/2 100%");
    EXPECT_EQ(tables[scFirstHour].Title, "T445 08:00 - 09:00 2/2 100%");
}

TEST_F(ShowStatisticsTest, EmptyCategoryAndNoDipping) {
    ShowStudyOf({JuneReading(1, 8, 0, 120, 80, 70), JuneReading(1, 9, 0, 126, 84, 72)});
    window->StatisticsPage().Show();
    const auto tables = Texts(false);
    for (int r = 0; r < StatVariableCount; ++r)
        for (std::size_t c : {2u, 3u}) {
            const StatisticsCellText& cell = tables[scAsleep].Cells[static_cast<std::size_t>(r)][c];
            EXPECT_EQ(cell.Text, "---  (--:--)");
            EXPECT_EQ(cell.Alignment, 1);
            EXPECT_EQ(cell.XOffset, 0);
        }
    EXPECT_EQ(tables[scAwake].Cells[svSys][2].Text, "126 (09:00)");
    EXPECT_EQ(tables[scAll].Dip, "N481 missing");
    EXPECT_FALSE(tables[scAll].Aasi);
}

// The AASI line is drawn only while the check box is checked and not hidden; clicking it stores the setting
// and draws the page again.
TEST_F(ShowStatisticsTest, AasiLineFollowsTheCheckBox) {
    ShowKnownStudy();
    window->show();
    window->ShowStartPicture(false);
    window->Form().PageControl->setCurrentWidget(window->Form().tabStatistics);
    QCheckBox* box = window->Form().cbEnableAASI;
    box->setChecked(false);
    window->StatisticsPage().Show();
    const QImage without = Picture(window->Form().frameTotalStats);

    box->click();
    EXPECT_TRUE(ConfigFile().GetEnableAASI());
    const QImage with = Picture(window->Form().frameTotalStats);
    EXPECT_NE(with, without);

    box->hide();
    window->StatisticsPage().Show();
    EXPECT_EQ(Picture(window->Form().frameTotalStats), without);

    box->show();
    box->click();
    EXPECT_FALSE(ConfigFile().GetEnableAASI());
    EXPECT_EQ(Picture(window->Form().frameTotalStats), without);
}

// At a clinic's screen sizes the tables are drawn larger than 8 points and fill their frames: the rule under
// the title spans most of the width, and the frame is no taller than its table.
TEST_F(ShowStatisticsTest, TablesFillTheirFramesAtClinicScreenSizes) {
    ShowKnownStudy();
    window->Form().cbEnableWhiteCoatAnalysis->setChecked(true);
    window->show();
    window->ShowStartPicture(false);
    window->Form().PageControl->setCurrentWidget(window->Form().tabStatistics);
    for (const QSize screen : {QSize(1280, 1024), QSize(1920, 1080)}) {
        window->resize(screen);
        QApplication::processEvents();
        window->StatisticsPage().Show();
        QApplication::processEvents();
        for (TFrameStatistics* frame :
             {window->Form().frameTotalStats, window->Form().frameAwakeStats, window->Form().frameAsleepStats,
              window->Form().frameWhiteCoatStats}) {
            SCOPED_TRACE(frame->objectName().toStdString() + " at " + std::to_string(screen.width()));
            EXPECT_GE(frame->RelCanvas().Font().Size, 10);
            const QImage picture = Picture(frame);
            const QRgb background = frame->GroupBox->palette().color(frame->GroupBox->backgroundRole()).rgb();
            QRect ink;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (picture.pixel(x, y) != background) ink |= QRect(x, y, 1, 1);
            EXPECT_GE(ink.width(), picture.width() * 3 / 4);
            EXPECT_GE(ink.height(), picture.height() * 3 / 5);
        }
    }
}

TEST_F(ShowStatisticsTest, FirstHourTableFollowsItsCheckBox) {
    ShowKnownStudy();
    for (const bool on : {true, false, true}) {
        window->Form().cbEnableWhiteCoatAnalysis->setChecked(on);
        window->StatisticsPage().Show();
        EXPECT_EQ(window->Form().frameWhiteCoatStats->isHidden(), !on);
    }
}

// Showing the page again without a change reads no reading; a change (the stale flag) computes again, from
// the readings this version of the file already decoded, and reads them all again once they are forgotten.
TEST_F(ShowStatisticsTest, ComputedOncePerChange) {
    constexpr int kReadings = 60;
    std::vector<TBPRec> readings;
    for (int i = 0; i < kReadings; ++i) readings.push_back(testsupport::VariedReading(i, 1, 20));
    ShowStudyOf(readings);

    const auto lookups = [this] {
        IniDocument::ResetProcessCounters();
        window->StatisticsPage().Show();
        return IniDocument::ProcessCounters().Lookups;
    };
    const uint64_t first = lookups();
    const uint64_t again = lookups();
    EXPECT_GE(first, again + kReadings);
    EXPECT_EQ(lookups(), again);
    window->StatisticsPage().MarkStale();
    EXPECT_GT(lookups(), again);
    StudyFile().ForgetDecodedReadings();
    window->StatisticsPage().MarkStale();
    EXPECT_EQ(lookups(), first);
}

TEST_F(ShowStatisticsTest, ShownWhenThePageIsShown) {
    ShowKnownStudy();
    window->show();
    window->ShowStartPicture(false);
    window->Form().PageControl->setCurrentWidget(window->Form().tabGraphTable);
    ASSERT_TRUE(window->StatisticsPage().Stale());
    window->Form().PageControl->setCurrentWidget(window->Form().tabStatistics);
    EXPECT_FALSE(window->StatisticsPage().Stale());
    EXPECT_EQ(window->StatisticsPage().Current().RowCount(), 5);
}

}  // namespace
