#pragma once
// What both program-study dialogs share: the clock panels kept current each second while the dialog is up,
// the dial of the periods, a change of any control read back into the run's values, OK running the
// programming (a failed run leaves the dialog open for another try, a run that throws closes it with 2),
// Cancel and Escape closing it with 2, and the list of "Extra Info Enabled". Each generation keeps its form:
// its lists and how its controls map to the run's values (TUploadDialogOf over the generation's run).

#include "monitor/DialGeometry.h"
#include "monitor/TransferServices.h"
#include "monitor/dialogs/TransferDialog.h"

#include <QStringList>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QWidget;

namespace quelvin {

class TClockGraph;
class TPanel;

// The parts of a program-study form that the shared code wires.
struct UploadParts {
    QPushButton* Okay = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Abort = nullptr;
    QPushButton* Help = nullptr;
    QPlainTextEdit* List = nullptr;
    QProgressBar* Bar = nullptr;
    QWidget* DialPanel = nullptr;
    TPanel* PCTime = nullptr;
    TPanel* MonitorTime = nullptr;
    QSpinBox* HourAdjust = nullptr;
    // The schedule's combos, in the order of UploadValues.
    QComboBox* AwakeTime = nullptr;
    QComboBox* AsleepTime = nullptr;
    QComboBox* SpecialStart = nullptr;
    QComboBox* SpecialEnd = nullptr;
    QComboBox* AwakeInterval = nullptr;
    QComboBox* AsleepInterval = nullptr;
    QComboBox* SpecialInterval = nullptr;
    QComboBox* DisplayEnabled = nullptr;
    QComboBox* MaxPressure = nullptr;
    QLineEdit* PatientName = nullptr;
    QLineEdit* PatientID = nullptr;
};

// The values every generation's form has, as item numbers and Windows-1252 texts.
struct UploadValues {
    int AwakeTime = 0;
    int AsleepTime = 0;
    int SpecialStart = 0;
    int SpecialEnd = 0;
    int AwakeInterval = 0;
    int AsleepInterval = 0;
    int SpecialInterval = 0;
    int DisplayEnabled = 0;
    int MaxPressure = 0;
    std::string PatientName;
    std::string PatientID;
    int HourAdjust = 0;

    // From and to a generation's controls, which carry these fields under the same names.
    template <typename Controls>
    static UploadValues Of(const Controls& c) {
        return {c.AwakeTime,     c.AsleepTime,     c.SpecialStart,    c.SpecialEnd,
                c.AwakeInterval, c.AsleepInterval, c.SpecialInterval, c.DisplayEnabled,
                c.MaxPressure,   c.PatientName,    c.PatientID,       c.HourAdjust};
    }
    template <typename Controls>
    void To(Controls& c) const {
        c.AwakeTime = AwakeTime;
        c.AsleepTime = AsleepTime;
        c.SpecialStart = SpecialStart;
        c.SpecialEnd = SpecialEnd;
        c.AwakeInterval = AwakeInterval;
        c.AsleepInterval = AsleepInterval;
        c.SpecialInterval = SpecialInterval;
        c.DisplayEnabled = DisplayEnabled;
        c.MaxPressure = MaxPressure;
        c.PatientName = PatientName;
        c.PatientID = PatientID;
        c.HourAdjust = HourAdjust;
    }
};

class TUploadDialog : public TTransferDialog {
    Q_OBJECT
public:
    // The list of "Extra Info Enabled" grows the window by this much.
    static constexpr int kListHeight = 120;
    // The result a run that throws closes the dialog with: not programmed, as Cancel.
    static constexpr int kFailedResult = 2;

    // Loads the settings and shows the dialog modally with the clock running: 1 programmed, 2 cancelled or
    // a run that threw.
    int Execute();
    // The run's values into the controls, then the dial and the clock panels.
    void LoadSettings();
    // Reads the form's controls into the run's values and shows the dial and clocks again, as a change of a
    // control does.
    void ControlsChanged();

    TClockGraph* ClockGraph() const { return clockGraph_; }
    QTimer* SecTimer() const { return secTimer_; }

protected:
    explicit TUploadDialog(QWidget* parent);
    // Right after the form is set up: its design height and the language library's texts.
    void BeginForm();
    // Once the generation filled its lists: the dial, the run's parts hidden until a run shows them, the
    // shared controls wired (a change of any of `changing` is read back), and the run's display mirrored.
    // The schedule's combos are read back on a change; so is each of `changing`, the generation's own.
    void FinishForm(const UploadParts& parts, std::initializer_list<QComboBox*> changing,
                    TransferDisplay& display);

    // A form's list of items (the hidden lists that carry the combos' texts), a combo filled from them
    // (without the first when `dropFirst`), and a combo's texts as the run keeps them.
    static QStringList ItemsOf(const QListWidget* list);
    static void FillCombo(QComboBox* combo, const QStringList& items, bool dropFirst = false);
    static std::vector<std::string> TextsOf(const QComboBox* combo);

    // The shared values into their controls and back; the generation's ControlsToView and ViewToControls
    // add its own.
    void ShowShared(const UploadValues& values);
    UploadValues ReadShared() const;

    // OK: the run, unless one is running already.
    void OkayPressed();
    void CancelPressed() override;
    void showEvent(QShowEvent* event) override;

    // The generation's run.
    virtual void LoadValues() = 0;
    virtual int Okay() = 0;
    virtual void LogCancel() = 0;
    virtual void AbortRun() = 0;
    virtual void SpecialStartChanged(int item) = 0;
    virtual bool OkayEnabled() const = 0;
    virtual bool AbortVisible() const = 0;
    virtual bool ProgressVisible() const = 0;
    virtual std::vector<TDialRange> DialRanges() const = 0;
    virtual std::string PCTimeText() const = 0;
    virtual std::string MonitorTimeText() const = 0;

    // The generation's form: the run's values into the controls (changes made meanwhile are not read back)
    // and back.
    virtual void ControlsToView() = 0;
    virtual void ViewToControls() = 0;

private:
    void ShowValues();
    void ShowChange(TransferDisplay::Change change);
    void UpdateDial();
    void UpdateClock();

    UploadParts parts_;
    TransferDisplay* display_ = nullptr;
    TClockGraph* clockGraph_ = nullptr;
    QTimer* secTimer_;
    int designHeight_ = 0;
    bool showingControls_ = false;  // the view is being set from the run: changes are not read back
};

// A program-study dialog over the generation's run `Run` (LoadSettings, Okay, LogCancel, SpecialStartChanged,
// OkayEnabled, AbortVisible, ProgressVisible, DialRanges, PCTimeText, Display); the abort and the monitor's
// clock text are the generation's to map.
template <typename Run>
class TUploadDialogOf : public TUploadDialog {
public:
    ~TUploadDialogOf() override { run_.Display().SetListener({}); }

    Run& Logic() { return run_; }

protected:
    template <typename Link>
    TUploadDialogOf(TransferServices services, Link& link, QWidget* parent)
        : TUploadDialog(parent), run_(std::move(services), link) {}

    void LoadValues() override { run_.LoadSettings(); }
    int Okay() override { return run_.Okay(); }
    void LogCancel() override { run_.LogCancel(); }
    void SpecialStartChanged(int item) override { run_.SpecialStartChanged(item); }
    bool OkayEnabled() const override { return run_.OkayEnabled(); }
    bool AbortVisible() const override { return run_.AbortVisible(); }
    bool ProgressVisible() const override { return run_.ProgressVisible(); }
    std::vector<TDialRange> DialRanges() const override { return run_.DialRanges(); }
    std::string PCTimeText() const override { return run_.PCTimeText(); }

    Run run_;
};

}  // namespace quelvin
