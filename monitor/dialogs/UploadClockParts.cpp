/*
 * Puts a day dial into a panel through a margin-free layout. One filter object is installed on the
 * PC-time panel, the hour spin box and the spin box's line edit. It consumes a left release on the
 * panel and a double click on the spin box or its line edit, and passes every other event on. The
 * settings tool is looked up once, when the filter is built.
 */
#include "monitor/dialogs/UploadClockParts.h"

#include "monitor/dialogs/ClockGraph.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

namespace quelvin {

TClockGraph* MakeDayDial(QWidget* panel) {
    auto* dial = new TClockGraph(panel);
    dial->setObjectName("ClockGraph");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dial);
    dial->SetTitleTop("00:00");
    dial->SetTitleRight("06:00");
    dial->SetTitleBottom("12:00");
    dial->SetTitleLeft("18:00");
    dial->SetMargin(5);
    dial->SetHours(24);
    // No ranges until the dialog passes its own to the dial.
    dial->SetCount(0);
    return dial;
}

TClockPanelMouse::TClockPanelMouse(QWidget* pcTime, QSpinBox* hourAdjust, std::function<void()> refresh,
                                   QObject* parent)
    : QObject(parent),
      pcTime_(pcTime),
      hourAdjust_(hourAdjust),
      refresh_(std::move(refresh)),
      tool_(FindDateTimeSettingsTool()) {
    // The tool is found only here, so a tool that appears later is not noticed by this object.
    if (tool_) {
        pcTime_->setCursor(Qt::PointingHandCursor);
    } else {
        pcTime_->unsetCursor();
        pcTime_->setToolTip(QString());
    }
    pcTime_->installEventFilter(this);
    hourAdjust_->installEventFilter(this);
    // The spin box's double clicks land on its inner line edit, so that child is watched too; the
    // filter recognises it by its parent.
    if (auto* edit = hourAdjust_->findChild<QLineEdit*>()) edit->installEventFilter(this);
}

bool TClockPanelMouse::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pcTime_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (tool_) {
            StartDateTimeSettings(*tool_);
            // refresh_ runs only when a tool was started.
            if (refresh_) refresh_();
        }
        // The release is consumed even without a tool, so the panel itself never sees it.
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == hourAdjust_ || watched->parent() == hourAdjust_)) {
        hourAdjust_->setValue(0);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quelvin
