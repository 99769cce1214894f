#include "monitor/dialogs/M2EventNotifier.h"

#include "monitor/merlo2/M2NotificationRouter.h"
#include "monitor_link/include/m2dllprj.h"

#include <QSocketNotifier>

namespace quelvin {

TM2EventNotifier::TM2EventNotifier(QObject* parent) : QObject(parent) {}

TM2EventNotifier::~TM2EventNotifier() = default;

bool TM2EventNotifier::Start() {
    Stop();
    // The notifications it delivers go to the router, which must have its callbacks in place first.
    M2NotificationRouter();
    int32_t fd = -1;
    if (GetEventFd(&fd) == 0 || fd < 0) return false;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TM2EventNotifier::Deliver);
    return true;
}

void TM2EventNotifier::Stop() {
    notifier_.reset();
}

void TM2EventNotifier::Deliver() {
    // Inside an export (this runs from its pump) the call does nothing: the export's own wait loop delivers.
    ProcessEvents();
}

}  // namespace quelvin
