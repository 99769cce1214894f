#pragma once
// The 24-hour dial: an ellipse inside four titles, with up to three ranges of the day drawn as coloured
// sectors from their start time clockwise to their end time. The program-study dialogs show their awake,
// asleep and special periods on it.

#include <array>
#include <vector>

#include <QPoint>
#include <QString>
#include <QWidget>

#include "core/settings/ConfigRecords.h"
#include "core/text/DateTime.h"
#include "monitor/DialGeometry.h"

class QPainter;

namespace quelvin {

class TClockGraph : public QWidget {
    Q_OBJECT
public:
    static constexpr int RangeCount = 3;
    static constexpr TColor DefaultBackColor = 12632256;  // silver

    explicit TClockGraph(QWidget* parent = nullptr);

    // How many ranges are drawn, 0-3 (other values are held to that span).
    int Count() const { return count_; }
    void SetCount(int count);
    // Hours of one full turn; below 1 counts as 24.
    int Hours() const { return hours_; }
    void SetHours(int hours);
    int Margin() const { return margin_; }
    void SetMargin(int margin);
    QString TitleTop() const { return titles_[0]; }
    QString TitleBottom() const { return titles_[1]; }
    QString TitleLeft() const { return titles_[2]; }
    QString TitleRight() const { return titles_[3]; }
    void SetTitleTop(const QString& text);
    void SetTitleBottom(const QString& text);
    void SetTitleLeft(const QString& text);
    void SetTitleRight(const QString& text);
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor color);

    // Range i (0-2); any other index does nothing.
    void SetRange(int i, TDateTime start, TDateTime end);
    void SetRangeColor(int i, TColor color);
    TDateTime RangeStart(int i) const;
    TDateTime RangeEnd(int i) const;
    TColor RangeColor(int i) const;

    // The program-study dialogs' ranges: Count, then each range and its colour; drawn at once when there is
    // one (with none the dial repaints as it is).
    void ShowRanges(const std::vector<TDialRange>& ranges);
    // Paints the dial now.
    void Draw();
    // The point of `time` on the ellipse of radii rx, ry placed at the dial's top left corner.
    QPoint TimeToPoint(int rx, int ry, TDateTime time) const;
    // The ellipse as the control's size and font place it now.
    TDialGeometry Geometry() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Range {
        TDateTime Start = 0;
        TDateTime End = 0;
        TColor Color = 0;
    };
    void SetTitle(int which, const QString& text);
    void Paint(QPainter& painter) const;

    int count_ = 0;
    int hours_ = 24;
    int margin_ = 5;
    std::array<QString, 4> titles_;  // top, bottom, left, right
    TColor backColor_ = DefaultBackColor;
    std::array<Range, RangeCount> ranges_;
};

}  // namespace quelvin
