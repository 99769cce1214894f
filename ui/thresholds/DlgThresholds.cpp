#include "ui/thresholds/DlgThresholds.h"

#include "ui_DlgThresholds.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "platform/Localizer.h"
#include "platform/Panel.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"

#include <QSignalBlocker>

namespace quelvin {

namespace {

constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;

// Track fill, thumb and focus frame of one limit bar.
QString BarStyle(const char* fill, const char* thumb, const char* edge) {
    return QStringLiteral(
               "QSlider::groove:vertical { background: %1; border: 1px solid %3; width: 6px; }"
               "QSlider::handle:vertical { background: %2; border: 1px solid %3; height: 10px;"
               " margin: 0 -7px; }"
               "QSlider:focus { border: 1px dotted %3; }")
        .arg(QLatin1String(fill), QLatin1String(thumb), QLatin1String(edge));
}

void SetBar(QSlider* bar, int position) {
    if (bar->value() == position) return;
    const QSignalBlocker quiet(bar);
    bar->setValue(position);
}

}  // namespace

TdlgThresholds::TdlgThresholds(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::dlgThresholds>()) {
    ui_->setupUi(this);
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    pairs_ = {{
        {ThresholdGroup::Global, ThresholdPeriod::Awake, ui_->tbGlobalAwakeSys, ui_->tbGlobalAwakeDia,
         ui_->pnlGlobalAwakeThreshold},
        {ThresholdGroup::Global, ThresholdPeriod::Asleep, ui_->tbGlobalAsleepSys, ui_->tbGlobalAsleepDia,
         ui_->pnlGlobalAsleepThreshold},
        {ThresholdGroup::Custom, ThresholdPeriod::Awake, ui_->tbCustomAwakeSys, ui_->tbCustomAwakeDia,
         ui_->pnlCustomAwakeThreshold},
        {ThresholdGroup::Custom, ThresholdPeriod::Asleep, ui_->tbCustomAsleepSys, ui_->tbCustomAsleepDia,
         ui_->pnlCustomAsleepThreshold},
    }};
    FormCreate();
}

TdlgThresholds::~TdlgThresholds() = default;

void TdlgThresholds::FormCreate() {
    for (QSlider* bar : {ui_->tbAwake, ui_->tbAsleep}) {
        const QSignalBlocker quiet(bar);
        bar->setRange(0, ThresholdsModel::LastTimePosition);
        bar->setTickInterval(ThresholdsModel::TimeTickGap);
    }
    for (const PairBars& bars : pairs_) {
        const QSignalBlocker quietSys(bars.Sys);
        const QSignalBlocker quietDia(bars.Dia);
        bars.Sys->setRange(ThresholdsModel::SysMin, ThresholdsModel::SysMax);
        bars.Dia->setRange(ThresholdsModel::DiaMin, ThresholdsModel::DiaMax);
        bars.Sys->setPageStep(5);
        bars.Dia->setPageStep(5);
    }
    connect(ui_->btOkay, &QPushButton::clicked, this, Guarded([this](bool) { btOkayClick(); }));
    connect(ui_->btCancel, &QPushButton::clicked, this, Guarded([this](bool) { btCancelClick(); }));
    connect(ui_->tbAwake, &QSlider::valueChanged, this, Guarded([this](int p) { tbAwakeChange(p); }));
    connect(ui_->tbAsleep, &QSlider::valueChanged, this, Guarded([this](int p) { tbAsleepChange(p); }));
    // Only a change of the choice counts, as a click on the chosen button changes nothing.
    connect(ui_->rbUseGlobalThresholds, &QRadioButton::toggled, this, Guarded([this](bool on) {
                if (on) rbUseGlobalThresholdsClick();
            }));
    connect(ui_->rbUseCustomThresholds, &QRadioButton::toggled, this, Guarded([this](bool on) {
                if (on) rbUseCustomThresholdsClick();
            }));
    for (const PairBars& bars : pairs_) {
        const auto change = Guarded([this, &bars](int) { PairChange(bars); });
        connect(bars.Sys, &QSlider::valueChanged, this, change);
        connect(bars.Dia, &QSlider::valueChanged, this, change);
    }
    const auto preset = [this](QPushButton* button, ThresholdsModel::Preset which) {
        connect(button, &QPushButton::clicked, this, Guarded([this, which](bool) { ApplyPreset(which); }));
    };
    preset(ui_->btDefault_GlobalThresholds, ThresholdsModel::Preset::GlobalDefault);
    preset(ui_->btJNC7AHA_GlobalThresholds, ThresholdsModel::Preset::JNC7AHA);
    preset(ui_->btESHAHA_GlobalThresholds, ThresholdsModel::Preset::ESHAHA);
    preset(ui_->btDefault_CustomThresholds, ThresholdsModel::Preset::CustomDefault);
    ShowTimes();
    ShowAllPairs();
    EnableGroups(true);
}

int TdlgThresholds::Execute(int page, TQuelvinProFile& study, TConfigFile& settings) {
    LoadValues(study, settings);
    ui_->PageControl->setCurrentIndex(page);
    const int result = exec() == kModalOk ? kModalOk : kModalCancel;
    if (result == kModalOk) model_.SaveValues(study, settings);
    return result;
}

void TdlgThresholds::LoadValues(TQuelvinProFile& study, TConfigFile& settings) {
    model_.LoadValues(study, settings);
    SetTimeBar(ui_->tbAwake, model_.AwakePosition());
    SetTimeBar(ui_->tbAsleep, model_.AsleepPosition());
    // The times of a test without a configuration record cannot be stored: they are shown only.
    ui_->tbAwake->setEnabled(model_.TimesEditable());
    ui_->tbAsleep->setEnabled(model_.TimesEditable());
    ShowTimes();
    ShowAllPairs();
    {
        const QSignalBlocker quietGlobal(ui_->rbUseGlobalThresholds);
        const QSignalBlocker quietCustom(ui_->rbUseCustomThresholds);
        (model_.GlobalChosen() ? ui_->rbUseGlobalThresholds : ui_->rbUseCustomThresholds)->setChecked(true);
    }
    EnableGroups(model_.GlobalChosen());
}

void TdlgThresholds::btOkayClick() {
    done(kModalOk);
}

void TdlgThresholds::btCancelClick() {
    done(kModalCancel);
}

void TdlgThresholds::SetTimeBar(QSlider* bar, int position) {
    SetBar(bar, position);
}

void TdlgThresholds::tbAwakeChange(int position) {
    model_.SetAwakePosition(position);
    ShowTimes();
}

void TdlgThresholds::tbAsleepChange(int position) {
    model_.SetAsleepPosition(position);
    ShowTimes();
}

void TdlgThresholds::ShowTimes() {
    ui_->pnlTime->setCaption(FromCp1252(model_.TimesText()));
    ui_->Clock->SetTimes(ThresholdsModel::PositionToTime(model_.AwakePosition()),
                         ThresholdsModel::PositionToTime(model_.AsleepPosition()));
}

void TdlgThresholds::PairChange(const PairBars& bars) {
    model_.MovePair(bars.Group, bars.Period, {bars.Sys->value(), bars.Dia->value()});
    ShowPair(bars);
}

void TdlgThresholds::ShowPair(const PairBars& bars) {
    const LimitPair pair = model_.Limits(bars.Group, bars.Period);
    SetBar(bars.Sys, pair.Sys);
    SetBar(bars.Dia, pair.Dia);
    bars.Panel->setCaption(FromCp1252(ThresholdsModel::PairText(pair)));
}

void TdlgThresholds::ShowAllPairs() {
    for (const PairBars& bars : pairs_) ShowPair(bars);
}

void TdlgThresholds::ApplyPreset(ThresholdsModel::Preset preset) {
    model_.ApplyPreset(preset);
    ShowAllPairs();
}

void TdlgThresholds::rbUseGlobalThresholdsClick() {
    model_.ChooseGlobal();
    EnableGroups(true);
}

void TdlgThresholds::rbUseCustomThresholdsClick() {
    model_.ChooseCustom();
    EnableGroups(false);
}

void TdlgThresholds::EnableGroups(bool global) {
    ui_->gbGlobalThresholds->setEnabled(global);
    ui_->gbCustomThresholds->setEnabled(!global);
    static const QString kAwake = BarStyle("#ffffff", "#ffffff", "#000000");
    static const QString kAsleep = BarStyle("#000000", "#000000", "#808080");
    static const QString kGrey = BarStyle("#808080", "#808080", "#808080");
    for (const PairBars& bars : pairs_) {
        const bool chosen = (bars.Group == ThresholdGroup::Global) == global;
        const QString& style = !chosen ? kGrey : bars.Period == ThresholdPeriod::Awake ? kAwake : kAsleep;
        bars.Sys->setStyleSheet(style);
        bars.Dia->setStyleSheet(style);
    }
}

int ShowThresholdsDialog(int page, QWidget* parent) {
    TdlgThresholds dialog(parent);
    return dialog.Execute(page, StudyFile(), ConfigFile());
}

}  // namespace quelvin
