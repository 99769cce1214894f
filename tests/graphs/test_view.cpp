// The paint box as a real widget on the offscreen platform: the owner's handler runs only for a stale
// picture, the cursor and the selection draw on the picture and undo themselves bit for bit, a failing
// handler is logged once, and the mouse reaches the owner as signals.
#include "graphs/TimeGraphPainters.h"
#include "graphs/TimeGraphView.h"
#include "graphs/model/SampleGraph.h"
#include "platform/canvas/Canvas.h"

#include "core/runtime/Log.h"
#include "core/text/Exceptions.h"
#include "support/ImageColor.h"
#include "support/QtApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

// Compares size, format and the raw bytes. The tests use it to prove that removing the cursor or
// the selection restores the clean picture exactly, not just its visible colours.
bool SameBytes(const QImage& a, const QImage& b) {
    return a.size() == b.size() && a.format() == b.format() &&
           std::memcmp(a.constBits(), b.constBits(), static_cast<size_t>(a.sizeInBytes())) == 0;
}

// The columns in which two pictures of one size differ.
std::set<int> ChangedColumns(const QImage& a, const QImage& b) {
    // Walks every pixel of `a` and records each x where any row differs, so a changed column shows
    // up once however many rows changed. `b` must be at least as large as `a`.
    std::set<int> columns;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) columns.insert(x);
    return columns;
}

// Both ends are included, so Span(10, 14) holds five columns. If from is greater than to, the set
// is empty.
std::set<int> Span(int from, int to) {
    std::set<int> s;
    for (int i = from; i <= to; ++i) s.insert(i);
    return s;
}

// Bases are built before members, so QtAppFirst is constructed before the `view` member. The
// application therefore exists before the widget is made.
struct ViewTest : ::testing::Test, testsupport::QtAppFirst {
    ViewTest() {
        FillSampleGraph(view.Graph(), DefaultGraphColors);
        // Counting the handler's runs lets each test tell a fresh picture painted by the owner
        // from one that was only copied to the screen.
        view.SetPaintHandler([this](Canvas& canvas) {
            ++handlerRuns;
            PaintLineGraph(view.Graph(), canvas);
            PaintGrid(view.Graph(), canvas);
        });
        // Resizing, showing and flushing here paints the first picture at 400 by 200 before any
        // test body runs. Every test therefore starts with handlerRuns at 1.
        view.resize(400, 200);
        view.show();
        Flush();
    }
    // Delivers what is pending and paints the widget now.
    void Flush() {
        // Delivers the pending resize and show events first. The synchronous repaint then sees the
        // widget's final size.
        QApplication::processEvents();
        view.repaint();
    }
    // The time of the column's reading, where the cursor lands on that column.
    TDateTime TimeOfColumn(int x) { return view.Graph().XToTime(x); }

    TimeGraphView view;
    int handlerRuns = 0;
};

}  // namespace

TEST_F(ViewTest, HandlerDrawsAStalePictureOnlyAndSizeFollowsTheWidget) {
    EXPECT_EQ(handlerRuns, 1);
    EXPECT_EQ(view.Graph().Width, 400);
    EXPECT_EQ(view.Graph().Height, 200);
    EXPECT_EQ(view.Picture().size(), QSize(400, 200));
    EXPECT_EQ(testsupport::ColorAt(view.Picture(), 100, 83), DefaultGraphColors[7]);
    // A second flush with nothing changed must not run the handler. Only Repaint or a resize,
    // which make the picture stale, run it again.
    Flush();
    EXPECT_EQ(handlerRuns, 1);  // nothing changed: the picture is only copied
    view.Repaint();
    Flush();
    EXPECT_EQ(handlerRuns, 2);
    view.resize(420, 150);
    Flush();
    EXPECT_EQ(handlerRuns, 3);
    EXPECT_EQ(view.Graph().Width, 420);
    EXPECT_EQ(view.Picture().size(), QSize(420, 150));
}

TEST_F(ViewTest, SizeIsCappedAt16384Columns) {
    // The widget itself stops growing at the cap.
    view.resize(100, 5000);
    EXPECT_EQ(view.size(), QSize(100, TimeGraphView::MaxHeight));
    view.resize(17000, 30);
    EXPECT_EQ(view.size(), QSize(TimeGraphView::MaxWidth, 30));
    Flush();
    EXPECT_EQ(view.Graph().Width, TimeGraphView::MaxWidth);
    EXPECT_EQ(view.Graph().Height, 30);
    EXPECT_EQ(view.Picture().width(), TimeGraphView::MaxWidth);
    // The selection map follows: the far columns select without an error.
    view.Graph().SetSelection(16000, 16383, true);
    EXPECT_TRUE(view.Graph().bit_is_set(16383));
}

TEST_F(ViewTest, CursorStatesDrawTheirLookAndUndoThemselvesByteForByte) {
    TTimeGraph& graph = view.Graph();
    const QImage clean = view.Picture().copy();
    // The column of reading 1. Tagging that reading later switches the cursor to its dotted look.
    const int column = graph.ReadingX(1);

    graph.SetTimeCursorStart(TimeOfColumn(column));
    ASSERT_EQ(graph.CursorColumn(), column);
    ASSERT_EQ(graph.CursorOverTagged(), 0);
    const QImage plain = view.Picture().copy();
    EXPECT_EQ(ChangedColumns(clean, plain), std::set<int>{column});
    // The mask drops the alpha byte, so only the RGB part is checked for inversion.
    for (const int y : {0, 1, 100, 199})  // the whole column, inverted
        EXPECT_EQ(plain.pixel(column, y) & 0xFFFFFF, ~clean.pixel(column, y) & 0xFFFFFF) << y;
    graph.SetTimeCursor(false);
    EXPECT_TRUE(SameBytes(view.Picture(), clean));

    // With reading 1 tagged, the cursor inverts rows 0 and 2 but leaves row 1 as it was.
    graph.set_tag(1, 1);  // a reading that is not valid: the dotted look
    graph.SetTimeCursorStart(TimeOfColumn(column));
    ASSERT_EQ(graph.CursorOverTagged(), 1);
    const QImage dotted = view.Picture().copy();
    EXPECT_EQ(ChangedColumns(clean, dotted), std::set<int>{column});
    EXPECT_EQ(dotted.pixel(column, 0) & 0xFFFFFF, ~clean.pixel(column, 0) & 0xFFFFFF);
    EXPECT_EQ(dotted.pixel(column, 1), clean.pixel(column, 1));
    EXPECT_EQ(dotted.pixel(column, 2) & 0xFFFFFF, ~clean.pixel(column, 2) & 0xFFFFFF);
    graph.SetTimeCursor(false);
    EXPECT_TRUE(SameBytes(view.Picture(), clean));
}

TEST_F(ViewTest, MovingTheCursorAndTheSelectionNeverRunsTheHandler) {
    TTimeGraph& graph = view.Graph();
    const QImage clean = view.Picture().copy();
    const int runsBefore = handlerRuns;
    // The cursor moves to columns 10 through 307. The selection goes from 50–120 up to 149–318.
    // Every position stays inside the 400 columns, and each step is flushed, yet the handler count
    // must not rise.
    for (int i = 0; i < 100; ++i) {
        graph.SetTimeCursorStart(TimeOfColumn(10 + 3 * i));
        graph.SetSelection(50 + i, 120 + 2 * i, true);
        Flush();
    }
    EXPECT_EQ(handlerRuns, runsBefore);
    graph.SetTimeCursor(false);
    // Deselecting the whole width returns every column to its unselected look.
    graph.SetSelection(0, graph.Width - 1, false);
    EXPECT_TRUE(SameBytes(view.Picture(), clean));
    EXPECT_EQ(handlerRuns, runsBefore);
}

TEST_F(ViewTest, OnlyColumnsWhoseStateChangesAreRedrawn) {
    TTimeGraph& graph = view.Graph();
    const QImage clean = view.Picture().copy();
    graph.SetSelection(10, 20, true);
    const QImage first = view.Picture().copy();
    EXPECT_EQ(ChangedColumns(clean, first), Span(10, 20));
    // The new range replaces the old one rather than extending it. Columns 10–14 return to clean,
    // 21–30 become selected, and 15–20 stay as they were, so only those first two groups change.
    graph.SetSelection(15, 30, true);
    const QImage second = view.Picture().copy();
    std::set<int> changed = Span(10, 14);
    changed.merge(Span(21, 30));
    EXPECT_EQ(ChangedColumns(first, second), changed);
    EXPECT_EQ(ChangedColumns(clean, second), Span(15, 30));
}

TEST_F(ViewTest, TheRepaintCycleInsideTheHandlerDrawsThroughItsCanvas) {
    TTimeGraph& graph = view.Graph();
    const QImage clean = view.Picture().copy();
    const int column = graph.ReadingX(2);
    graph.SetTimeCursorStart(TimeOfColumn(column));
    // As the owners paint: forget the cursor, paint, put it back on the fresh picture.
    view.SetPaintHandler([&](Canvas& canvas) {
        const TDateTime cursor = graph.TimeCursorStart();
        graph.SetTimeCursorStart(0);
        PaintLineGraph(graph, canvas);
        PaintGrid(graph, canvas);
        graph.SetTimeCursorStart(cursor);
    });
    view.Repaint();
    Flush();
    EXPECT_EQ(ChangedColumns(clean, view.Picture()), std::set<int>{column});
    graph.SetTimeCursor(false);
    EXPECT_TRUE(SameBytes(view.Picture(), clean));
}

TEST_F(ViewTest, AThrowingHandlerLeavesOneLogLineAndWhatItDrew) {
    testsupport::TempDir dir;
    // The log is a local object, so it is uninstalled before the file is read and before the log
    // goes out of scope.
    TLog log(dir.file("quellog.txt"));
    InstallProgramLog(&log);
    view.SetPaintHandler([](Canvas& canvas) {
        // A 10 by 10 black square is drawn before the throw. The checks at (5,5) and (15,5) show
        // that what was drawn stays and nothing else is painted.
        canvas.SetBrushColor(0);
        canvas.FillRect(0, 0, 10, 10);
        throw Exception("Division by zero");
    });
    view.Repaint();
    Flush();
    InstallProgramLog(nullptr);
    std::ifstream in(dir.file("quellog.txt"), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // A single line proves the failure was logged once, even though the test flushes and repaints.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Division by zero"), std::string::npos) << lines[0];
    EXPECT_EQ(testsupport::ColorAt(view.Picture(), 5, 5), 0);
    EXPECT_EQ(testsupport::ColorAt(view.Picture(), 15, 5), testsupport::kWhite);
    // Still painting afterwards.
    view.SetPaintHandler([](Canvas& canvas) { canvas.InvertRect(0, 0, 1, 1); });
    view.Repaint();
    Flush();
    EXPECT_EQ(testsupport::ColorAt(view.Picture(), 0, 0), 0);
    EXPECT_EQ(testsupport::ColorAt(view.Picture(), 5, 5), testsupport::kWhite);
}

TEST_F(ViewTest, MouseReachesTheOwnerAsSignals) {
    std::vector<std::string> seen;
    QObject::connect(&view, &TimeGraphView::MouseDown,
                     [&](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
                         seen.push_back("down " + std::to_string(b) + " " + std::to_string(m.toInt()) + " " +
                                        std::to_string(x) + "," + std::to_string(y));
                     });
    QObject::connect(
        &view, &TimeGraphView::MouseMove, [&](Qt::MouseButtons b, Qt::KeyboardModifiers m, int x, int y) {
            seen.push_back("move " + std::to_string(b.toInt()) + " " + std::to_string(m.toInt()) + " " +
                           std::to_string(x) + "," + std::to_string(y));
        });
    QObject::connect(
        &view, &TimeGraphView::MouseUp, [&](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
            seen.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
        });
    // Every event carries Shift. The global position comes from mapToGlobal, and sendEvent
    // delivers the event synchronously, so the signals have fired by the time it returns.
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view.mapToGlobal(at), button, buttons, Qt::ShiftModifier);
        QApplication::sendEvent(&view, &event);
    };
    send(QEvent::MouseButtonPress, {30, 40}, Qt::LeftButton, Qt::LeftButton);
    // A move reports no single button but the held-buttons mask. The move signal therefore shows
    // the left button as 1.
    send(QEvent::MouseMove, {35, 41}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {36, 42}, Qt::LeftButton, Qt::NoButton);
    // The expected down and move lines use Shift's integer value. The up signal does not report
    // modifiers.
    const std::string shift = std::to_string(Qt::ShiftModifier);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 1 " + shift + " 30,40", "move 1 " + shift + " 35,41",
                                              "up 1 36,42"}));
}
