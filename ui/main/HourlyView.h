#pragma once
// HourlyView: the hourly-average page and the comparison of two tests. It owns the page's state (the grid's
// last selected cell, the graph's time cursor kept while a report hides it) and works on the widgets, the
// shown study, the comparison study object and the settings it is given: it fills the grid and graph, keeps
// the compare mode, runs the comparison picker, switches the curves from the grid's header and moves the
// graph's cursor with the grid's hour rows. What lies outside the page (the statistics of the shown study,
// the picker dialog, the window's graph scrolling) it asks of HourlyServices; the main window's
// implementation is MainWindowHourlyHost.

#include "core/text/DateTime.h"
#include "graphs/model/TimeGraph.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QAbstractButton;
class QRadioButton;

namespace quelvin {

class Canvas;
class HourlyAveragesModel;
class ModelGrid;
class TConfigFile;
class TFrameGraph;
class TImageBox;
class TimeGraphView;
class TQuelvinProFile;
class TStatistics;

// The widgets the page works on, by the form's component names.
struct HourlyWidgets {
    ModelGrid* GridHourlyAvgs = nullptr;  // the view gives it its model, its cell delegate and header boxes
    TFrameGraph* HourlyAvgs = nullptr;
    TImageBox* HourlyAvgLegend = nullptr;
    QAbstractButton* btGetCompStudy = nullptr;
    QRadioButton* rbHourlyAverages = nullptr;
    QRadioButton* rbBothStudies = nullptr;
    QRadioButton* rbDifference = nullptr;
    // The summary page's switch; the graph paints the white-coat window while it is ticked.
    QAbstractButton* cbEnableWhiteCoatAnalysis = nullptr;
};

// What the page needs from outside it.
class HourlyServices {
public:
    virtual ~HourlyServices() = default;
    // The statistics of the shown study, brought up to date.
    virtual TStatistics& Statistics() = 0;
    // The comparison test picker over `comparison` (open on the shown study's file): the tests that do not
    // begin at `leaveOut`; 1 when one was chosen (the object is then on it), 2 cancelled, 7 when there is no
    // other test.
    virtual int SelectComparisonTest(TQuelvinProFile& comparison, TDateTime leaveOut) = 0;
    // The window's graph moves, the readings graph's as well: the time cursor to reading `reading` (1 the
    // first) with the graph scrolled to it, and the graph scrolled to show time `t`.
    virtual void MoveCursorToReading(TFrameGraph& frame, int reading) = 0;
    virtual void ScrollGraphTo(TFrameGraph& frame, TDateTime t) = 0;
};

class HourlyView {
public:
    // Gives the grid its model and connects the grid and the graph to the page.
    HourlyView(const HourlyWidgets& widgets, TQuelvinProFile& study, TQuelvinProFile& comparison,
               TConfigFile& settings, std::unique_ptr<HourlyServices> services);
    ~HourlyView();
    HourlyView(const HourlyView&) = delete;
    HourlyView& operator=(const HourlyView&) = delete;

    // Other services from now on (tests that drive the whole window answer the picker themselves).
    void UseServices(std::unique_ptr<HourlyServices> services);

    // ---- The page ----
    // A newly shown study: the comparison on the same test, the hourly averages mode, the picker only for a
    // study of more than one test, and systolic and diastolic as the settings say when no curve is checked.
    void StartOnStudy();
    // Fills the grid and graph from the study and the comparison in `mode` from `startHour` (-1: the hour of
    // the study's test begin); nothing while no study is open.
    void ShowStudyComparison(int mode, int startHour);
    // The page in the current mode from the test's begin (a mode button, a report).
    void Refill();
    // The page brought to the front: refilled, and the graph's cursor at the grid's hour row.
    void PageShown();
    // 0 hourly averages, 1 both studies, 2 difference; 0 when no button is checked.
    int GetCompareMode() const;
    void SetCompareMode(int mode);
    // The comparison test picker (btGetCompStudy): a chosen test enables both comparison modes and shows
    // "both studies" unless a comparison mode is on.
    void GetComparisonStudy();
    // The hourly curves checked in row 0 of the grid (columns 2 to 7).
    TAvgGraph GetAvgGraphLines() const;
    // The graph's cursor to the hour of grid row `row` (4 and beyond).
    void MoveHourlyCursorToRow(int row);
    // The graph's time cursor off while a report runs, and back as it was.
    void HideTimeCursor();
    void RestoreTimeCursor();

private:
    HourlyAveragesModel& Model() const;
    void GridSelectCell(int column, int row);
    void GridClickCell(int column, int row);
    void GraphPaint(Canvas& canvas);
    // The graph's scale for a compare mode, 0 to 280 (modes 0 and 1) or -100 to 100 (mode 2), and its right
    // axis only while the pressure-rate product is ticked. Every filling and painting sets it, so the graph
    // never shows the filling's own range.
    void ScaleGraph(int mode);
    void PaintLegend();
    void GraphMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x);
    void StoreCurveSetting(int column, bool checked);

    HourlyWidgets w_;
    TQuelvinProFile& study_;
    TQuelvinProFile& comparison_;
    TConfigFile& settings_;
    std::unique_ptr<HourlyServices> services_;
    // The grid's last selected cell (column, row); -1 none.
    int selectedColumn_ = -1;
    int selectedRow_ = -1;
    // The graph's time cursor while a report hides it.
    bool savedCursor_ = false;
    // The graph whose paint handler is the view's, taken back when the view goes.
    QPointer<TimeGraphView> graph_;
    // The receiver of the widgets' signals: made last, gone first, so no signal reaches a view that is gone.
    QObject signals_;
};

}  // namespace quelvin
