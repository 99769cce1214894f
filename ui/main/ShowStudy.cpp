// Opening, showing and closing a study in the main window.
#include "ui/MainWindow.h"

#include "clinic/study/StudyAccess.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/main/CalipersView.h"
#include "ui/main/ReadingsView.h"
#include "ui/review/CaliperTexts.h"
#include "ui/widgets/ModelGrid.h"
#include "ui_MainWindow.h"

#include <QApplication>

namespace quelvin {

namespace {

constexpr const char* kTopicOpen = "Topics\\2._Basic_functions\\2._Managing_files\\Open_file.htm";
constexpr int kFirstAvgColumn = 2;

}  // namespace

void TfrmMain::OpenStudyFile() {
    SetHelpTopic(kTopicOpen);
    GridTabularData()->EndEdit();
    // The browser opens the chosen file and test through the study access (lease taken, or text 509).
    MainWindowEntries& entries = Entries();
    if (!entries.OpenPatientFile) return;
    bool chosen = false;
    try {
        chosen = entries.OpenPatientFile(*this);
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
    if (entries.ShowThresholdLabels) entries.ShowThresholdLabels(*this);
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

    // 4. The comparison starts on the same test.
    ui->rbHourlyAverages->setChecked(true);
    TQuelvinProFile& comparison = ComparisonStudyFile();
    comparison.Open(study.FileName());
    comparison.SetTestNumber(study.TestNumber());
    ui->btGetCompStudy->setEnabled(study.GetTestCount() > 1);
    ui->rbBothStudies->setEnabled(false);
    ui->rbDifference->setEnabled(false);

    // 5.
    if (GetAvgGraphLines().Empty()) {
        GridHourlyAvgs()->SetHeaderChecked(kFirstAvgColumn, ConfigFile().GetHourlyAvgSys());
        GridHourlyAvgs()->SetHeaderChecked(kFirstAvgColumn + 1, ConfigFile().GetHourlyAvgDia());
    }

    // 6, 7.
    ShowStatusBar();
    if (!AutomationMode()) {
        ShowStartPicture(false);
        ui->PageControl->setCurrentWidget(ui->tabGraphTable);
        GridTabularData()->setFocus();
    }

    // 8.
    StatisticsStale = true;
}

void TfrmMain::CloseStudy() {
    EnableStudyCommands(false);
    ShowStartPicture(true);
    TheStudyAccess().Close();
    EnableLeaseCommands();
    StatisticsStale = true;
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
