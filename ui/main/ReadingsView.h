#pragma once
// ReadingsView: the readings grid and the readings graph beside it on the graph-and-table page. It owns the
// grid's last selected cell, the comment column and the comment choices, and where a drag on the graph
// began; it fills the grid from the study it is given, writes the exclusions and comments there (under the
// lease, each in one commit) and paints the graph and its legend with the settings it is given. What lies
// outside (the lease, the graph's refill and the statistics after an exclusion, the diary-comment dialog,
// caliper mode and the caliper page a drag reports to) it asks of ReadingsServices; the main window's
// implementation is MainWindowReadingsHost.

#include "core/text/DateTime.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QMenu;
class QTabWidget;
class QWidget;

namespace quelvin {

class Canvas;
class ModelGrid;
class ReadingsGridDelegate;
class ReadingsTableModel;
class TConfigFile;
class TFrameGraph;
class TImageBox;
class TimeGraphView;
class TQuelvinProFile;

// The widgets the view works on, by the form's component names.
struct ReadingsWidgets {
    ModelGrid* GridTabularData = nullptr;  // over a ReadingsTableModel
    TFrameGraph* GraphBP = nullptr;
    TImageBox* BPGraphLegend = nullptr;
    QAbstractButton* cbEnableWhiteCoatAnalysis = nullptr;  // the graph's white-coat band
    // The caliper page in front of the graph controls: the graph's paint selects the caliper's range again.
    QTabWidget* pageGraphControls = nullptr;
    QWidget* tabCalipers = nullptr;
    // The context menu of the grid and the graph, and its two items that depend on the selected reading.
    QMenu* BPGraphPopupMenu = nullptr;
    QAction* miToggleTag = nullptr;
    QAction* miSetComment = nullptr;
};

// What the view needs from outside it.
class ReadingsServices {
public:
    virtual ~ReadingsServices() = default;
    // Whether the shown study may be written (a study shown, its lease held, its file writable).
    virtual bool StudyWritable() = 0;
    // A reading's status changed in `study`: the readings graph is filled from it again and the statistics
    // are out of date.
    virtual void ReadingStatusChanged(TQuelvinProFile& study) = 0;
    // The diary-comment dialog: the comment (in and out) and the choices; the modal result (1 OK).
    virtual int EditDiaryComment(std::string& comment, const std::vector<std::string>& choices) = 0;
    // Caliper mode: a drag on the graph draws a caliper instead of selecting rows.
    virtual bool InCaliperMode() = 0;
    // The caliper page: the values of the window dragged so far, the end of a drag begun at column `anchor`
    // (-1: none) with the pointer at column `x`, and the selected caliper's range again (a repaint: no box).
    virtual void ShowCaliperValues(int firstColumn, int lastColumn) = 0;
    virtual void FinishCaliperDrag(int anchor, int x) = 0;
    virtual void ReselectCaliperRange() = 0;
};

class ReadingsView : public QObject {
public:
    // Connects the grid, the graph, the legend and the context menu; the grid gets the view's delegate.
    ReadingsView(const ReadingsWidgets& widgets, TQuelvinProFile& study, TConfigFile& settings,
                 std::unique_ptr<ReadingsServices> services);
    ~ReadingsView() override;
    ReadingsView(const ReadingsView&) = delete;
    ReadingsView& operator=(const ReadingsView&) = delete;

    // Another set of services from now on (tests put recorders in).
    void UseServices(std::unique_ptr<ReadingsServices> services);

    // ---- The grid (ReadingsView.cpp) ----
    // The study's readings into the grid, the first row selected; readings kept as valid or excluded without
    // a pressure are stored as "no blood pressure" when the study may be written.
    void ShowReadings();
    // The comment column of the grid (9 for the older model, else 8).
    int CommentColumn() const { return commentColumn_; }
    // Grid events, in grid rows (row 0 the header).
    void SelectCell(int column, int row);
    void ClickCell(int column, int row);
    // Whether the column edits with the drop-down of comment choices, and whether that cell may be edited.
    bool IsCommentEditor(int column) const;
    bool CanEditCell(int column, int row) const;
    // The editor of `row` closed with its text written to the cell.
    void EditingDone(int row);
    // Column 0's toggle between valid and excluded; a comment stored for a row.
    void ToggleReadingStatus(int row);
    void StoreReadingComment(const std::string& text, int row);
    // The comment choices: the profile's, else the language library's (loaded at every fill and after the
    // settings change).
    void FillCommentEditor();
    void ForgetCommentChoices() { commentChoices_.clear(); }
    const std::vector<std::string>& CommentChoices() const { return commentChoices_; }
    // ---- The context menu's commands ----
    // Enables the toggle and the comment items for the selected reading (before the menu opens).
    void UpdatePopupMenu();
    void ToggleSelectedReading();  // miToggleTag
    void EditSelectedComment();    // miSetComment
    void ToggleGraphType();        // miToggleGraphType and its button

    // ---- The graph (ReadingsViewGraph.cpp) ----
    // The time cursor back on the selected row's reading, and shown again.
    void CursorToSelectedRow();
    // A key while a caliper is drawn that ends the drag as an empty range (a character or Escape); true
    // when it did.
    bool KeyPreview(int key, Qt::KeyboardModifiers modifiers);
    // The column where a drag on the graph began, -1 when none.
    int DragAnchor() const { return dragAnchor_; }
    void GraphMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void GraphMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void GraphMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void GraphPaint(Canvas& canvas);
    void LegendPaint(Canvas& canvas);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class GridOption { Editing, RowSelect };
    void SetGridOption(GridOption option, bool on);
    std::vector<std::string> GetCommentChoices() const;
    ReadingsTableModel& Model() const;
    void ConnectGraph();
    void PopupAt(QWidget* widget, QPoint pos);

    ReadingsWidgets w_;
    TQuelvinProFile& study_;
    TConfigFile& settings_;
    std::unique_ptr<ReadingsServices> services_;
    QPointer<ReadingsGridDelegate> delegate_;
    QPointer<TimeGraphView> graphView_;  // holds the view's paint handler
    int commentColumn_ = 8;
    std::vector<std::string> commentChoices_;
    // The last grid cell selected (-1: none).
    int lastSelectedColumn_ = -1;
    int lastSelectedRow_ = -1;
    // The pixel column where a caliper drag began, -1 when none.
    int dragAnchor_ = -1;
};

}  // namespace quelvin
