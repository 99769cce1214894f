#pragma once
// CalipersView: the caliper page beside the readings graph and the caliper statistics page. It owns the
// shown study's caliper list and the page's state (the caliper remembered across a refill, whether the
// selection's range was already reported, the pointer's fence while a caliper is drawn) and works on the
// widgets, the study and the settings it is given. What lies outside the pages (the editor, the show-again
// box, the message boxes, the window's commands and caliper mode, the statistics of the shown study) it asks
// of CalipersServices; the main window's implementation is MainWindowCalipersHost.

#include "core/stats/Statistics.h"
#include "core/studyfile/Calipers.h"
#include "core/text/DateTime.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QTabWidget;
class QWidget;

namespace quelvin {

class MouseFencer;
class TConfigFile;
class TFrameGraph;
class TQuelvinProFile;

// The widgets the pages work on, by the form's component names.
struct CalipersWidgets {
    TFrameGraph* GraphBP = nullptr;           // the readings graph the ranges are drawn on
    QTabWidget* pageGraphControls = nullptr;  // beside the graph: tabCalipers, tabThresholds
    QWidget* tabCalipers = nullptr;
    QWidget* tabThresholds = nullptr;
    QTabWidget* PageControl = nullptr;  // the pages: tabCalipersStats
    QWidget* tabCalipersStats = nullptr;
    QWidget* scrollCalipersContents = nullptr;  // the statistics tables go here
    QComboBox* comboCalipersNames = nullptr;
    QLabel* lblCaliperStartTime = nullptr;
    QLabel* lblCaliperStopTime = nullptr;
    QLabel* lblCaliperSampleCount = nullptr;
    QLabel* lblCaliperDurationValue = nullptr;
    // By variable (svSys, svDia, svHR, svMAP): mean, maximum, minimum; a variable the page does not show
    // (svPP) has none.
    std::array<std::array<QLabel*, 3>, StatVariableCount> Values{};
};

// What the pages need from outside them.
class CalipersServices {
public:
    virtual ~CalipersServices() = default;
    // The caliper editor on the list's current item (new: just added from the graph): 1 saved, 2 cancelled.
    virtual int EditCaliper(TCalipersList& list, bool isNew) = 0;
    // The message with a do-not-show-again switch (shown only while `showAgain` is true; the switch comes
    // back as the user leaves it). False when there is no such box: the switch is then left alone.
    virtual bool ShowAgain(const std::string& caption, const std::string& text, bool& showAgain) = 0;
    // Message boxes without caption: the answer (6 yes) and an information.
    virtual int AskYesNo(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    // The statistics of the shown study, brought up to date.
    virtual const TStatistics& Statistics() = 0;
    // Whether the shown study may be written (its lease held, its file writable), and the window's buttons
    // that write it set accordingly (the caliper buttons through CanAddCaliper and the drop-down).
    virtual bool StudyWritable() = 0;
    virtual void EnableLeaseCommands() = 0;
    // Caliper mode (the window's "*" commands idle while a caliper is drawn) and the window's commands.
    virtual bool InCaliperMode() = 0;
    virtual void SetCaliperMode(bool on) = 0;
    virtual void EnableCommands(bool on) = 0;
    // The time cursor back at the readings grid's selected row after a drag; false when the window has none
    // to go to (the view then shows the graph's own cursor again).
    virtual bool CursorToSelectedRow() = 0;
};

class CalipersView {
public:
    CalipersView(const CalipersWidgets& widgets, TQuelvinProFile& study, TConfigFile& settings,
                 std::unique_ptr<CalipersServices> services);
    ~CalipersView();
    CalipersView(const CalipersView&) = delete;
    CalipersView& operator=(const CalipersView&) = delete;

    // ---- The list ----
    // A new empty list (the first showing), no list at all (shutdown), and the shown study's calipers read
    // into the list (made when there is none). Without a list the commands do nothing and the report gets
    // none.
    void StartEmpty();
    void Forget();
    void LoadFromStudy();
    // The list, nullptr when there is none.
    const TCalipersList* List() const { return list_.get(); }
    // Whether New may add one more caliper to the shown study's list (the window's lease buttons ask).
    bool CanAddCaliper() const;

    // ---- The caliper page ----
    // The drop-down from the list: the remembered caliper selected again (then forgotten), else none and the
    // labels blank; New, the caliper statistics tab and the drop-down follow the list. Nothing without one.
    void FillList();
    // While tabCalipers is in front: the selected caliper's range and values. Only a selection by the user
    // (`userSelection`) says that a range has no column on the graph, and at most once per selection.
    void ShowSelectedCaliper(bool userSelection = false);
    // The readings graph's repaint: the selected caliper's range again, never a message box.
    void ReselectCaliperRange();
    // The values of the window between two columns; a time of 0 is the time at its column.
    void ShowCaliperValues(int firstColumn, int lastColumn, TDateTime stopTime, TDateTime startTime);
    // The name the selected drop-down entry carries; "" when none is selected.
    std::string GetSelectedCaliperName() const;
    // The drop-down's and the graph controls' page changes.
    void CalipersNamesChanged();
    void GraphControlsChanged();

    // ---- Commands ----
    // New: caliper mode on the readings graph (the show-again box first, the pointer glides to the graph).
    void NewCaliper();
    // The end of a drag begun at column `anchor` (-1: none) with the pointer at column `x`: an empty range
    // adds nothing; otherwise the caliper is added through the editor and saved.
    void FinishDrag(int anchor, int x);
    void EditSelectedCaliper();
    void DeleteSelectedCaliper();
    // In caliper mode, the pointer confined to the readings graph again (after a restore).
    void FenceCaliperPointer();

    // ---- The caliper statistics page ----
    // One statistics table per caliper, two to a row; a disabled caliper keeps an empty table.
    void ShowCaliperStatistics();

private:
    void ResetCaliperPanel(bool userSelection);
    void ClearCaliperLabels();
    void ShowCaliperRange(const TCalipersRec& caliper, bool userSelection);
    void ClearGraphSelection();

    CalipersWidgets w_;
    TQuelvinProFile& study_;
    TConfigFile& settings_;
    std::unique_ptr<CalipersServices> services_;
    std::unique_ptr<TCalipersList> list_;
    // The caliper selected again after the drop-down is refilled (New and Edit remember it).
    std::string rememberedName_;
    // The range of the current selection was found to have no column (the box is shown once).
    bool rangeReported_ = false;
    // Keeps the pointer on the readings graph while a caliper is drawn (made on first use).
    QPointer<MouseFencer> fence_;
};

}  // namespace quelvin
