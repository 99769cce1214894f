// The caliper statistics page: one statistics table per caliper in scrollCalipers, two to a row; a disabled
// caliper keeps an empty table.
#include "ui/MainWindow.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameStatistics.h"
#include "platform/Localizer.h"
#include "ui/main/StatisticsTables.h"
#include "ui/review/CaliperTexts.h"
#include "ui_MainWindow.h"

#include <QGroupBox>
#include <QLayout>

#include <algorithm>
#include <array>

namespace quelvin {

namespace {

constexpr const char* kFrameName = "FrameStatistics";
constexpr const char* kCaliperTableProperty = "caliperTable";
// The size of one table, as the statistics page's tables are drawn.
constexpr int kTableWidth = 440;
constexpr int kTableHeight = 130;

}  // namespace

void TfrmMain::ShowCaliperStatistics() {
    // One look at each file for the page, and every table from one version of each.
    const IniSnapshot studyLook = StudyFile().Snapshot();
    const IniSnapshot settingsLook = ConfigFile().Snapshot();
    // 1.
    RefreshStatistics();
    QWidget* contents = ui->scrollCalipersContents;
    const QObjectList previous = contents->children();
    for (QObject* child : previous)
        if (child->property(kCaliperTableProperty).toBool()) delete child;
    const StatisticsOffsets offsets = ReadStatisticsOffsets();
    if (!CaliperList) return;

    // 2, 3.
    int right = 0;
    int bottom = 0;
    TCalipersRec caliper;
    for (int i = 0; i < CaliperList->Count(); ++i) {
        auto* frame = new TFrameStatistics(contents);
        frame->setObjectName(QString::fromLatin1(kFrameName) + QString::number(i));
        frame->setProperty(kCaliperTableProperty, true);
        if (ResourceObject != nullptr) LocalizeFrame(*ResourceObject, frame);
        const CaliperTablePlace place = CaliperTablePosition(i, kTableWidth, kTableHeight);
        frame->setGeometry(place.Left, place.Top, kTableWidth, kTableHeight);
        // The picture is made at the image's size: lay the frame out before the first drawing, also while
        // the page is hidden.
        frame->layout()->activate();
        frame->GroupBox->layout()->activate();
        frame->FrameResize();
        frame->show();
        right = std::max(right, place.Left + kTableWidth + kCaliperTableGap);
        bottom = std::max(bottom, place.Top + kTableHeight + kCaliperTableGap);
        if (!CaliperList->GetItem(i, caliper) || !caliper.Enabled) continue;
        // 4, 5.
        DrawStatisticsTable(*frame, CaliperTableText(Statistics, StudyFile(), caliper, offsets));
    }
    contents->resize(std::max(right, 1), std::max(bottom, 1));
}

}  // namespace quelvin
