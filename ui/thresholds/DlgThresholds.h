#pragma once
// TdlgThresholds: the awake and asleep times of the shown test on a 24-hour dial, and the blood-pressure
// limits, global (settings) or the study's own, on vertical bars with preset standards. The rules are
// ThresholdsModel's; the form mirrors it.

#include "ui/thresholds/ThresholdsModel.h"

#include <QDialog>

#include <array>
#include <memory>

class QSlider;

namespace Ui {
class dlgThresholds;
}

namespace quelvin {

class TConfigFile;
class TPanel;
class TQuelvinProFile;

class TdlgThresholds : public QDialog {
    Q_OBJECT
public:
    // Localises the form when a language library is loaded.
    explicit TdlgThresholds(QWidget* parent = nullptr);
    ~TdlgThresholds() override;

    // Loads the values, shows `page` (0 times, 1 limits) modally and saves after OK; the modal result (1 OK,
    // 2 Cancel, Escape or the close box). A failing save raises, the file it failed on left as it was.
    int Execute(int page, TQuelvinProFile& study, TConfigFile& settings);
    // Fills the form from the study and the settings.
    void LoadValues(TQuelvinProFile& study, TConfigFile& settings);

    Ui::dlgThresholds& Form() const { return *ui_; }
    const ThresholdsModel& Model() const { return model_; }

    void btOkayClick();
    void btCancelClick();
    void tbAwakeChange(int position);
    void tbAsleepChange(int position);
    void rbUseGlobalThresholdsClick();
    void rbUseCustomThresholdsClick();
    // Global chosen: the global group enabled, its awake bars white and asleep bars black, the study's
    // group disabled and grey; the other way round for the study's limits.
    void EnableGroups(bool global);

private:
    struct PairBars {
        ThresholdGroup Group;
        ThresholdPeriod Period;
        QSlider* Sys;
        QSlider* Dia;
        TPanel* Panel;
    };

    void FormCreate();
    void PairChange(const PairBars& bars);
    void ShowPair(const PairBars& bars);
    void ShowAllPairs();
    void ApplyPreset(ThresholdsModel::Preset preset);
    void ShowTimes();
    void SetTimeBar(QSlider* bar, int position);

    std::unique_ptr<Ui::dlgThresholds> ui_;
    ThresholdsModel model_;
    std::array<PairBars, 4> pairs_{};
};

// Creates the dialog, runs Execute on the shown study and the settings, frees it.
int ShowThresholdsDialog(int page, QWidget* parent = nullptr);

}  // namespace quelvin
