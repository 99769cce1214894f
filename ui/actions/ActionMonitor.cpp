/*
 * Keeps the one program-wide ActionMonitor as a function-local static, created on the first call
 * and shared by every caller.
 */
#include "ui/actions/ActionMonitor.h"

namespace quelvin {

ActionMonitor& TheActionMonitor() {
    static ActionMonitor monitor;
    return monitor;
}

}  // namespace quelvin
