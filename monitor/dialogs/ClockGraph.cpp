/*
 * A Qt widget that draws a dial: an ellipse in the back colour, up to RangeCount coloured pie
 * sectors over it, and up to four titles at the widget's edges. DialGeometry gets the widget size,
 * margin, hours and the titles' text extents, so the titles take room away from the dial. The same
 * geometry serves TimeToPoint and the sector angles. Setters store the value and queue a repaint
 * with update(), while Draw repaints at once.
 */
#include "monitor/dialogs/ClockGraph.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include "platform/canvas/Color.h"

namespace quelvin {

namespace {

// Indices into titles_, in the same order as the extents passed to DialGeometry.
enum Title { kTop, kBottom, kLeft, kRight };

TTextExtent ExtentOf(const QFontMetrics& metrics, const QString& text) {
    // An empty title has a zero extent, so it takes no room from the dial.
    if (text.isEmpty()) return {};
    return {metrics.horizontalAdvance(text), metrics.height()};
}

}  // namespace

TClockGraph::TClockGraph(QWidget* parent) : QWidget(parent) {
    ranges_[0].Color = 16777215;  // white
    ranges_[1].Color = 0;         // black
    ranges_[2].Color = 16711680;  // blue
}

void TClockGraph::ShowRanges(const std::vector<TDialRange>& ranges) {
    // Clamped to RangeCount; SetRange and SetRangeColor ignore entries past that.
    SetCount(static_cast<int>(ranges.size()));
    for (size_t i = 0; i < ranges.size(); ++i) {
        SetRange(static_cast<int>(i), ranges[i].Start, ranges[i].End);
        SetRangeColor(static_cast<int>(i), ranges[i].Color);
    }
    // An empty list only sets the count to 0 and leaves the repaint to update().
    if (!ranges.empty()) Draw();
}

void TClockGraph::SetCount(int count) {
    // For example, -1 gives 0, and any count above RangeCount gives RangeCount.
    count_ = std::clamp(count, 0, RangeCount);
    update();
}

void TClockGraph::SetHours(int hours) {
    hours_ = hours;
    update();
}

void TClockGraph::SetMargin(int margin) {
    margin_ = margin;
    update();
}

void TClockGraph::SetTitle(int which, const QString& text) {
    // `which` is not checked and must be 0 to 3.
    titles_[static_cast<std::size_t>(which)] = text;
    update();
}

void TClockGraph::SetTitleTop(const QString& text) {
    SetTitle(kTop, text);
}
void TClockGraph::SetTitleBottom(const QString& text) {
    SetTitle(kBottom, text);
}
void TClockGraph::SetTitleLeft(const QString& text) {
    SetTitle(kLeft, text);
}
void TClockGraph::SetTitleRight(const QString& text) {
    SetTitle(kRight, text);
}

void TClockGraph::SetBackColor(TColor color) {
    backColor_ = color;
    update();
}

void TClockGraph::SetRange(int i, TDateTime start, TDateTime end) {
    // An index out of range is ignored without notice.
    if (i < 0 || i >= RangeCount) return;
    ranges_[static_cast<std::size_t>(i)].Start = start;
    ranges_[static_cast<std::size_t>(i)].End = end;
    update();
}

void TClockGraph::SetRangeColor(int i, TColor color) {
    if (i < 0 || i >= RangeCount) return;
    ranges_[static_cast<std::size_t>(i)].Color = color;
    update();
}

TDateTime TClockGraph::RangeStart(int i) const {
    // An index out of range reads 0.
    return i >= 0 && i < RangeCount ? ranges_[static_cast<std::size_t>(i)].Start : 0.0;
}

TDateTime TClockGraph::RangeEnd(int i) const {
    return i >= 0 && i < RangeCount ? ranges_[static_cast<std::size_t>(i)].End : 0.0;
}

TColor TClockGraph::RangeColor(int i) const {
    return i >= 0 && i < RangeCount ? ranges_[static_cast<std::size_t>(i)].Color : 0;
}

void TClockGraph::Draw() {
    // repaint() paints right away, while update() waits for the event loop.
    repaint();
}

TDialGeometry TClockGraph::Geometry() const {
    // Uses the widget's current font, so a font change moves the dial.
    const QFontMetrics metrics = fontMetrics();
    const TDialTitleExtents extents{ExtentOf(metrics, titles_[kTop]), ExtentOf(metrics, titles_[kBottom]),
                                    ExtentOf(metrics, titles_[kLeft]), ExtentOf(metrics, titles_[kRight])};
    return DialGeometry(width(), height(), margin_, hours_, extents);
}

QPoint TClockGraph::TimeToPoint(int rx, int ry, TDateTime time) const {
    // The geometry is computed anew on each call.
    const TDialPoint p = DialTimeToPoint(Geometry(), rx, ry, time);
    return {p.X, p.Y};
}

void TClockGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter);
}

void TClockGraph::Paint(QPainter& painter) const {
    const TDialGeometry g = Geometry();
    const QColor back = ToQColor(backColor_);
    const QRect box(g.Left, g.Top, g.Right - g.Left, g.Bottom - g.Top);
    // Sharp edges, as the old canvas drew them, so a sector's colour reaches the ellipse's very rim.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A QRect is valid only with a positive width and height; without room for the dial, only the
    // titles are drawn.
    if (box.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(back);
        painter.drawEllipse(box);
        // Sectors are painted in index order, so a later one covers any part of an earlier one
        // that it overlaps.
        for (int i = 0; i < count_; ++i) {
            const Range& range = ranges_[static_cast<std::size_t>(i)];
            const TDialPie pie = DialPieAngles(g, range.Start, range.End);
            painter.setBrush(ToQColor(range.Color));
            // drawPie reads its angles in sixteenths of a degree.
            painter.drawPie(box, pie.StartAngle, pie.SpanAngle);
        }
    }

    const QFontMetrics metrics = fontMetrics();
    painter.setPen(palette().color(QPalette::WindowText));
    const auto title = [&](int which, int x, int y) {
        const QString& text = titles_[static_cast<std::size_t>(which)];
        if (text.isEmpty()) return;
        const QRect cell(x, y, metrics.horizontalAdvance(text), metrics.height());
        // The cell is filled with the dial's back colour, so the title reads cleanly over the rim.
        painter.fillRect(cell, back);
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    };
    const int w = width(), h = height(), line = metrics.height();
    // Centred across the width: with w = 200 and a title 60 wide, x = 70.
    title(kTop, (w - metrics.horizontalAdvance(titles_[kTop])) / 2, 0);
    title(kBottom, (w - metrics.horizontalAdvance(titles_[kBottom])) / 2, h - line);
    title(kLeft, 0, (h - line) / 2);
    // Flush with the right edge and centred down the height.
    title(kRight, w - metrics.horizontalAdvance(titles_[kRight]), (h - line) / 2);
}

}  // namespace quelvin
