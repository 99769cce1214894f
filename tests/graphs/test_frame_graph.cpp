// The graph frame on the offscreen platform with the sample graph in the main window's layout: the axes it
// paints against AxisPaint on a bitmap (also from a frame never shown), what an empty graph and a frame
// without a right margin draw, and synthetic mouse drags, double clicks, cursors and scrolling.
#include "graphs/AxisPaint.h"
#include "graphs/FrameGraph.h"
#include "graphs/ScrollBoxExt.h"
#include "graphs/TimeGraphView.h"
#include "graphs/model/SampleGraph.h"
#include "platform/Panel.h"
#include "platform/canvas/Canvas.h"

#include "core/runtime/ResourceDLL.h"
#include "support/ImageColor.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <memory>
#include <string>

using namespace quelvin;
using testsupport::ColorAt;
using testsupport::kWhite;

namespace {

// Counts the paint events that reach the time axis's margin (scrolling the box alone repaints only what
// lies under it).
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            static_cast<QPaintEvent*>(event)->region().intersects(QRect(0, 240, 468, 34)))
            ++paints;
        return false;
    }
};

bool HasInk(const QImage& image, const QRect& box) {
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (ColorAt(image, x, y) != kWhite) return true;
    return false;
}

struct FrameGraphTest : ::testing::Test, testsupport::QtAppFirst {
    FrameGraphTest() {
        SetResourceTextSource([](int n) { return "Text " + std::to_string(n); });
        frame = MakeFrame(0);
        frame->show();
        Flush();
    }
    ~FrameGraphTest() override { SetResourceTextSource({}); }

    // The readings frame of the main window: margins 64/0/30/40, night line on, axis box 468 x 274.
    static std::unique_ptr<TFrameGraph> MakeFrame(int32_t axisRight) {
        auto f = std::make_unique<TFrameGraph>();
        f->AxisLeft = 64;
        f->AxisRight = axisRight;
        f->AxisTop = 30;
        f->AxisBottom = 40;
        f->SetNightLine(true);
        f->resize(469, 275);
        f->BackgroundResize();
        FillSampleGraph(f->Graph->Graph(), DefaultGraphColors);
        return f;
    }
    void Flush() {
        QApplication::processEvents();
        frame->Axis->repaint();
    }
    // AxisPaint through the frame's Canvas on a white bitmap of the axis box's size at 96 ppi.
    static QImage Bitmap(TFrameGraph& f) {
        QImage image = testsupport::WhiteImage(f.Axis->width(), f.Axis->height());
        SetPixelsPerInch(image, 96);
        {
            Canvas canvas(image);
            f.SetCanvas(&canvas);
            f.AxisPaint();
            f.SetCanvas(nullptr);
        }
        return image;
    }
    void Move(Qt::MouseButtons buttons, int x, int y) {
        QMouseEvent event(QEvent::MouseMove, QPointF(x, y), frame->Axis->mapToGlobal(QPointF(x, y)),
                          Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(frame->Axis, &event);
    }
    void DoubleClick(int x, int y) {
        Move(Qt::NoButton, x, y);
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(x, y), frame->Axis->mapToGlobal(QPointF(x, y)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame->Axis, &event);
    }
    // A drag with the left button from `from` to `to`, then the button let go.
    void Drag(QPoint from, QPoint to) {
        Move(Qt::LeftButton, from.x(), from.y());
        Move(Qt::LeftButton, to.x(), to.y());
        Move(Qt::NoButton, to.x(), to.y());
    }
    int GraphWidth() const { return frame->Graph->width(); }
    int GraphHeight() const { return frame->Graph->height(); }

    std::unique_ptr<TFrameGraph> frame;
};

}  // namespace

TEST_F(FrameGraphTest, LayoutFollowsTheMargins) {
    EXPECT_EQ(frame->Axis->size(), QSize(468, 274));
    EXPECT_EQ(frame->Scroller->geometry(), QRect(64, 30, 404, 204));
    EXPECT_EQ(frame->Graph->size(), QSize(400, 200));
    EXPECT_EQ(frame->Graph->Graph().Width, 400);
    EXPECT_EQ(frame->Scroller->frameWidth(), 0);
    EXPECT_EQ(frame->Background->objectName(), "Background");
    EXPECT_EQ(frame->Axis->objectName(), "Axis");
    EXPECT_EQ(frame->Scroller->objectName(), "Scroller");
    EXPECT_EQ(frame->Graph->objectName(), "Graph");
}

TEST_F(FrameGraphTest, AxisPaintOnABitmapGivesTheFramesOwnPixels) {
    frame->SetTitle("  Readings\r\nJohn Doe  ");
    EXPECT_EQ(frame->Title(), "Readings\r\nJohn Doe");
    Flush();
    const QImage own = frame->Axis->Picture();
    ASSERT_EQ(own.size(), QSize(468, 274));
    EXPECT_EQ(Bitmap(*frame), own);
    // What the screen shows is that picture.
    EXPECT_EQ(frame->Axis->grab().toImage().convertToFormat(QImage::Format_RGB32), own);

    // The 100 mmHg tick: row 168, columns 63 down to 56, its end point (55) left out.
    for (int x = 56; x <= 63; ++x) EXPECT_EQ(ColorAt(own, x, 168), 0) << x;
    EXPECT_EQ(ColorAt(own, 55, 168), kWhite);
    EXPECT_EQ(ColorAt(own, 64, 168), kWhite);
    // The asleep part of the bar, black, and an awake part's white inside.
    EXPECT_EQ(ColorAt(own, 300, 236), 0);
    EXPECT_EQ(ColorAt(own, 200, 236), kWhite);
    EXPECT_EQ(ColorAt(own, 200, 234), 0);

    // A frame never shown draws the same on a bitmap once it is sized and laid out.
    auto hidden = MakeFrame(0);
    hidden->SetTitle("Readings\r\nJohn Doe");
    ASSERT_FALSE(hidden->isVisible());
    EXPECT_EQ(Bitmap(*hidden), own);
}

TEST_F(FrameGraphTest, AGraphWithoutReadingsDrawsNothing) {
    frame->SetTitle("Readings");
    frame->Graph->Graph().SetReadingCount(0);
    Flush();
    EXPECT_FALSE(HasInk(frame->Axis->Picture(), frame->Axis->rect()));
    EXPECT_FALSE(HasInk(Bitmap(*frame), frame->Axis->rect()));
}

TEST_F(FrameGraphTest, NoRightCaptionWithoutARightMargin) {
    const QImage own = frame->Axis->Picture();
    const int r = frame->Geometry(96).RightColumn();
    EXPECT_FALSE(HasInk(own, QRect(r - 30, 0, 31, 20)));
    EXPECT_TRUE(HasInk(own, QRect(34, 0, 60, 20)));  // the left caption
    // The hourly frame's right margin of 40 gets its caption.
    auto hourly = MakeFrame(40);
    const QImage withRight = Bitmap(*hourly);
    const int r2 = hourly->Geometry(96).RightColumn();
    EXPECT_TRUE(HasInk(withRight, QRect(r2 - 30, 0, 31, 20)));
}

TEST_F(FrameGraphTest, DraggingTheTimeAxisWidensWithinTheCaps) {
    Drag({200, 250}, {230, 250});
    EXPECT_EQ(GraphWidth(), 460);
    EXPECT_EQ(frame->Graph->Graph().Width, 460);
    Drag({460, 250}, {65, 250});
    EXPECT_EQ(GraphWidth(), 100);
    for (int i = 0; i < 30; ++i) Drag({65, 250}, {467, 250});
    EXPECT_EQ(GraphWidth(), TimeGraphView::MaxWidth);
    EXPECT_EQ(frame->Graph->Graph().Width, 16384);
    // A double click restores the visible width.
    DoubleClick(200, 250);
    QApplication::processEvents();
    EXPECT_EQ(GraphWidth(), frame->Scroller->viewport()->width());
    EXPECT_EQ(GraphWidth(), 404);
    EXPECT_EQ(frame->Scroller->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(GraphHeight(), 200);
}

TEST_F(FrameGraphTest, DraggingAPressureAxisHeightensWithinTheCaps) {
    Drag({30, 100}, {30, 130});
    EXPECT_EQ(GraphHeight(), 260);
    EXPECT_EQ(frame->Graph->Graph().Height, 260);
    Drag({30, 230}, {30, 30});
    EXPECT_EQ(GraphHeight(), 100);
    for (int i = 0; i < 30; ++i) Drag({30, 30}, {30, 234});
    EXPECT_EQ(GraphHeight(), TimeGraphView::MaxHeight);
    EXPECT_EQ(frame->Graph->Graph().Height, 4096);
    DoubleClick(30, 100);
    QApplication::processEvents();
    EXPECT_EQ(GraphHeight(), frame->Scroller->viewport()->height());
    EXPECT_EQ(GraphHeight(), 204);
    EXPECT_EQ(GraphWidth(), 400);
}

TEST_F(FrameGraphTest, CursorAndHintFollowTheHitTests) {
    struct Case {
        QPoint at;
        Qt::CursorShape shape;
        QString hint;
    };
    const Case cases[] = {{{30, 100}, Qt::SizeVerCursor, "Text 203"},
                          {{200, 250}, Qt::SizeHorCursor, "Text 203"},
                          {{64, 234}, Qt::SizeVerCursor, "Text 203"},  // the corner is the left axis
                          {{200, 10}, Qt::ArrowCursor, ""},
                          {{30, 260}, Qt::ArrowCursor, ""}};
    for (const Case& c : cases) {
        Move(Qt::NoButton, c.at.x(), c.at.y());
        EXPECT_EQ(frame->Axis->cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(frame->Axis->toolTip(), c.hint);
    }
    EXPECT_TRUE(frame->InLeftAxis({64, 234}));
    EXPECT_TRUE(frame->InBottomAxis({64, 234}));
    EXPECT_FALSE(frame->InRightAxis({400, 100}));
    EXPECT_TRUE(TFrameGraph::PointInRect({10, 10}, QRect(10, 10, 5, 5), true));
    EXPECT_TRUE(TFrameGraph::PointInRect({15, 15}, QRect(10, 10, 5, 5), true));
    EXPECT_FALSE(TFrameGraph::PointInRect({10, 10}, QRect(10, 10, 5, 5), false));
}

// The drag under way in one frame is its own: another frame's first move only starts its drag.
TEST_F(FrameGraphTest, EachFrameKeepsItsOwnDrag) {
    auto other = MakeFrame(0);
    Move(Qt::LeftButton, 200, 250);
    QMouseEvent event(QEvent::MouseMove, QPointF(300, 250), QPointF(300, 250), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(other->Axis, &event);
    EXPECT_EQ(other->Graph->width(), 400);
    Move(Qt::LeftButton, 210, 250);
    EXPECT_EQ(GraphWidth(), 420);
}

TEST_F(FrameGraphTest, ScrollingRepaintsTheAxes) {
    Drag({100, 250}, {400, 250});
    ASSERT_EQ(GraphWidth(), 1000);
    Flush();
    const QImage unscrolled = frame->Axis->Picture();
    PaintCounter counter;
    frame->Axis->installEventFilter(&counter);
    frame->Scroller->horizontalScrollBar()->setValue(100);
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(frame->Geometry(96).ScrollX, 100);
    EXPECT_EQ(frame->VisibleStartTime(), frame->Graph->Graph().XToTime(100));
    EXPECT_EQ(frame->VisibleEndTime(),
              frame->Graph->Graph().XToTime(100 + frame->Scroller->viewport()->width()));
    const QImage scrolled = frame->Axis->Picture();
    EXPECT_NE(scrolled, unscrolled);
    EXPECT_EQ(scrolled, Bitmap(*frame));
    // The same position again repaints nothing.
    const int paints = counter.paints;
    frame->ScrollerScrollHorz(frame->Scroller, 100);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, paints);
    frame->Axis->removeEventFilter(&counter);
}
