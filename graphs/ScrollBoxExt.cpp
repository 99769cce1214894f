/*
 * Sets up a frameless white scroll area that leaves its content widget at its own size. Every
 * value change of either scroll bar is relayed to the matching handler through Report.
 */
#include "graphs/ScrollBoxExt.h"

#include "core/runtime/Log.h"

#include <QScrollBar>

#include <exception>
#include <string>

namespace quelvin {

TScrollBoxExt::TScrollBoxExt(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The content keeps its own size, so bars appear once it is larger than the viewport.
    setWidgetResizable(false);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    viewport()->setPalette(white);
    viewport()->setAutoFillBackground(true);
    // With tracking on, valueChanged fires during a drag, so handlers see each thumb position and
    // not only the one at release.
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int pos) { Report(OnScrollHorz, pos); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int pos) { Report(OnScrollVert, pos); });
}

void TScrollBoxExt::Report(const TScrollEvent& handler, int pos) {
    if (!handler) return;
    // A handler's exception ends here, so it never unwinds through Qt's signal delivery.
    try {
        handler(this, pos);
    } catch (const std::exception& e) {
        LogInfo(std::string("Scroll handler failed: ") + e.what());
    } catch (...) {
        LogInfo("Scroll handler failed");
    }
}

}  // namespace quelvin
