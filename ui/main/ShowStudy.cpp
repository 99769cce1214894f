// Opening, showing and closing a study in the main window.
#include "ui/MainWindow.h"

#include "clinic/study/StudyAccess.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/main/CalipersView.h"
#include "ui/main/HourlyView.h"
#include "ui/main/ReadingsView.h"
#include "ui/main/StatisticsView.h"
#include "ui/main/SummaryView.h"
#include "ui/review/CaliperTexts.h"
#include "ui/widgets/ModelGrid.h"
#include "ui_MainWindow.h"

#include <QApplication>

namespace quelvin {

namespace {

constexpr const char* kTopicOpen = "Topics\\2._Basic_functions\\2._Managing_files\\Open_file.htm";

}  // namespace

void TfrmMain::OpenStudyFile() {
    SetHelpTopic(kTopicOpen);
    GridTabularData()->EndEdit();
    // The browser opens the chosen file and test through the study access (lease taken, or text 509).
    bool chosen = false;
    try {
        chosen = services_.OpenPatientFile(*this);
    } catch (...) {
        // An open that failed has closed the study and freed its lease: the pages must not go on showing
        // the study before it as if it were open.
        if (!StudyOpen()) CloseStudy();
        throw;
    }
    if (!chosen) return;
    RepaintSplash();
    ui->pageGraphControls->setCurrentWidget(ui->tabThresholds);
    calipers_->LoadFromStudy();
    ShowStudy(StudyFile());
    calipers_->FillList();
    summary_->ShowThresholdLabels();
}

void TfrmMain::ShowStudy(TQuelvinProFile& study) {
    // One look at each file for the whole showing, and every page from one version of each.
    const IniSnapshot studyLook = study.Snapshot();
    const IniSnapshot settingsLook = ConfigFile().Snapshot();
    // 1.
    EnableStudyCommands(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(colours);
    EnableLeaseCommands();

    // 2, 3. An exception here reaches the caller's exception box; the pages filled so far keep it.
    FillGraph(*GraphBP(), study, true, true);
    readings_->ShowReadings();
    ShowPatientPage();
    ShowPhysicianPage();

    // 4, 5. The comparison starts on the same test.
    hourly_->StartOnStudy();

    // 6, 7.
    ShowStatusBar();
    if (!AutomationMode()) {
        ShowStartPicture(false);
        ui->PageControl->setCurrentWidget(ui->tabGraphTable);
        GridTabularData()->setFocus();
    }

    // 8.
    statistics_->MarkStale();
}

void TfrmMain::CloseStudy() {
    EnableStudyCommands(false);
    ShowStartPicture(true);
    TheStudyAccess().Close();
    EnableLeaseCommands();
    statistics_->MarkStale();
}

bool TfrmMain::StudyWritable() const {
    return StudyOpen() && TheStudyAccess().CanWrite();
}

// A study opened read-only (held by another instance, opened by a command file) offers no command that
// writes it; the study object's write guard stays the backstop.
void TfrmMain::EnableLeaseCommands() {
    const bool writable = StudyWritable();
    for (QWidget* button : std::initializer_list<QWidget*>{ui->btEdit_PatientInfo, ui->btEdit_PhysicianInfo,
                                                           ui->btSetThresholdLimits, ui->btSetThresholdTimes,
                                                           ui->btPedThresholds})
        button->setEnabled(writable);
    ui->btNewCalipers->setEnabled(writable && calipers_->CanAddCaliper());
    const bool selected = ui->comboCalipersNames->currentIndex() >= 0;
    ui->btEditCalipers->setEnabled(writable && selected);
    ui->btDeleteCalipers->setEnabled(writable && selected);
}

}  // namespace quelvin
