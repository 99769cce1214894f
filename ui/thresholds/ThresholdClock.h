#pragma once
// The thresholds dialog's 24-hour dial: a white ellipse filling the widget, with the asleep period from the
// asleep time clockwise to the awake time in black. Midnight is at the top, 06:00 on the right. Equal times
// fill the whole dial, as the program-study dial does.

#include "core/text/DateTime.h"

#include <QWidget>

namespace quelvin {

class TThresholdClock : public QWidget {
    Q_OBJECT
public:
    explicit TThresholdClock(QWidget* parent = nullptr);

    void SetTimes(TDateTime awake, TDateTime asleep);
    TDateTime Awake() const { return awake_; }
    TDateTime Asleep() const { return asleep_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TDateTime awake_ = 0;
    TDateTime asleep_ = 0;
};

}  // namespace quelvin
