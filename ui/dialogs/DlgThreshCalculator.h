#pragma once
// TfrmThreshCalculator: the children's threshold calculator. Sex, the unit of the height entry and the
// height in that unit; the recommended awake and asleep limits follow. The rules and the tables are
// ThreshCalculatorModel's; the last sex, unit and height are kept in the user's registry (ThreshCalcStorage).

#include "ui/dialogs/ThreshCalculatorModel.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class QSpinBox;

namespace Ui {
class frmThreshCalculator;
}

namespace quelvin {

class TfrmThreshCalculator : public QDialog {
    Q_OBJECT
public:
    // The notebook's pages, in the order of the unit group's items.
    enum Page { PageCm = 0, PageInch = 1, PageFeet = 2 };

    explicit TfrmThreshCalculator(QWidget* parent = nullptr);
    ~TfrmThreshCalculator() override;

    Ui::frmThreshCalculator& Form() const { return *ui_; }
    const ThreshCalculatorModel& Model() const { return model_; }

    // The four limits for the height in centimetres and the chosen sex (male rows for index 0).
    ThreshLimits GetLimits() const;
    // Each sets all four entries.
    void set_cm(int cm);
    void set_inches(int inches);
    void set_feet_inches(int feet, int inches);
    void ShowLimits();

    void rgSexClick();
    void rgUnitsClick();
    void TimerEditChangeTimer();
    void btApplyClick();

public slots:
    void reject() override;  // Escape and the window's close button: 2

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormActivate();
    // Enter in one of the entries: the entry takes its text, the deferred apply starts, the text is selected.
    void EditEnter(QSpinBox* edit);
    void ShowEntries();

    std::unique_ptr<Ui::frmThreshCalculator> ui_;
    ThreshCalculatorModel model_;
    QTimer TimerEditChange;
};

// The program's one calculator, made on first use (after the application exists) and kept for the run.
TfrmThreshCalculator& frmThreshCalculator();

// Shows the program's calculator modally; on Apply (1) the four limits are given back. The modal result: 1 or
// 2.
int ShowThresholdCalculator(ThreshLimits& limits);

}  // namespace quelvin
