// The thresholds group of the graph-and-table page: which standard applies and the awake and asleep limits,
// the thresholds dialog and the children's threshold calculator. Both change the study, so both need the
// lease; the calculator's limits, the CRC and the standard are one commit.
#include "ui/MainWindow.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/StudyThresholds.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "platform/TextCodec.h"
#include "ui/review/SummaryRules.h"
#include "ui/widgets/ModelGrid.h"
#include "ui_MainWindow.h"

namespace quelvin {

namespace {

// A string resource appended to each limit label after the numbers.
constexpr int kTextMmHg = 265;
// The threshold standard stored together with the calculator's limits.
constexpr uint8_t kChildrensStandard = 3;

std::string LimitLabel(const char* list, int32_t systolic, int32_t diastolic) {
    if (ResourceObject == nullptr) return Format(" %d/%d ", {systolic, diastolic});
    return ResourceObject->GetLine(list, 0) + Format(" %d/%d ", {systolic, diastolic}) +
           ResourceObject->GetString(kTextMmHg);
}

}  // namespace

void TfrmMain::ShowThresholdLabels() {
    TQuelvinProFile& study = StudyFile();
    ThresholdLimits limits;
    const bool fromSettings = GetStudyThresholds(study, ConfigFile(), limits.AwakeSys, limits.AwakeDia,
                                                 limits.AsleepSys, limits.AsleepDia);
    // The negated result goes to ThresholdStandardOf together with the study's and the settings'
    // standards, and that function picks the standard.
    const int standard =
        ThresholdStandardOf(!fromSettings, study.GetThresholdStandard(), ConfigFile().GetThresholdStandard());
    // The labels show plan.Limits, as ThresholdLabelsFor returns them, rather than the limits read
    // above.
    const ThresholdLabelPlan plan = ThresholdLabelsFor(standard, limits);
    ui->lblThresholdStandard->setText(
        ResourceObject != nullptr ? FromCp1252(ResourceObject->GetString(plan.StandardText)) : QString());
    ui->lblAwakeThreshold->setText(
        FromCp1252(LimitLabel("lblAwake", plan.Limits.AwakeSys, plan.Limits.AwakeDia)));
    ui->lblAsleepThreshold->setText(
        FromCp1252(LimitLabel("lblAsleep", plan.Limits.AsleepSys, plan.Limits.AsleepDia)));
}

void TfrmMain::SetThresholdLimits(int tag) {
    // Nothing happens unless the study is writable and a dialog entry is registered. Any dialog
    // result other than 1 also leaves everything as it was.
    if (!StudyWritable() || !Entries().ShowThresholdsDialog) return;
    if (Entries().ShowThresholdsDialog(*this, tag) != 1) return;
    // The statistics are marked stale before the graph is refilled, so anything reading them
    // afterwards recomputes with the new thresholds.
    StatisticsStale = true;
    FillGraph(*GraphBP(), StudyFile(), true, true);
    ShowThresholdLabels();
    // Puts the graph's cursor back at the tabular grid's current row after the refill.
    MoveCursorToRow(*GraphBP(), 1, GridTabularData()->Row());
}

void TfrmMain::PedThresholds() {
    if (!StudyWritable() || !Entries().ThresholdCalculator) return;
    int32_t awakeSys = 0;
    int32_t awakeDia = 0;
    int32_t asleepSys = 0;
    int32_t asleepDia = 0;
    // The calculator writes the four limits, and only a result of 1 goes on to store them.
    if (Entries().ThresholdCalculator(*this, awakeSys, awakeDia, asleepSys, asleepDia) != 1) return;
    TQuelvinProFile& study = StudyFile();
    {
        const IniBatch batch = study.Batch();  // patient record, CRC and standard in one commit
        // The whole patient record is read, changed and written back, so its other fields keep
        // their values. The record stores each threshold as int16_t.
        TQuelvinProPatientData patient = study.GetPatientData();
        patient.AwakeSysThresh = static_cast<int16_t>(awakeSys);
        patient.AwakeDiaThresh = static_cast<int16_t>(awakeDia);
        patient.AsleepSysThresh = static_cast<int16_t>(asleepSys);
        patient.AsleepDiaThresh = static_cast<int16_t>(asleepDia);
        study.SetPatientData(patient);
        // WriteFileCRC comes after SetPatientData and inside the same batch.
        study.WriteFileCRC();
        study.SetThresholdStandard(kChildrensStandard);
    }
    // The same refresh as after the dialog, except that the cursor is not moved.
    StatisticsStale = true;
    FillGraph(*GraphBP(), StudyFile(), true, true);
    ShowThresholdLabels();
}

}  // namespace quelvin
