#pragma once
// What both program-study views have around the clock: the 24-hour dial that fills its panel, and the clock
// panels' mouse handling (a left click on the PC-time panel opens the desktop's date-and-time settings where
// the system has such a tool, a double click on the hour offset sets it to 0).

#include "platform/DateTimeSettings.h"

#include <QObject>

#include <functional>
#include <optional>

class QSpinBox;
class QWidget;

namespace quelvin {

class TClockGraph;

// A dial of 24 hours with the titles 00:00, 06:00, 12:00 and 18:00, margin 5 and no ranges, filling `panel`
// through a layout without margins.
TClockGraph* MakeDayDial(QWidget* panel);

class TClockPanelMouse : public QObject {
public:
    // Watches `pcTime` and `hourAdjust` (its inner line edit too); `refresh` runs after the settings tool
    // was started. With a tool the PC-time panel has the hand cursor; without one it has neither cursor
    // nor hint, and a click does nothing.
    TClockPanelMouse(QWidget* pcTime, QSpinBox* hourAdjust, std::function<void()> refresh, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* pcTime_;
    QSpinBox* hourAdjust_;
    std::function<void()> refresh_;
    std::optional<DateTimeSettingsTool> tool_;
};

}  // namespace quelvin
