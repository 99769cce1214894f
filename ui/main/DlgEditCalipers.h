#pragma once
// TdlgEditCalipers: the caliper editor. The name, and start and stop on two bars in whole minutes from the
// study's begin with one-minute jog buttons, the window's duration and the mean, maximum and minimum of its
// valid readings. Save puts the edited copy in place of the list's current item; nothing is written to the
// study here. The rules are CaliperEditorModel's (ui/review).

#include "ui/review/CaliperEditorModel.h"

#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class QSlider;

namespace Ui {
class dlgEditCalipers;
}

namespace quelvin {

class TdlgEditCalipers : public QDialog {
    Q_OBJECT
public:
    // Localises the form (when a language library is loaded) and fills it from the list's current item.
    TdlgEditCalipers(TCalipersList& list, bool isNew, WindowSummaryProvider provider,
                     QWidget* parent = nullptr);
    ~TdlgEditCalipers() override;

    Ui::dlgEditCalipers& Form() const { return *ui_; }
    const CaliperEditorModel& Model() const { return model_; }

    void btSaveClick();
    void btCancelClick();
    void tbStartTimeChange(int position);
    void tbStopTimeChange(int position);
    void tbStartTimeMouseUp();
    void tbStopTimeMouseUp();
    void btStartTimeJogDownClick();
    void btStartTimeJogUpClick();
    void btStopTimeJogDownClick();
    void BitBtn1Click();  // the stop's jog up

public slots:
    void reject() override;  // Escape: as Cancel, with its question

protected:
    void closeEvent(QCloseEvent* event) override;  // the window's close button: 2 without a question
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void ShowValues();
    // After a bar's change: the bar put back to `kept` when the order rule moved it, its time label, no
    // page step until the button is released, and the values.
    void BarMoved(QSlider* bar, int position, int kept, QLabel* label, const std::string& time);

    std::unique_ptr<Ui::dlgEditCalipers> ui_;
    TCalipersList& list_;
    bool isNew_;
    CaliperEditorModel model_;
};

// Runs the editor on the list's current item and frees it: 1 saved, 2 cancelled or closed.
int EditCaliper(TCalipersList& list, bool isNew, WindowSummaryProvider provider, QWidget* parent = nullptr);

}  // namespace quelvin
